#pragma once

#include "infopane/ValueInputs.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace vt {

class ImageAsset;
class ImageLibrary;

// The list-column texts the pane shows for the rows that read a column. The pane
// reads the list's texts (InfoPaneListTexts); the objects that walk its rows
// are handed a source, so another can stand in.
namespace InfoPaneColumns {

// A typed comparison key of a column; monostate: the item has no raw value.
using RawKey = std::variant<std::monostate, qint64, double, QString>;

// An empty source is the pane's own texts, without raw keys.
struct Source {
    // The column's text for the item (the list cell's text); none: the pane's own.
    std::function<QString(const QString& columnKey, const ImageAsset& item, const ImageLibrary& library)>
        text;
    // The column's raw-key function, or none for a column without one.
    std::function<std::optional<std::function<RawKey(const ImageAsset&)>>(const QString& columnKey)> rawKey;
};

// The pane's own texts of the columns its rows read; the empty text for any other.
QString fallbackText(const QString& columnKey, const ImageAsset& item, const ImageLibrary& library);

// The column text of an item with an empty text and "-" counting as no value.
std::optional<QString> value(
    const Source& source, const QString& columnKey, const ImageAsset& item, const ImageLibrary& library);
std::optional<std::function<RawKey(const ImageAsset&)>> rawKey(
    const Source& source, const QString& columnKey);
// What the text of a column the pane shows is read from, whichever source is
// read; none for a column whose text reads more than the item (the size,
// the disk name) or that the pane does not show.
std::optional<ValueInputs> inputs(const QString& columnKey);

} // namespace InfoPaneColumns
} // namespace vt
