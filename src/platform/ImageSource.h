#pragma once

#include "platform/XmpTree.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vt {

// A picture file opened for its details: the property dictionary of its first
// image, its XMP tree and its type, read in-process through Exiv2.
//
// The dictionary follows the layout the details readers expect: top-level values
// ("PixelWidth", "PixelHeight", "Orientation", "ProfileName", "ColorModel",
// "Depth", "HasAlpha", "DPIWidth") and the sub-dictionaries "{Exif}", "{ExifAux}",
// "{TIFF}", "{GPS}" and "{IPTC}" under their usual key names. Numbers are stored
// as doubles or integers, texts as texts, repeated values as lists; GPS
// coordinates are decimal degrees and the GPS time stamp three numbers.
struct ImageSource {
    QVariantMap properties;
    std::optional<XmpTree> xmp;
    // The MIME type name of the file as the metadata library knows it.
    QString typeIdentifier;

    // None when the file is no picture the metadata library reads. Never throws.
    static std::optional<ImageSource> open(const QString& filePath);
    // The same over bytes in memory (a JPEG head).
    static std::optional<ImageSource> open(const QByteArray& bytes);

    ImageSource() = default;
    ImageSource(ImageSource&&) noexcept = default;
    ImageSource& operator=(ImageSource&&) noexcept = default;
};

namespace ImageSourceKeys {
inline const QString exif = QStringLiteral("{Exif}");
inline const QString exifAux = QStringLiteral("{ExifAux}");
inline const QString tiff = QStringLiteral("{TIFF}");
inline const QString gps = QStringLiteral("{GPS}");
inline const QString iptc = QStringLiteral("{IPTC}");
} // namespace ImageSourceKeys

// The description text of an ICC profile ('desc' or 'mluc'); none when it has none.
std::optional<QString> iccProfileName(const QByteArray& profile);

} // namespace vt
