#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vt {

// The central directory of one zip file, read without unpacking the file.
class ZipReader {
public:
    static constexpr qint64 kLargestDirectory = 64LL * 1024 * 1024 - 1;

    // None when the file is no readable zip with at least one entry.
    static std::optional<ZipReader> open(const QString& filePath);
    // An entry's uncompressed bytes (exact name first, then ignoring case); none
    // when it is larger than `limit`, of another method than stored or deflate,
    // or damaged.
    std::optional<QByteArray> read(const QString& name, qint64 limit) const;
    const QStringList& names() const { return m_names; }

private:
    struct Entry {
        std::uint16_t method = 0;
        qint64 compressed = 0;
        qint64 size = 0;
        std::uint64_t localOffset = 0;
    };
    QString m_path;
    QHash<QString, Entry> m_entries;
    QStringList m_names;
};

// The pictures 3D-print files carry of their model: 3MF thumbnails, G-code
// comment blocks and binary G-code thumbnail blocks. Stateless; any thread.
namespace Model3DPicture {

inline constexpr qint64 kLargestPicture = 32LL * 1024 * 1024;
inline constexpr qint64 kGcodeHead = 8LL * 1024 * 1024;

const QSet<QString>& embeddedPictureExtensions();
const QSet<QString>& quickLookExtensions();

std::optional<QImage> embeddedPicture(const QString& filePath, double maxPixel);
std::optional<QByteArray> embeddedPictureData(const QString& filePath);
std::optional<QByteArray> threeMFThumbnail(const QString& filePath);
std::optional<QByteArray> gcodeThumbnail(const QString& filePath);
// The same over the text of a G-code file's head.
std::optional<QByteArray> gcodeThumbnailOf(const QByteArray& head);
std::optional<QByteArray> binaryGcodeThumbnail(const QString& filePath);

} // namespace Model3DPicture
} // namespace vt
