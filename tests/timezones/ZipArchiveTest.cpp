/*
 * Builds small zip archives in memory, damages chosen fields and checks the exact message that
 * ZipArchive gives. Constructing an archive reads its directory, so listing errors come from the
 * constructor, while errors in one entry's data appear only when that entry is extracted. Two
 * helpers turn the thrown error into text for these two stages, and two others overwrite
 * little-endian fields in place at their offsets in the zip format.
 */
#include "timezones/ZipArchive.h"

#include "BoundaryFixtures.h"
#include "timezones/ConvertError.h"

#include <gtest/gtest.h>

using vt::ZipArchive;
using vt::TimeZoneMapBuilder::ConvertError;
using namespace vt::test;

namespace {

// The closing text in parentheses marks success, so an archive accepted by mistake fails the
// comparison with a readable result.
QString listingError(const QByteArray& bytes)
{
    try {
        ZipArchive archive(bytes);
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.kind(), ConvertError::Kind::zip);
        return e.message();
    }
    return QStringLiteral("(listed)");
}

// The constructor is inside the same try, so a listing error would be returned here as well. An
// index out of range throws std::out_of_range, which is not caught.
QString extractError(const QByteArray& bytes, std::size_t index = 0)
{
    try {
        ZipArchive archive(bytes);
        archive.extract(archive.entries().at(index));
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.kind(), ConvertError::Kind::zip);
        return e.message();
    }
    return QStringLiteral("(extracted)");
}

// Lowest byte first: 100000 is 0x000186A0 and is written as A0 86 01 00. All four positions must
// already exist.
void patchLE32(QByteArray& bytes, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

void patchLE16(QByteArray& bytes, qsizetype at, std::uint16_t v)
{
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char(v >> 8);
}

} // namespace

TEST(ZipArchiveTest, ListsAndExtractsStoredAndDeflatedEntries)
{
    // 5000 bytes of repeated text, so that deflating is certain to shrink it and the size
    // comparison below means something.
    const QByteArray text = QByteArray("zone data ").repeated(500);
    const QByteArray bytes = zip({ { "a/stored.txt", text, 0 }, { "deflated.bin", text, 8 },
        { "empty", {}, 0 }, { "empty-deflated", {}, 8 } });
    ZipArchive archive(bytes);
    ASSERT_EQ(archive.entries().size(), 4u);
    EXPECT_EQ(archive.entries()[0].name, "a/stored.txt");
    EXPECT_EQ(archive.entries()[0].method, 0);
    EXPECT_EQ(archive.entries()[1].method, 8);
    EXPECT_LT(archive.entries()[1].compressedSize, archive.entries()[1].size);
    EXPECT_EQ(archive.extract(archive.entries()[0]), text);
    EXPECT_EQ(archive.extract(archive.entries()[1]), text);
    EXPECT_TRUE(archive.extract(archive.entries()[2]).isEmpty());
    EXPECT_TRUE(archive.extract(archive.entries()[3]).isEmpty());
}

TEST(ZipArchiveTest, FindsTheEndRecordBehindTheLongestComment)
{
    // 65535 is the most a 16-bit comment length can hold. With the 22 bytes of the end record, the
    // search has to reach back 65,557 bytes.
    const QByteArray one = zip({ { "x", "y", 0 } }, QByteArray(65535, 'c'));
    EXPECT_EQ(ZipArchive(one).entries().size(), 1u);

    // A signature more than 65,557 bytes before the end is out of reach.
    const QByteArray beyond = zip({ { "x", "y", 0 } }, QByteArray(65535, 'c')) + "z";
    EXPECT_EQ(listingError(beyond), "not a zip file");
}

