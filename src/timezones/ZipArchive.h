#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace vt {

// Reads the archive in which the boundary data is published: stored and
// deflated entries of a plain (not zip64), unencrypted zip held in memory.
// Failures throw TimeZoneMapBuilder::ConvertError of the zip kind.
class ZipArchive {
public:
    struct Entry {
        QString name;
        int method = 0;
        std::int64_t compressedSize = 0;
        std::int64_t size = 0;
        std::int64_t localHeader = 0;
        bool operator==(const Entry&) const = default;
    };

    static constexpr std::int64_t maxEntrySize = 1073741824;

    // Lists the entries from the central directory.
    explicit ZipArchive(const QByteArray& data);

    const std::vector<Entry>& entries() const { return m_entries; }
    // The uncompressed bytes of one entry.
    QByteArray extract(const Entry& entry) const;

private:
    QByteArray m_data;
    std::vector<Entry> m_entries;
};

} // namespace vt
