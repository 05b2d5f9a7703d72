#pragma once

#include "capture/CaptureDates.h"
#include "library/ExtendedMetadata.h"
#include "platform/ImageSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace vt {

// The extended record of a picture: camera, exposure, capture date, GPS, colour
// facts, GIF animation, the legacy IIM fields and then the XMP fields, which
// take precedence.
namespace PictureDetails {

// The namespace of the application's own XMP properties (the GPS trust choice).
inline const QString ownNamespace = QStringLiteral("http://ns.vantorelle.app/xmp/1.0/");

// `filePath` may be empty; `jpegHead` is the head the source was made from, when
// it was. Always gives a record; may block on the maker-note read.
ExtendedMetadata readExtended(
    const ImageSource& source, const QString& filePath, const std::optional<QByteArray>& jpegHead);

// The capture dates of an opened picture, with the maker-note offset when the
// file names none of its own (or an editor wrote it) and its make may record one.
// `filePath` may be empty (then no maker-note read); may block on that read.
CaptureDates captureDates(
    const ImageSource& source, const QString& filePath, const std::optional<QByteArray>& jpegHead);

// The XMP fields over what the IIM fields gave.
void fillFromXMP(const XmpTree& tree, ExtendedMetadata& record);

struct GPSTime {
    std::optional<QDateTime> date;
    bool timeIncluded = false;
};
// The GPS date stamp ("2023:05:06") and time stamp (three numbers or "h:m:s") in UTC.
GPSTime gpsTimestamp(const std::optional<QString>& dateStamp, const QVariant& timeStamp);

} // namespace PictureDetails
} // namespace vt
