/*
 * Checks that RawExifOffsets::read finds the EXIF time zone offsets in bare TIFF structures, JPEG
 * streams, RAF files and CR3 files, and gives an empty result for damaged or unrelated input. The
 * input is built in memory from the inside out: u16 and u32 write numbers in a chosen byte order,
 * tiff lays out directories from Entry values, and segment, exifJpeg and cr3 wrap the result in
 * containers. The fixture writes those bytes to a temporary file, since the reader takes a path.
 * One test drives the reader's paged byte access directly, and the last reads pictures made by
 * external tools.
 */
#include "capture/RawExifOffsets.h"

#include "MovieBoxes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace vt {
namespace {

using Offsets = RawExifOffsets::Offsets;
using test::be32;
using test::box;

struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    QByteArray value; // its count is the byte count
    // 0 means "use the value's size", so a false count of 0 cannot be given to a value that has
    // bytes.
    std::uint32_t count = 0; // when not 0, the count written instead
};

QByteArray u16(std::uint16_t v, bool big)
{
    QByteArray b = test::be16(v);
    // test::be16 gives the high byte first, so only little-endian output needs the swap.
    if (!big)
        std::swap(b[0], b[1]);
    return b;
}

QByteArray u32(std::uint32_t v, bool big)
{
    QByteArray b = be32(v);
    if (!big)
        std::reverse(b.begin(), b.end());
    return b;
}

// A TIFF structure: IFD0 with a pointer to the EXIF directory holding the entries;
// with exifFirst the EXIF directory is the first one.
QByteArray tiff(const QList<Entry>& entries, bool big, bool exifFirst = false)
{
    QByteArray out = QByteArray(big ? "MM" : "II") + u16(42, big) + u32(8, big);
    if (!exifFirst) {
        // IFD0: an unrelated entry, then the EXIF pointer; the EXIF directory follows.
        const std::uint32_t exifAt = 8 + 2 + 2 * 12 + 4;
        out += u16(2, big) + u16(0x0100, big) + u16(3, big) + u32(1, big) + u32(64, big);
        // Type 4 is a 32-bit value, here the file position 8 + 2 + 24 + 4 = 38, exactly where the
        // next directory starts. The closing zero says no further directory is chained. Adding an
        // entry to IFD0 means changing exifAt too.
        out += u16(0x8769, big) + u16(4, big) + u32(1, big) + u32(exifAt, big) + u32(0, big);
    }
    const std::uint32_t directory = std::uint32_t(out.size());
    // Long values start right after this directory: its 2-byte count, 12 bytes an entry and the
    // 4-byte link to the next one. With two entries at 38 that is 38 + 2 + 24 + 4 = 68.
    const std::uint32_t dataAt = directory + 2 + std::uint32_t(entries.size()) * 12 + 4;
    QByteArray data;
    out += u16(std::uint16_t(entries.size()), big);
    for (const Entry& e : entries) {
        out += u16(e.tag, big) + u16(e.type, big)
            + u32(e.count ? e.count : std::uint32_t(e.value.size()), big);
        // TIFF keeps values of up to 4 bytes inside the entry, padded to fill the field, and
        // longer ones elsewhere by position. "Z" with its terminator takes 2 bytes and stays
        // inline; "+09:00" takes 7 and goes to the data area.
        if (e.value.size() <= 4) {
            out += e.value + QByteArray(4 - e.value.size(), '\0');
        } else {
            out += u32(dataAt + std::uint32_t(data.size()), big);
            data += e.value;
        }
    }
    return out + u32(0, big) + data;
}

QByteArray text(const char* value)
{
    return QByteArray(value) + '\0';
}

QByteArray segment(std::uint8_t marker, const QByteArray& body)
{
    // The length counts its own two bytes but not the marker, and JPEG stores it big-endian
    // whatever the order of the TIFF inside.
    return QByteArray(1, char(0xFF)) + QByteArray(1, char(marker)) + u16(std::uint16_t(body.size() + 2), true)
        + body;
}

QByteArray exifJpeg(const QByteArray& tiffBytes)
{
    // An XMP segment with the same E1 marker comes before the EXIF one, so a reader that stops at
    // the first E1 finds nothing.
    return QByteArray("\xFF\xD8", 2) + segment(0xE0, QByteArray("JFIF\0\1\1", 7))
        + segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41))
        + segment(0xE1, QByteArray("Exif\0\0", 6) + tiffBytes) + segment(0xDA, QByteArray(10, '\0'));
}

class RawExifOffsetsTest : public ::testing::Test {
protected:
    Offsets readFile(const QByteArray& bytes)
    {
        // Every format goes under the same name, so the extension gives the reader no hint.
        folder.write(QStringLiteral("file.raw"), bytes);
        return RawExifOffsets::read(folder.file(QStringLiteral("file.raw")));
    }

    test::TempFolder folder;
};

