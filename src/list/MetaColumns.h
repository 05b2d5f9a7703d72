#pragma once

#include "library/ListColumnSpec.h"
#include "platform/PlistValue.h"

#include <QDateTime>
#include <QTimeZone>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace vt {

class ImageAsset;
class ImageLibrary;
struct ExtendedMetadata;

// The fixed vocabulary of list-view columns: each column's identifier, header
// title, default width and whether it belongs to the default set. The tables are
// built once, on first use from any thread, and never change.
namespace MetaColumns {

// One case per column, in table order; a column's identifier is its case name.
enum class ColumnKey {
    name,
    size,
    fileType,
    duration,
    artist,
    album,
    track,
    genre,
    width,
    height,
    pathName,
    diskName,
    fileStatus,
    city,
    stateProvince,
    country,
    subLocation,
    locationShown,
    isoCountryCode,
    type,
    captureDate,
    captureUTC,
    captureThisMac,
    timeSource,
    offsetSource,
    locationOffset,
    thisMacOffset,
    dateCreated,
    dateModified,
    make,
    model,
    sourceDevice,
    lens,
    iso,
    aperture,
    shutter,
    focalLength,
    latitude,
    longitude,
    altitude,
    title,
    headline,
    rating,
    caption,
    descriptionWriter,
    keywords,
    people,
    scenes,
    supplementalCategories,
    subjectCodes,
    colorProfile,
    colorModel,
    bitDepth,
    hasAlpha,
    dpi,
    creator,
    creatorTitle,
    credit,
    source,
    contact,
    address,
    postalCode,
    email,
    phone,
    website,
    copyrightNotice,
    rightsUsageTerms,
    url,
    exposureProgram,
    meteringMode,
    flash,
    whiteBalance,
    focalLength35mm,
    lensSerial,
    bodySerial,
    gpsDirection,
    event,
    status,
    category,
    intellectualGenre,
    jobIdentifier,
    instructions,
    contactCity,
    contactStateProvince,
    contactCountry,
    mediaType,
    encoding,
    dimensions,
    compression,
    pages,
    thumbnailSize,
    metadataSize,
    annotationsSize,
    annotated,
    software,
    frameRate,
    audioCodec,
    frames,
    loopCount,
    comment,
    orientation,
    exposureBias,
    sensingMethod,
    exifVersion,
    speed,
    gpsTimestamp,
};

inline constexpr int columnCount = 106;

// The identifier of a key (its case name).
QString rawValue(ColumnKey key);
// The key of an identifier; none for a text that names no column.
std::optional<ColumnKey> columnKey(const QString& rawValue);
// Every key in table order.
const QList<ColumnKey>& allKeys();
// From identifier to key, all columns.
const QHash<QString, ColumnKey>& named();

struct Def {
    QString id;
    QString title; // header title, also the title in the column and sort menus
    bool defaultVisible = false;
    double defaultWidth = 0; // points
    // The sort field's raw value when the header sorts by another field than the
    // column's own identifier.
    std::optional<QString> sortRouteID;
    bool neverSorts = false;

    bool operator==(const Def& other) const = default;
};

// Every column in table order.
const QList<Def>& all();
const QHash<QString, Def>& byID();
// The columns of a new catalog: the default-visible ones in table order.
const QList<ListColumnSpec>& defaultColumns();
// Columns that show a date and time.
const QSet<QString>& dateTimeColumns();
// Retired columns whose content the capture-date column now shows.
const QSet<QString>& mergedIntoCaptureDate();

// Upgrades of a column list stored by an older version. Pure.
// The retired "location" column becomes latitude and longitude at its place.
QList<ListColumnSpec> migrateLocation(const QList<ListColumnSpec>& specs);
// The retired time columns fold into one capture-date column of at least 190 points.
QList<ListColumnSpec> mergeTimeColumns(const QList<ListColumnSpec>& specs);

// ---- Cell texts: one line per item and column, unsaved edits first when a
// library is given (then on the main thread only). Never fails: a missing value
// gives its column's missing text.
QString displayString(ColumnKey key, const ImageAsset& item, const ImageLibrary* library);
// The pixel size as shown, turned by the item's orientation.
std::pair<qint64, qint64> displayedSize(const ImageAsset& item, const ImageLibrary* library);
// "3 of 12", "3", or empty when no track is recorded.
QString trackText(const ExtendedMetadata* metadata);
// "12 345"; numbers of fewer than five characters stay as they are.
QString spaceGroupedDigits(qint64 number);
// A file date as "yyyy-MM-dd HH:mm:ss" in local time, with its fractional digits
// after the seconds.
QString fileDateText(const PlistDate& date, const std::optional<QString>& fraction);

// Services of other parts that some texts need; each part installs its own at
// start-up. An empty function leaves the text empty.
struct TextServices {
    std::function<std::optional<QString>(const ImageAsset&, const ImageLibrary&)> pages;
    std::function<std::optional<QString>(const ImageAsset&, const ImageLibrary&)> thumbnailSize;
    std::function<std::optional<QString>(const ImageAsset&, const ImageLibrary&)> metadataSize;
    static TextServices& shared();
};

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
