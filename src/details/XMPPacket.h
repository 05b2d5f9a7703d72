#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

class ReadAhead;

// How many bytes the XMP packet embedded in a JPEG, TIFF or PNG file takes,
// found by walking the file's structure without reading the packet. 0 means the
// file has no packet where one would be; none means no size can be given.
namespace XMPPacket {

// The XMP namespace URI and its zero byte that open a JPEG APP1 packet.
const QByteArray& jpegIdentifier();

inline constexpr int jpegMarkerLimit = 1000;
inline constexpr int tiffEntryLimit = 4999;
inline constexpr int pngChunkLimit = 10000;

// Files the file-state check refuses to open now are not opened.
std::optional<qint64> byteCount(const QString& filePath);
// Over a JPEG head already in memory.
std::optional<qint64> byteCountOfJPEGHead(const QByteArray& jpegHead);
// Over a reader of a whole file, dispatched by its signature.
std::optional<qint64> byteCount(ReadAhead& reader);

} // namespace XMPPacket
} // namespace vt