TEST_F(RawExifOffsetsTest, TIFFInBothByteOrders)
{
    for (const bool big : { true, false }) {
        const QByteArray bytes
            = tiff({ { 0x9011, 2, text("+09:00") }, { 0x9010, 2, text("Z") }, { 0x9012, 2, text(" -05:30 ") },
                       { 0x9003, 2, text("2023:05:06 07:08:09") } },
                big);
        // The spaces around "-05:30" are trimmed, and the 0x9003 date is not reported.
        const Offsets expected { { "EXIF:OffsetTimeOriginal", "+09:00" }, { "EXIF:OffsetTime", "Z" },
            { "EXIF:OffsetTimeDigitized", "-05:30" } };
        EXPECT_EQ(readFile(bytes), expected) << (big ? "MM" : "II");
    }
}

TEST_F(RawExifOffsetsTest, FieldsThatAreIgnored)
{
    const QByteArray bytes = tiff({ { 0x9011, 7, text("+09:00") }, // undefined type
                                      { 0x9010, 2, text("+01:00"), 64 }, // count too large
                                      { 0x9012, 2, QByteArray(), 0 }, // count 0
                                      { 0x9010, 2, QByteArray("\0\0\0\0", 4) } }, // empty text
        true);
    EXPECT_TRUE(readFile(bytes).isEmpty());

    const QByteArray notUTF8 = tiff({ { 0x9011, 2, QByteArray("+09\xff\xfe:00\0", 9) } }, false);
    // Each of the two invalid bytes becomes one replacement character; the rest of the text is
    // kept.
    EXPECT_EQ(readFile(notUTF8).value("EXIF:OffsetTimeOriginal"), QString::fromUtf8("+09\uFFFD\uFFFD:00"));

    // A value pointing past the end of the file is skipped, the others still read.
    QByteArray cut = tiff({ { 0x9010, 2, text("Z") }, { 0x9011, 2, text("+09:00") } }, true);
    // Only "+09:00" lies in the data area, so dropping its 7 bytes leaves the directory whole and
    // its entry pointing at the very end of the file.
    cut.chop(7);
    EXPECT_EQ(readFile(cut), Offsets({ { "EXIF:OffsetTime", "Z" } }));
}

TEST_F(RawExifOffsetsTest, JPEGStreams)
{
    const QByteArray inner = tiff({ { 0x9011, 2, text("+02:00") } }, false);
    EXPECT_EQ(readFile(exifJpeg(inner)), Offsets({ { "EXIF:OffsetTimeOriginal", "+02:00" } }));

    // The EXIF segment comes after the start of scan, where the search has already ended.
    const QByteArray scanFirst = QByteArray("\xFF\xD8", 2) + segment(0xDA, QByteArray(4, '\0'))
        + segment(0xE1, QByteArray("Exif\0\0", 6) + inner);
    EXPECT_TRUE(readFile(scanFirst).isEmpty());

    // A length of 0 is impossible, as the field itself takes 2 bytes; the walk gives up there
    // although a good segment follows.
    const QByteArray zeroLength
        = QByteArray("\xFF\xD8\xFF\xE0\0\0", 6) + segment(0xE1, QByteArray("Exif\0\0", 6) + inner);
    EXPECT_TRUE(readFile(zeroLength).isEmpty());

    // A file beginning with FF but not FF D8 is read as a TIFF structure (and is none).
    EXPECT_TRUE(readFile(QByteArray("\xFF\xD9", 2) + inner).isEmpty());
}

TEST_F(RawExifOffsetsTest, RAFThroughItsJPEG)
{
    const QByteArray jpegBytes = exifJpeg(tiff({ { 0x9011, 2, text("-08:00") } }, true));
    QByteArray raf = QByteArray("FUJIFILMCCD-RAW 0201FF383501");
    raf += QByteArray(84 - raf.size(), '\0');
    // The position and length of the embedded JPEG sit at 84 and 88, big-endian. The stream itself
    // starts at 100, so the padding must match that number.
    raf += be32(100) + be32(std::uint32_t(jpegBytes.size()));
    raf += QByteArray(100 - raf.size(), '\0') + jpegBytes;
    EXPECT_EQ(readFile(raf), Offsets({ { "EXIF:OffsetTimeOriginal", "-08:00" } }));

    QByteArray pastEnd = raf;
    pastEnd.replace(84, 4, be32(std::uint32_t(raf.size() + 10)));
    EXPECT_TRUE(readFile(pastEnd).isEmpty());
}

QByteArray cr3(const QByteArray& identifier, const QByteArray& cmt2)
{
    const QByteArray uuid = box("uuid", identifier + box("CMT1", tiff({}, false, true)) + box("CMT2", cmt2));
    // A foreign uuid box stands first, so the walk has to compare identifiers and move on.
    const QByteArray other = box("uuid", QByteArray(16, 'x') + QByteArray(8, '\0'));
    return box("ftyp", QByteArray("crx ") + be32(1) + "crx isom") + box("moov", other + uuid)
        + box("mdat", QByteArray(32, '\0'));
}

