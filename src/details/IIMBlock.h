#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class ReadAhead;

// The legacy IPTC-IIM block of a JPEG or TIFF file, read from the file's own
// bytes: its keywords, the MD5 digest of the block as it stands and the digest
// the image resources stored when the block was last written together with its
// XMP. The XMP subject list is read only when the two digests differ.
struct IIMBlock {
    QStringList keywords;
    bool isUTF8 = true;
    std::optional<QByteArray> storedDigest;
    QByteArray digest;
    std::optional<QStringList> xmpKeywords;

    bool operator==(const IIMBlock& other) const = default;

    static constexpr qint64 sizeLimit = 16 * 1024 * 1024;
    static constexpr int jpegMarkerLimit = 10000;
    static constexpr qint64 jpegOffsetLimit = 64 * 1024 * 1024;
    static constexpr int tiffEntryLimit = 4095;

    static std::optional<IIMBlock> read(const QString& filePath);
    static std::optional<IIMBlock> readJPEGHead(const QByteArray& jpegHead);
    // Over a reader of a whole file, dispatched by its first bytes.
    static std::optional<IIMBlock> read(ReadAhead& reader);

    // Image resource bytes, with IIM bytes that take the place of resource 0x0404.
    static std::optional<IIMBlock> fromResources(
        const QByteArray& resources, const std::optional<QByteArray>& iptcOverride = std::nullopt);
    static IIMBlock make(const QByteArray& iptc, const std::optional<QByteArray>& storedDigest);
    // The tidied dc:subject list of an XMP packet; none for a packet that does not
    // parse, is too large or declares entities.
    static std::optional<QStringList> xmpSubject(const QByteArray& packet);

    // Windows-1252 both ways; none for bytes it leaves undefined or characters it lacks.
    static std::optional<QString> windows1252(const QByteArray& bytes);
    static std::optional<QByteArray> toWindows1252(const QString& text);
};

} // namespace vt
