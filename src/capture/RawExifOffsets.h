#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace vt {

// The three EXIF offset-time tags read straight from a RAW file's bytes, for RAW
// files whose picture properties lack them: TIFF-based files, files that begin
// with a JPEG stream, RAF files (through their JPEG) and CR3 files (through the
// "CMT2" box). Unreadable or foreign files give an empty map.
namespace RawExifOffsets {

struct Tag {
    std::uint16_t tag;
    QString key;
};
// 0x9010 "EXIF:OffsetTime", 0x9011 "EXIF:OffsetTimeOriginal", 0x9012 "EXIF:OffsetTimeDigitized".
const QList<Tag>& tags();

using Offsets = QMap<QString, QString>;

// Page-cached reads of one open file: pages of 64 KiB, at most 64 of them.
class Bytes {
public:
    static constexpr std::uint64_t pageSize = 65536;
    static constexpr std::size_t pageLimit = 64;

    // Over an open descriptor the caller keeps and closes.
    explicit Bytes(int fileDescriptor);

    std::uint64_t size() const { return m_size; }
    // Exactly `count` bytes at `offset`, or none.
    std::optional<QByteArray> read(std::uint64_t offset, qint64 count);
    std::optional<std::uint32_t> u32(std::uint64_t offset, bool big);
    std::optional<std::uint16_t> u16(std::uint64_t offset, bool big);

private:
    int m_handle = -1;
    std::uint64_t m_size = 0;
    std::map<std::uint64_t, QByteArray> m_pieces;
};

Offsets read(const QString& filePath);
// The same over an open file.
Offsets read(Bytes& bytes);

Offsets tiff(Bytes& bytes, std::uint64_t base, bool exifFirst);
Offsets jpeg(Bytes& bytes, std::uint64_t at);
Offsets cr3(Bytes& bytes);
Offsets offsets(Bytes& bytes, std::uint64_t base, std::uint64_t ifd, bool big);

} // namespace RawExifOffsets
} // namespace vt