TEST_F(RawExifOffsetsTest, CR3ThroughCMT2)
{
    const QByteArray identifier = QByteArray::fromHex("85c0b687820f11e08111f4ce462b6a48");
    const QByteArray cmt2
        = tiff({ { 0x9011, 2, text("+10:00") }, { 0x9010, 2, text("+10:00") } }, false, true);
    EXPECT_EQ(readFile(cr3(identifier, cmt2)),
        Offsets({ { "EXIF:OffsetTimeOriginal", "+10:00" }, { "EXIF:OffsetTime", "+10:00" } }));

    // An MP4 or HEIC file has "ftyp" without the identifier.
    EXPECT_TRUE(readFile(cr3(QByteArray(16, 'y'), cmt2)).isEmpty());
    // A moov child under 24 bytes ends the walk.
    const QByteArray tinyChild
        = box("ftyp", QByteArray("crx ")) + box("moov", box("free", QByteArray(8, '\0')));
    EXPECT_TRUE(readFile(tinyChild).isEmpty());
}

TEST_F(RawExifOffsetsTest, UnreadableAndShortFiles)
{
    EXPECT_TRUE(RawExifOffsets::read(QStringLiteral("/nonexistent/file.cr2")).isEmpty());
    // A valid signature, but the file ends before the position of the first directory.
    EXPECT_TRUE(readFile(QByteArray("II*\0", 4)).isEmpty());
    EXPECT_TRUE(readFile(QByteArray(16, '\0')).isEmpty());
    // Every cut of a good file reads without failing.
    const QByteArray whole = exifJpeg(tiff({ { 0x9011, 2, text("+02:00") } }, true));
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const Offsets partial = readFile(whole.left(n));
        // A cut may lose the value but must not yield part of it, such as "+02:".
        EXPECT_TRUE(
            partial.isEmpty() || partial.value("EXIF:OffsetTimeOriginal") == QStringLiteral("+02:00"));
    }
}

TEST_F(RawExifOffsetsTest, PageCacheCeiling)
{
    // 70 pages of 65536 bytes, more than the 64 that one Bytes object will load, so the refusal
    // below is not caused by the end of the file.
    QByteArray big(65536 * 70, 'a');
    folder.write(QStringLiteral("big"), big);
    QFile file(folder.file(QStringLiteral("big")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RawExifOffsets::Bytes bytes(file.handle());
    EXPECT_EQ(bytes.size(), std::uint64_t(big.size()));
    for (std::uint64_t page = 0; page < 64; ++page)
        ASSERT_TRUE(bytes.read(page * 65536 + 10, 2)) << page;
    // Page 0 was the first one loaded, yet reading it again fails too: at the ceiling, even held
    // pages are refused.
    EXPECT_FALSE(bytes.read(10, 2)); // 64 pages held: no more reads
    RawExifOffsets::Bytes fresh(file.handle());
    // A read across a page boundary, exact counts, and reads past the end.
    const auto across = fresh.read(65536 - 2, 4);
    ASSERT_TRUE(across);
    EXPECT_EQ(across->size(), 4);
    EXPECT_EQ(fresh.read(std::uint64_t(big.size()) - 1, 1), QByteArray("a"));
    EXPECT_FALSE(fresh.read(std::uint64_t(big.size()) - 1, 2));
    EXPECT_FALSE(fresh.read(0, -1));
    // A count of zero succeeds with an empty array, unlike the failed reads above, which hold no
    // value.
    EXPECT_EQ(fresh.read(5, 0), QByteArray());
    EXPECT_EQ(fresh.u16(0, true), std::uint16_t(0x6161));
}

// Offsets written by exiftool into pictures made by ImageMagick.
TEST_F(RawExifOffsetsTest, FilesTaggedByExifTool)
{
    const QString convert = test::findTool(QStringLiteral("convert"));
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    if (convert.isEmpty() || exiftool.isEmpty())
        GTEST_SKIP() << "convert and exiftool are needed";
    for (const QString& name : { QStringLiteral("tagged.jpg"), QStringLiteral("tagged.tif") }) {
        const QString path = folder.file(name);
        ASSERT_EQ(QProcess::execute(convert, { "-size", "8x8", "xc:red", path }), 0);
        // OffsetTimeDigitized is left unset, so exactly two entries are expected back.
        ASSERT_EQ(
            QProcess::execute(exiftool,
                { "-q", "-overwrite_original", "-OffsetTimeOriginal=+09:00", "-OffsetTime=-03:30", path }),
            0);
        EXPECT_EQ(RawExifOffsets::read(path),
            Offsets({ { "EXIF:OffsetTimeOriginal", "+09:00" }, { "EXIF:OffsetTime", "-03:30" } }))
            << name.toStdString();
    }
}

} // namespace
} // namespace vt
