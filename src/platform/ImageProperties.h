#pragma once

#include <QString>
#include <QVariantMap>

namespace vt {

// The property dictionary of one picture: sub-dictionaries by kind, each holding
// the picture's values (texts, numbers or lists of numbers) under their tag
// names. The readers of picture details fill it; the capture-date and GPS
// builders read it.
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
inline const QString gpsDateStamp = QStringLiteral("DateStamp");
inline const QString gpsTimeStamp = QStringLiteral("TimeStamp");

} // namespace ImageProperties
} // namespace vt
