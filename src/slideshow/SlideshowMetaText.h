#pragma once

#include <QString>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;
struct ExtendedMetadata;

// The text of each metadata line of a slideshow tile. Pure and stateless; the
// library (which may be gone while a show runs) gives the values with the
// user's unsaved edits, else the file's values are read. Empty when a field
// has nothing to show.
namespace SlideshowMetaText {

QString line(int field, const ImageAsset* asset, const ExtendedMetadata* ext, const ImageLibrary* library);

// Type, pixel size, a video's length or else the file size, joined by " · ".
QString mediaInfo(const ImageAsset* asset, const ExtendedMetadata* ext);
// Shutter, aperture, ISO and focal length, joined by " · ".
QString photoInfo(const ExtendedMetadata* ext);
// "1/250s" below a second, else "2.5s".
QString shutterString(double seconds);
// Trims spaces and tabs, drops empty parts and joins the rest.
QString join(const QList<std::optional<QString>>& parts, const QString& separator);
// The file-style size text the media line uses.
QString byteText(qint64 bytes);

} // namespace SlideshowMetaText
} // namespace vt
