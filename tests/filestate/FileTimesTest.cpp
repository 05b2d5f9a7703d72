/*
 * Checks how many fraction digits of a file time are kept for each file system and shown in lists,
 * and how file attributes gathered folder by folder are handed out. The time tests feed nanosecond
 * counts to the text functions, then compare a real file with the same calculation. The attribute
 * tests build a small folder of plain, linked and nested entries and follow three counters:
 * listings made, entries served and requests that missed. An entry is served once, so the order of
 * requests in those tests matters.
 */
#include "filestate/FileTimes.h"
#include "filestate/ListedAttributes.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// Passes on the digit count known for the file system. When there is none, the last argument is
// true and the text drops trailing zeros instead of using a fixed length.
std::optional<QString> fraction(qint64 nanos, const char* fileSystem)
{
    const auto kept = FileTimes::digits(QString::fromUtf8(fileSystem));
    return FileTimes::text(nanos, kept ? kept->modified : 0, !kept);
}

TEST(FileTimesTest, DigitsKeptPerFileSystem)
{
    EXPECT_EQ(fraction(120'000'000, "ext4"), "120000000");
    EXPECT_EQ(fraction(120'000'000, "btrfs"), "120000000");
    EXPECT_EQ(fraction(120'000'000, "xfs"), "120000000");
    // Digits past the seventh are cut, not rounded: 123456789 gives 1234567, where rounding would
    // give 1234568.
    EXPECT_EQ(fraction(123'456'789, "cifs"), "1234567");
    EXPECT_EQ(fraction(123'456'789, "ntfs3"), "1234567");
    EXPECT_EQ(fraction(120'000'000, "exfat"), "12");
    // vfat is known but keeps no digits for the modified time, so there is no fraction at all. Its
    // created time has a count of its own.
    EXPECT_EQ(fraction(120'000'000, "vfat"), std::nullopt);
    EXPECT_EQ(FileTimes::digits(QStringLiteral("vfat"))->created, 2);
    // nfs has no fixed count, so 500000000 is trimmed to 5, and a zero leaves nothing to show.
    EXPECT_EQ(fraction(500'000'000, "nfs"), "5");
    EXPECT_EQ(fraction(0, "nfs"), std::nullopt);
    // As nine digits this is 005000000, and the first seven are kept, zeros on both sides
    // included.
    EXPECT_EQ(fraction(5'000'000, "smb3"), "0050000");
    // A fraction must lie below one full second and not be negative; otherwise there is no text.
    EXPECT_EQ(FileTimes::text(1'000'000'000, 9, false), std::nullopt);
    EXPECT_EQ(FileTimes::text(-1, 9, false), std::nullopt);
    // Leading zeros are digits; a count past nine keeps all nine.
    EXPECT_EQ(FileTimes::text(5, 0, true), "000000005");
    EXPECT_EQ(FileTimes::text(0, 3, false), "000");
    EXPECT_EQ(FileTimes::text(123'456'789, 12, false), "123456789");
    EXPECT_EQ(FileTimes::text(123'456'789, 0, false), std::nullopt);
}

TEST(FileTimesTest, ListTextNeverRaisesTheSecond)
{
    const DateFormatter formatter(QStringLiteral("yyyy-MM-dd HH:mm:ss"), DateFormatter::Zone::utc);
    // 2001-01-01 10:00:00 UTC is 36,000 s after the property-list epoch.
    const PlistDate late { 36000.999999999 };
    // Rounding 36000.999999999 to milliseconds would show 10:00:01. The second is cut instead, and
    // the fraction comes from the separate text, of which three digits are shown.
    EXPECT_EQ(FileTimes::listText(late, QStringLiteral("999999999"), formatter), "2001-01-01 10:00:00.999");
    EXPECT_EQ(
        FileTimes::listText(PlistDate { 36000.5 }, QStringLiteral("5"), formatter), "2001-01-01 10:00:00.5");
    // Text that is not digits is ignored, as are an absent and a null fraction below, leaving
    // whole seconds.
    EXPECT_EQ(
        FileTimes::listText(PlistDate { 36000.0 }, QStringLiteral("abc"), formatter), "2001-01-01 10:00:00");
    EXPECT_EQ(FileTimes::listText(PlistDate { 36000.0 }, std::nullopt, formatter), "2001-01-01 10:00:00");
    EXPECT_EQ(FileTimes::listText(PlistDate { 36000.0 }, QString(), formatter), "2001-01-01 10:00:00");
}

TEST(FileTimesTest, FractionsOfARealFile)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.txt"), "x"));
    const QString path = folder.file(QStringLiteral("a.txt"));
    // UTIME_OMIT leaves the access time alone; only the modified time gets the .12 fraction.
    const timespec times[2] = { { 0, UTIME_OMIT }, { 1'700'000'000, 120'000'000 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    // The temporary folder may be on any file system, so the expected digits are looked up for the
    // one in use.
    const auto kept = FileTimes::digits(FileTimes::fileSystemName(
        [&] {
            struct stat info { };
            ::stat(QFile::encodeName(path).constData(), &info);
            return info.st_dev;
        }(),
        path));
    const FileTimes::Fractions read = FileTimes::fractions(path);
    EXPECT_EQ(read.modified, FileTimes::text(120'000'000, kept ? kept->modified : 0, !kept));
    EXPECT_EQ(FileTimes::fractions(folder.file(QStringLiteral("missing"))).modified, std::nullopt);
}

class ListedAttributesTest : public ::testing::Test {
protected:
    test::TempFolder folder;

    void SetUp() override
    {
        ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "a"));
        ASSERT_TRUE(folder.write(QStringLiteral("b.jpg"), "b"));
        ASSERT_TRUE(folder.write(QStringLiteral("linked.jpg"), "c"));
        // The second hard link gives linked.jpg a link count of two, which keeps it from being
        // served from a listing.
        ASSERT_EQ(::link(QFile::encodeName(folder.file(QStringLiteral("linked.jpg"))).constData(),
                      QFile::encodeName(folder.file(QStringLiteral("second name.jpg"))).constData()),
            0);
        ASSERT_EQ(
            ::symlink("a.jpg", QFile::encodeName(folder.file(QStringLiteral("alias.jpg"))).constData()), 0);
        ASSERT_EQ(::mkdir(QFile::encodeName(folder.file(QStringLiteral("sub"))).constData(), 0755), 0);
    }
};

TEST_F(ListedAttributesTest, OneListingServesEachPlainFileOnce)
{
    ListedAttributes listed;
    const QString a = folder.file(QStringLiteral("a.jpg"));
    const std::optional<ListedAttributes::Entry> entry = listed.entry(a);
    ASSERT_TRUE(entry);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &info), 0);
    EXPECT_EQ(entry->fileID, quint64(info.st_ino));
    EXPECT_EQ(entry->device, info.st_dev);
    EXPECT_EQ(entry->modifiedNanos, info.st_mtim.tv_nsec);
    // b.jpg comes from the listing that the request for a.jpg caused, so the count stays at one.
    EXPECT_TRUE(listed.entry(folder.file(QStringLiteral("b.jpg"))));
    EXPECT_EQ(listed.listingCalls(), 1);

    EXPECT_FALSE(listed.entry(a)); // handed out already
    // A file with two hard links, a symbolic link, a folder and a path without a slash are each
    // refused.
    EXPECT_FALSE(listed.entry(folder.file(QStringLiteral("linked.jpg"))));
    EXPECT_FALSE(listed.entry(folder.file(QStringLiteral("alias.jpg"))));
    EXPECT_FALSE(listed.entry(folder.file(QStringLiteral("sub"))));
    EXPECT_FALSE(listed.entry(QStringLiteral("no-slash.jpg")));
    EXPECT_EQ(listed.fromListing(), 2);
    // The five misses are the second request for a.jpg and the four refused above.
    EXPECT_EQ(listed.lookedUp(), 5);
    EXPECT_EQ(listed.listingCalls(), 1);
}

