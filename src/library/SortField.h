#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vt {

// The 102 keys the items can be sorted by, stored by their raw texts (the names).
enum class SortField {
    name,
    dateCreated,
    dateModified,
    size,
    type,
    pathName,
    diskName,
    fileType,
    width,
    height,
    duration,
    captureDate,
    make,
    model,
    sourceDevice,
    lens,
    iso,
    aperture,
    shutter,
    focalLength,
    focalLength35mm,
    orientation,
    exposureProgram,
    meteringMode,
    flash,
    whiteBalance,
    lensSerial,
    bodySerial,
    software,
    latitude,
    longitude,
    altitude,
    gpsDirection,
    speed,
    gpsTimestamp,
    colorProfile,
    colorModel,
    bitDepth,
    hasAlpha,
    dpi,
    title,
    caption,
    keywords,
    creator,
    creatorTitle,
    credit,
    source,
    contact,
    address,
    city,
    stateProvince,
    postalCode,
    country,
    email,
    phone,
    website,
    copyrightNotice,
    rightsUsageTerms,
    headline,
    people,
    scenes,
    supplementalCategories,
    subjectCodes,
    label,
    rating,
    event,
    status,
    category,
    subLocation,
    isoCountryCode,
    intellectualGenre,
    jobIdentifier,
    instructions,
    descriptionWriter,
    url,
    contactCity,
    contactStateProvince,
    contactCountry,
    mediaType,
    exposureBias,
    sensingMethod,
    exifVersion,
    annotated,
    captureTime,
    captureSubseconds,
    encoding,
    dimensions,
    locationShown,
    fileStatus,
    artist,
    album,
    track,
    genre,
    frameRate,
    audioCodec,
    frames,
    loopCount,
    comment,
    captureUTC,
    captureThisMac,
    timeSource,
    offsetSource,
};

namespace SortFields {

constexpr int kCount = 102;

// Every key in declaration order.
const QList<SortField>& allCases();
QString rawValue(SortField field);
// The key whose raw text is exactly `raw`, or none.
std::optional<SortField> fromRawValue(const QString& raw);
// The capture time and subseconds keys of older catalogs sort as the capture date.
SortField mergedTimeSort(SortField field);

} // namespace SortFields
} // namespace vt