TEST(ZipArchiveTest, ListingErrors)
{
    // One byte less than an end record, the least a zip file can consist of.
    EXPECT_EQ(listingError(QByteArray(21, 'P')), "too short");
    EXPECT_EQ(listingError(QByteArray(100, 'P')), "not a zip file");

    const QByteArray good = zip({ { "x", "y", 0 } });
    // Without a comment the end record is exactly the last 22 bytes. Offset 10 in it is the entry
    // count, 12 the directory's size and 16 its position.
    const qsizetype end = good.size() - 22;

    QByteArray none = good;
    patchLE16(none, end + 10, 0);
    EXPECT_EQ(listingError(none), "its directory is damaged (or zip64)");
    QByteArray many = good;
    patchLE16(many, end + 10, 10000);
    EXPECT_EQ(listingError(many), "its directory is damaged (or zip64)");
    QByteArray zip64 = good;
    // This value is the zip64 marker for a position kept elsewhere.
    patchLE32(zip64, end + 16, 0xFFFFFFFF);
    EXPECT_EQ(listingError(zip64), "its directory is damaged (or zip64)");
    QByteArray pastEnd = good;
    patchLE32(pastEnd, end + 12, 1000);
    EXPECT_EQ(listingError(pastEnd), "its directory is damaged (or zip64)");

    const qsizetype directory = good.indexOf(QByteArray("PK\x01\x02", 4));
    QByteArray badSignature = good;
    badSignature[directory] = 'X';
    EXPECT_EQ(listingError(badSignature), "a directory entry is damaged");
    QByteArray twoClaimed = good;
    // The second entry is looked for where the end record starts, whose signature is a different
    // one.
    patchLE16(twoClaimed, end + 10, 2);
    EXPECT_EQ(listingError(twoClaimed), "a directory entry is damaged");
    QByteArray longName = good;
    // Offset 28 of a directory entry is the length of its name; 200 bytes run past the end of this
    // small file.
    patchLE16(longName, directory + 28, 200);
    EXPECT_EQ(listingError(longName), "a name is damaged");
}

TEST(ZipArchiveTest, OneEncryptedEntryRefusesTheWholeArchive)
{
    // The fourth value sets the flag bit for encryption. The constructor already refuses, although
    // the other two entries could be read.
    const QByteArray bytes
        = zip({ { "zones.shp", "a", 0 }, { "secret", "b", 0, 1 }, { "zones.dbf", "c", 0 } });
    EXPECT_EQ(listingError(bytes), "encrypted");
}

TEST(ZipArchiveTest, ExtractionErrors)
{
    QByteArray badLocal = zip({ { "a.txt", "abc", 0 } });
    // Byte 0 belongs to the entry's local header. The directory is intact, so listing succeeds and
    // the error can name the entry.
    badLocal[0] = 'X';
    EXPECT_EQ(extractError(badLocal), "a.txt: damaged");

    // The fifth value is the declared size, here one byte more than 1 GiB for three bytes of data.
    EXPECT_EQ(extractError(zip({ { "big", "abc", 0, 0, 1073741825 } })), "big: damaged or too large");

    QByteArray pastEnd = zip({ { "cut", "abc", 0 } });
    const qsizetype directory = pastEnd.indexOf(QByteArray("PK\x01\x02", 4));
    // Offset 20 is the compressed size, which now reaches beyond the end of the file.
    patchLE32(pastEnd, directory + 20, 100000);
    EXPECT_EQ(extractError(pastEnd), "cut: damaged or too large");

    EXPECT_EQ(extractError(zip({ { "s", "abc", 0, 0, 4 } })), "s: wrong size");
    EXPECT_EQ(
        extractError(zip({ { "short", "abcdef", 8, 0, 10 } })), "short: cannot be inflated (6 of 10 bytes)");
    EXPECT_EQ(extractError(zip({ { "odd", "abc", 12 } })), "odd: compression method 12 is not supported");
}

TEST(ZipArchiveTest, ADamagedDeflateStreamShowsAsAShortResult)
{
    // Stored bytes that are not a deflate stream, declared as deflated.
    QByteArray bytes = zip({ { "bad", "\xff\xff\xff\xff", 0 } });
    const qsizetype directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    // Only the directory's method changes and the local header still says stored, so the directory
    // decides. The first byte 0xFF announces a reserved block type, hence not one byte comes out.
    patchLE16(bytes, directory + 10, 8);
    EXPECT_EQ(extractError(bytes), "bad: cannot be inflated (0 of 4 bytes)");
}

TEST(ZipArchiveTest, FailedExtractionLeavesTheArchiveUsable)
{
    // Both calls use the same object: the first entry declares 9 bytes but holds 3, and its
    // failure must not disturb the second.
    ZipArchive archive(zip({ { "bad", "abc", 0, 0, 9 }, { "good", "xyz", 8 } }));
    EXPECT_THROW(archive.extract(archive.entries()[0]), ConvertError);
    EXPECT_EQ(archive.extract(archive.entries()[1]), "xyz");
}