TEST_F(ListedAttributesTest, AFolderReadNameByNameServesWhatWasReadWithoutAListing)
{
    // This file exists but is never passed to read(), so a later hit on it would show that the
    // folder had been listed after all.
    ASSERT_TRUE(folder.write(QStringLiteral("unread.jpg"), "u"));
    ListedAttributes listed;
    const QString path = folder.path();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::optional<struct statx> a = listed.read(fd, path, "a.jpg");
    const std::optional<struct statx> linked = listed.read(fd, path, "linked.jpg");
    const std::optional<struct statx> sub = listed.read(fd, path, "sub");
    EXPECT_FALSE(listed.read(fd, path, "gone.jpg"));
    const std::optional<struct statx> b = listed.read(fd, path, "b.jpg");
    ::close(fd);
    ASSERT_TRUE(a && linked && sub && b);
    // read() still returns a folder's attributes to its caller, although entry() refuses the same
    // name below.
    EXPECT_TRUE(S_ISDIR(sub->stx_mode));

    // The file read last, as a walk asks for it, then one read earlier.
    const std::optional<ListedAttributes::Entry> last = listed.entry(path, "b.jpg");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->fileID, b->stx_ino);
    EXPECT_FALSE(listed.entry(path, "b.jpg"));
    const std::optional<ListedAttributes::Entry> entry = listed.entry(folder.file(QStringLiteral("a.jpg")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->fileID, a->stx_ino);
    EXPECT_EQ(entry->createdNanos, a->stx_btime.tv_nsec);
    EXPECT_EQ(entry->modifiedNanos, a->stx_mtime.tv_nsec);
    // Only what was read is there: the folder is not listed a second time.
    EXPECT_FALSE(listed.entry(folder.file(QStringLiteral("unread.jpg"))));
    EXPECT_FALSE(listed.entry(folder.file(QStringLiteral("linked.jpg"))));
    EXPECT_FALSE(listed.entry(path, "sub"));
    // Reading by name counts as the folder's one listing, however many names were read.
    EXPECT_EQ(listed.listingCalls(), 1);
    EXPECT_EQ(listed.fromListing(), 2);
    // The misses are b.jpg asked again, unread.jpg, linked.jpg and sub.
    EXPECT_EQ(listed.lookedUp(), 4);
}

TEST_F(ListedAttributesTest, AFolderThatCannotBeOpenedOrAMissingAttributeMisses)
{
    ListedAttributes listed;
    const QString gone = folder.file(QStringLiteral("gone/a.jpg"));
    EXPECT_FALSE(listed.entry(gone));
    EXPECT_FALSE(listed.entry(folder.file(QStringLiteral("gone/b.jpg"))));
    // A folder that cannot be opened is not counted as listed.
    EXPECT_EQ(listed.listingCalls(), 0);

    // With the creation time withheld, even plain files miss; no entry is served with that part
    // left blank.
    ListedAttributes without({ QStringLiteral("crtime") });
    EXPECT_FALSE(without.entry(folder.file(QStringLiteral("a.jpg"))));
    EXPECT_FALSE(without.entry(folder.file(QStringLiteral("b.jpg"))));
    EXPECT_EQ(without.lookedUp(), 2);
}

} // namespace
} // namespace vt
