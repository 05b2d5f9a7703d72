#pragma once

#include "library/ImageAsset.h"

#include <QList>

#include <optional>

namespace vt {

class ImageLibrary;

// How a view that keeps a copy of the library's shown list learns which of its
// items an assignment changed, from the library's item trail: only while the
// list it shows is every item of the library (no filter or find leaves any
// out), so that positions in one are positions in the other.
namespace ShownChanges {

// What to keep beside a copy of `shown` taken now: the revision of the
// library's items, none when `shown` is not all of them.
std::optional<quint64> mark(const ImageLibrary& library, const QList<ImageAsset>& shown);

// The positions at which `shown`, taken now, may differ from the copy kept
// with `mark`; the items at every other position are the same values. None
// when that is not known: the view compares every item.
std::optional<QList<qsizetype>> since(
    const ImageLibrary& library, std::optional<quint64> mark, const QList<ImageAsset>& shown);

} // namespace ShownChanges
} // namespace vt
