#pragma once

#include "library/MetaColumnTable.h"
#include "platform/PlistValue.h"

#include <QDateTime>
#include <QTimeZone>

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace vt {

class ImageAsset;
class ImageLibrary;
struct ExtendedMetadata;

// The texts and comparison keys of the list-view columns, beside their table.
namespace MetaColumns {

// Services of other parts that some texts need, handed in by the caller (the
// list's table and the info pane hand the pane's). An empty function leaves
// the text empty.
struct TextServices {
    std::function<std::optional<QString>(const ImageAsset&, const ImageLibrary&)> pages;
    std::function<std::optional<QString>(const ImageAsset&, const ImageLibrary&)> thumbnailSize;
    std::function<std::optional<QString>(const ImageAsset&, const ImageLibrary&)> metadataSize;
};

// ---- Cell texts: one line per item and column, unsaved edits first when a
// library is given (then on the main thread only). Never fails: a missing value
// gives its column's missing text.
QString displayString(
    ColumnKey key, const ImageAsset& item, const ImageLibrary* library, const TextServices& services = {});
// The pixel size as shown, turned by the item's orientation.
std::pair<qint64, qint64> displayedSize(const ImageAsset& item, const ImageLibrary* library);
// "3 of 12", "3", or empty when no track is recorded.
QString trackText(const ExtendedMetadata* metadata);
// "12 345"; numbers of fewer than five characters stay as they are.
QString spaceGroupedDigits(qint64 number);
// A file date as "yyyy-MM-dd HH:mm:ss" in local time, with its fractional digits
// after the seconds.
QString fileDateText(const PlistDate& date, const std::optional<QString>& fraction);

// ---- Typed comparison keys, with which several items are told to hold one value.
struct RawKey {
    struct Missing {
        bool operator==(const Missing&) const = default;
    };
    std::variant<qint64, QString, Missing> value;
    static RawKey integer(qint64 v) { return { v }; }
    static RawKey text(QString v) { return { std::move(v) }; }
    static RawKey missing() { return { Missing {} }; }
    bool operator==(const RawKey& other) const = default;
};
using RawKeyOf = std::function<RawKey(const ImageAsset&)>;
// Keys exist for "size", "dateCreated", "dateModified" and "diskName" only.
std::optional<RawKeyOf> rawKey(const QString& columnID);
// The wall-clock second of a date in a zone; with fraction digits, a text key
// that never equals a key without them.
RawKey secondKey(const PlistDate& date, const std::optional<QString>& fraction, const QTimeZone& zone);

} // namespace MetaColumns
} // namespace vt
