#pragma once

#include "library/ShownPlace.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace vt {

class XmpTree;

// The Location Shown places of a file's XMP, as the catalog keeps them.
namespace LocationShownRead {

// The members of a location structure this program recognises.
const QStringList& knownMembers();

struct Read {
    // None when the file has no Location Shown.
    std::optional<QList<ShownPlace>> places;
    // The structures hold something this program does not recognise, so they
    // must not be rewritten from the catalog's places.
    bool unsafe = false;
};

Read read(const XmpTree& tree);

} // namespace LocationShownRead
} // namespace vt
