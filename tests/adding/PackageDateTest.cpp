/*
 * Checks that a folder's modification time survives work done inside it. PackageDate::keep runs a
 * body, puts back the dates that the body changed on the package and on the named subfolders, and
 * reports how many it restored or left alone. Each test starts with both folders set to a fixed
 * past date, lets a body write or do nothing, and then reads the dates from the file system.
 */
#include "adding/PackageDate.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace vt {
namespace {

// The nanosecond part uses all nine digits, so a date restored only to the millisecond or
// microsecond would not pass isOld().
constexpr timespec kOld { 1500000000, 987654321 };

void setDate(const QString& path, timespec when)
{
    // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
    // modification time.
    const timespec times[2] = { { 0, UTIME_OMIT }, when };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
}

timespec dateOf(const QString& path)
{
    struct stat st { };
    EXPECT_EQ(::stat(path.toUtf8().constData(), &st), 0);
    return st.st_mtim;
}

bool isOld(const QString& path)
{
    const timespec now = dateOf(path);
    return now.tv_sec == kOld.tv_sec && now.tv_nsec == kOld.tv_nsec;
}

struct PackageDateTest : ::testing::Test {
    test::TempFolder folder;
    // Members are initialised in the order of their declaration, so `folder` must stay above
    // `package`, and `package` above `thumbnails`.
    QString package = folder.file(QStringLiteral("Trip.vantorelle"));
    QString thumbnails = package + QStringLiteral("/Thumbnails");

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(thumbnails));
        // The dates are set only after both folders exist, because creating Thumbnails changes the
        // package's own modification time.
        setDate(thumbnails, kOld);
        setDate(package, kOld);
    }
};

TEST_F(PackageDateTest, ABodyThatChangesNothingCountsNothing)
{
    const PackageDate::Kept kept = PackageDate::keep(package, { QStringLiteral("Thumbnails") }, {}, [] {});
    EXPECT_EQ(kept.putBack, 0);
    EXPECT_EQ(kept.leftChanged, 0);
    EXPECT_EQ(kept.refused, 0);
    ASSERT_TRUE(kept.before && kept.after);
    EXPECT_EQ(*kept.before, *kept.after);
    // QDateTime holds milliseconds: 987654321 ns is cut to 987 ms, which gives 1500000000987 in
    // all.
    EXPECT_EQ(kept.before->toMSecsSinceEpoch(), qint64(kOld.tv_sec) * 1000 + 987);
}

TEST_F(PackageDateTest, WrittenFoldersGetTheirTimeBackToTheNanosecond)
{
    // Watching the package alone: only its date comes back.
    PackageDate::Kept kept = PackageDate::keep(
        package, {}, {}, [&] { ASSERT_TRUE(folder.write(QStringLiteral("Trip.vantorelle/marker"), "m")); });
    EXPECT_EQ(kept.putBack, 1);
    EXPECT_TRUE(isOld(package));

    kept = PackageDate::keep(package, { QStringLiteral("Thumbnails") }, {}, [&] {
        ASSERT_TRUE(folder.write(QStringLiteral("Trip.vantorelle/Thumbnails/A.jpg"), "picture"));
        ASSERT_TRUE(folder.write(QStringLiteral("Trip.vantorelle/catalog.plist"), "plist"));
    });
    // A new entry changes only the folder that directly holds it. A.jpg touches Thumbnails and
    // catalog.plist touches the package, hence two dates put back.
    EXPECT_EQ(kept.putBack, 2);
    EXPECT_TRUE(isOld(package));
    EXPECT_TRUE(isOld(thumbnails));
    EXPECT_EQ(kept.after, kept.before);
}

TEST_F(PackageDateTest, AThrowingBodyStillHasTheDatesPutBack)
{
    // The error must reach the caller with its type intact, after the dates have been restored.
    EXPECT_THROW(PackageDate::keep(package, {}, {},
                     [&] {
                         folder.write(QStringLiteral("Trip.vantorelle/half"), "x");
                         throw std::runtime_error("disk full");
                     }),
        std::runtime_error);
    EXPECT_TRUE(isOld(package));
}

TEST_F(PackageDateTest, MissingFoldersAndNewerDatesAreLeftAlone)
{
    // A folder made by the body had no date before: nothing to put back.
    PackageDate::Kept kept = PackageDate::keep(package, { QStringLiteral("Staging") }, {}, [&] {
        ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Staging")));
        // Creating Staging has just changed the package's date. The body resets it by hand, so
        // that only the new folder could still raise a count.
        setDate(package, kOld);
    });
    EXPECT_EQ(kept.putBack, 0);
    EXPECT_EQ(kept.leftChanged, 0);

    // Another writer changes the folder after the body: its newer date stays.
    const timespec newer { 1700000000, 5 };
    // The third argument is a hook that runs after the body and before the dates are put back.
    // Here it plays the other writer, so the package counts as left changed, not as put back.
    kept = PackageDate::keep(
        package, {}, [&] { setDate(package, newer); },
        [&] { folder.write(QStringLiteral("Trip.vantorelle/marker2"), "m"); });
    EXPECT_EQ(kept.leftChanged, 1);
    EXPECT_EQ(kept.putBack, 0);
    EXPECT_EQ(dateOf(package).tv_sec, newer.tv_sec);
    EXPECT_EQ(dateOf(package).tv_nsec, newer.tv_nsec);

    EXPECT_FALSE(PackageDate::of(folder.file(QStringLiteral("nothing here"))));
}

TEST_F(PackageDateTest, ABodyWithAResultGivesItBackBesideTheRecord)
{
    const auto [value, kept] = PackageDate::keep(package, { QStringLiteral("Thumbnails") }, {}, [&] {
        // EXPECT is used because ASSERT contains a plain `return;`, which does not compile in a
        // lambda that returns a value.
        EXPECT_TRUE(folder.write(QStringLiteral("Trip.vantorelle/Thumbnails/B.jpg"), "picture"));
        return QStringLiteral("written");
    });
    EXPECT_EQ(value, QStringLiteral("written"));
    // Only the folder written into changed.
    EXPECT_EQ(kept.putBack, 1);
    EXPECT_TRUE(isOld(package));
    EXPECT_TRUE(isOld(thumbnails));
}

} // namespace
} // namespace vt
