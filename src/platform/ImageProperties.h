#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace vt {

// The property dictionary of one picture: sub-dictionaries by kind, each holding
// the picture's values (texts, numbers or lists of numbers) under their tag
// names. The readers of picture details fill it; the capture-date and GPS
// builders read it. Read here through Exiv2, so far for the date values.
namespace ImageProperties {

inline const QString exifDictionary = QStringLiteral("{Exif}");
inline const QString tiffDictionary = QStringLiteral("{TIFF}");
inline const QString gpsDictionary = QStringLiteral("{GPS}");

inline const QString exifDateTimeOriginal = QStringLiteral("DateTimeOriginal");
inline const QString exifSubsecTimeOriginal = QStringLiteral("SubsecTimeOriginal");
inline const QString exifDateTimeDigitized = QStringLiteral("DateTimeDigitized");
inline const QString exifOffsetTimeOriginal = QStringLiteral("OffsetTimeOriginal");
inline const QString exifOffsetTimeDigitized = QStringLiteral("OffsetTimeDigitized");
inline const QString exifOffsetTime = QStringLiteral("OffsetTime");
inline const QString tiffDateTime = QStringLiteral("DateTime");
inline const QString tiffMake = QStringLiteral("Make");
inline const QString tiffModel = QStringLiteral("Model");
// Top-level values: the picture's own pixel size.
inline const QString pixelWidth = QStringLiteral("PixelWidth");
inline const QString pixelHeight = QStringLiteral("PixelHeight");
inline const QString gpsDateStamp = QStringLiteral("DateStamp");
inline const QString gpsTimeStamp = QStringLiteral("TimeStamp");

// The date values, camera make and model of a picture file's EXIF data, and its
// pixel size, as such a dictionary: texts as
// recorded, the GPS time stamp as its list of three numbers. None when the file
// is no picture the metadata library reads.
std::optional<QVariantMap> read(const QString& filePath);

// Whether a property value is a number, of any integer or floating type.
bool isNumber(const QVariant& value);

} // namespace ImageProperties
} // namespace vt
