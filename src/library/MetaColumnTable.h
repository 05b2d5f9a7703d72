#pragma once

#include "library/ListColumnSpec.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vt {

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

} // namespace MetaColumns
} // namespace vt
