#include "metadata/ContentType.h"

#include "metadata/MediaFormats.h"
#include "platform/RegularFile.h"

#include <QHash>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace vt::ContentType {

namespace {

using Bytes = QByteArrayView;

bool at(Bytes data, qsizetype offset, Bytes pattern)
{
    return offset >= 0 && offset + pattern.size() <= data.size()
        && data.sliced(offset, pattern.size()) == pattern;
}

bool at(Bytes data, qsizetype offset, std::initializer_list<unsigned char> pattern)
{
    const QByteArray bytes(reinterpret_cast<const char*>(pattern.begin()), qsizetype(pattern.size()));
    return at(data, offset, Bytes(bytes));
}

quint32 u32le(Bytes data, qsizetype offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint32 u32be(Bytes data, qsizetype offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

QString brandText(Bytes data, qsizetype offset)
{
    return QString::fromUtf8(data.sliced(offset, 4));
}

std::optional<QString> fromBrands(Bytes data)
{
    const quint64 boxSize = u32be(data, 0);
    const QString major = brandText(data, 8);
    QStringList brands { major };
    if (boxSize >= 17) {
        const quint64 limit = std::min<quint64>(quint64(data.size()), boxSize);
        for (quint64 offset = 16; offset + 4 <= limit; offset += 4)
            brands.append(brandText(data, qsizetype(offset)));
    }
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (major == QLatin1String(name))
                return true;
        return false;
    };
    if (is({ "crx " }))
        return QStringLiteral("cr3");
    if (is({ "qt  " }))
        return QStringLiteral("mov");
    if (is({ "avif", "avis" }) || (is({ "mif1" }) && brands.contains(QStringLiteral("avif"))))
        return QStringLiteral("avif");
    if (is({ "heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1" }))
        return QStringLiteral("heic");
    if (is({ "M4A ", "M4B " }))
        return QStringLiteral("m4a");
    if (is({ "M4V ", "M4VH", "M4VP" }))
        return QStringLiteral("m4v");
    if (major.startsWith(QLatin1String("3g2")))
        return QStringLiteral("3g2");
    if (major.startsWith(QLatin1String("3gp")) || major.startsWith(QLatin1String("3ge"))
        || major.startsWith(QLatin1String("3gg")))
        return QStringLiteral("3gp");
    if (is({ "isom", "iso2", "iso3", "iso4", "iso5", "iso6", "mp41", "mp42", "avc1", "dash", "MSNV", "NDAS",
            "XAVC", "f4v ", "mmp4" }))
        return QStringLiteral("mp4");
    return std::nullopt;
}

struct Memory {
    std::mutex lock;
    QHash<QString, QString> byPath;
};

Memory& memory()
{
    static Memory* shared = new Memory; // lives for the process, also during exit
    return *shared;
}

} // namespace

std::optional<QString> identify(const QByteArray& head)
{
    const Bytes d(head);
    const qsizetype n = d.size();
    if (n < 4)
        return std::nullopt;
    if (at(d, 0, { 0xFF, 0xD8, 0xFF }))
        return QStringLiteral("jpg");
    if (at(d, 0, { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A }))
        return QStringLiteral("png");
    if (at(d, 0, "GIF87a") || at(d, 0, "GIF89a"))
        return QStringLiteral("gif");
    if (at(d, 0, "8BPS"))
        return QStringLiteral("psd");
    if (at(d, 0, { 0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20 }))
        return QStringLiteral("jp2");
    if (at(d, 0, { 0x00, 0x00, 0x00, 0x0C, 0x4A, 0x58, 0x4C, 0x20 }) || at(d, 0, { 0xFF, 0x0A }))
        return QStringLiteral("jxl");
    if (at(d, 0, { 0x76, 0x2F, 0x31, 0x01 }))
        return QStringLiteral("exr");
    if (at(d, 0, "#?RADIANCE") || at(d, 0, "#?RGBE"))
        return QStringLiteral("hdr");
    if (at(d, 0, "icns"))
        return QStringLiteral("icns");
    if (at(d, 0, "BM") && n >= 18) {
        static constexpr std::array<quint32, 8> headerSizes { 12, 16, 40, 52, 56, 64, 108, 124 };
        if (std::find(headerSizes.begin(), headerSizes.end(), u32le(d, 14)) != headerSizes.end())
            return QStringLiteral("bmp");
    }
    if (at(d, 0, { 0x49, 0x49, 0x2A, 0x00 }) && at(d, 8, "CR"))
        return QStringLiteral("cr2");
    if (at(d, 0, "IIRO") || at(d, 0, "IIRS") || at(d, 0, "MMOR"))
        return QStringLiteral("orf");
    if (at(d, 0, { 0x49, 0x49, 0x55, 0x00 }))
        return QStringLiteral("rw2");
    if (at(d, 0, "FUJIFILMCCD-RAW"))
        return QStringLiteral("raf");
    // Other TIFF-based files (plain TIFF, NEF, ARW, DNG, PEF) cannot be told apart here.
    if (at(d, 0, { 0x49, 0x49, 0x2A, 0x00 }) || at(d, 0, { 0x4D, 0x4D, 0x00, 0x2A }))
        return std::nullopt;
    if (at(d, 0, "RIFF") && n >= 12) {
        if (at(d, 8, "WEBP"))
            return QStringLiteral("webp");
        if (at(d, 8, "AVI "))
            return QStringLiteral("avi");
        if (at(d, 8, "WAVE"))
            return QStringLiteral("wav");
        return std::nullopt;
    }
    if (at(d, 4, "ftyp") && n >= 12)
        return fromBrands(d);
    for (const char* box : { "moov", "mdat", "wide", "free", "skip", "pnot" })
        if (at(d, 4, box))
            return QStringLiteral("mov");
    if (at(d, 0, { 0x1A, 0x45, 0xDF, 0xA3 })) {
        const QString start = QString::fromUtf8(d.first(std::min<qsizetype>(n, 64)));
        return start.contains(QLatin1String("webm")) ? QStringLiteral("webm") : QStringLiteral("mkv");
    }
    if (at(d, 0, { 0x00, 0x00, 0x01, 0xBA }) || at(d, 0, { 0x00, 0x00, 0x01, 0xB3 }))
        return QStringLiteral("mpg");
    if (n >= 189 && d[0] == 0x47 && d[188] == 0x47)
        return QStringLiteral("mts");
    if (n >= 197 && d[4] == 0x47 && d[196] == 0x47)
        return QStringLiteral("m2ts");
    if (at(d, 0, "%PDF-"))
        return QStringLiteral("pdf");
    if (at(d, 0, "%!PS-Adobe") || at(d, 0, { 0xC5, 0xD0, 0xD3, 0xC6 }))
        return QStringLiteral("eps");
    if (at(d, 0, "ID3"))
        return QStringLiteral("mp3");
    if (at(d, 0, "fLaC"))
        return QStringLiteral("flac");
    if (at(d, 0, "OggS"))
        return at(d, 28, "OpusHead") ? QStringLiteral("opus") : QStringLiteral("ogg");
    if (at(d, 0, "FORM") && n >= 12) {
        if (at(d, 8, "AIFF") || at(d, 8, "AIFC"))
            return QStringLiteral("aiff");
        return std::nullopt;
    }
    if (at(d, 0, "caff"))
        return QStringLiteral("caf");
    return std::nullopt;
}

std::optional<QString> identify(const QString& filePath)
{
    RegularFile file = RegularFile::open(filePath);
    if (!file)
        return std::nullopt;
    return identify(file.readUpTo(headSize));
}

std::optional<QString> known(const QString& filePath)
{
    Memory& m = memory();
    std::lock_guard guard(m.lock);
    const auto found = m.byPath.constFind(filePath);
    if (found == m.byPath.constEnd())
        return std::nullopt;
    return *found;
}

void remember(const QString& filePath, const QString& code)
{
    if (code.isEmpty() || !MediaFormats::pathExtension(filePath).isEmpty())
        return;
    Memory& m = memory();
    std::lock_guard guard(m.lock);
    m.byPath.insert(filePath, code);
}

} // namespace vt::ContentType
