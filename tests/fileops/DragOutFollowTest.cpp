/*
 * Checks how dragged-out files are traced to the place they landed, first through plain rules on
 * names, sizes, dates, mounts and the candidate list, then with real files. The event tests start
 * a follower on a temporary folder, wait until it is watching, and then create or move files,
 * polling its candidates because events arrive on another thread. The size and date handed over
 * through setFacts are what copies on disk are measured against. The last tests use a share that
 * can be made to hang, to show that neither starting nor stopping the follower depends on its
 * answer.
 */
#include "fileops/DragOutFollow.h"

#include "platform/MountTable.h"
#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace vt::test;

using State = DragOutFollow::CopyState;

// True when the file opened and took all the bytes. Opening for writing truncates, so a second
// call on the same path replaces the content instead of adding to it.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void setTime(const QString& path, double seconds)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(seconds);
    times[0].tv_nsec = times[1].tv_nsec = long((seconds - double(time_t(seconds))) * 1e9);
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

TEST(DragOutFollowTest, NamesOfTheFileAndOfNumberedCopies)
{
    const QString original = QStringLiteral("IMG_0042.jpg");
    struct Case {
        const char* name;
        bool matches;
    };
    // A match is the original's stem, then nothing or one space and a number, then the same
    // extension in the same case. A space without digits, a doubled space or digits joined to the
    // stem make it another name.
    const Case cases[] = {
        { "IMG_0042.jpg", true },
        { "IMG_0042 2.jpg", true },
        { "IMG_0042 17.jpg", true },
        { "IMG_0042 .jpg", false },
        { "IMG_0042 copy.jpg", false },
        { "IMG_0042 2.JPG", false },
        { "IMG_00422.jpg", false },
        { "IMG_0042  2.jpg", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragOutFollow::nameMatches(QString::fromUtf8(c.name), original), c.matches) << c.name;
    // Composed and decomposed forms of one name are the same name.
    EXPECT_TRUE(
        DragOutFollow::nameMatches(QStringLiteral("Cafe\u0301 2.jpg"), QStringLiteral("Caf\u00e9.jpg")));
}

TEST(DragOutFollowTest, SameFileBySizeAndTime)
{
    TempFolder folder;
    const QString path = folder.file("a.jpg");
    ASSERT_TRUE(write(path, "12345"));
    setTime(path, 1'700'000'000.0);
    // The size must be equal, while the time may differ by less than two seconds: 1.9 s passes and
    // exactly 2.0 s does not.
    EXPECT_TRUE(DragOutFollow::sameFile(path, 5, 1'700'000'001.9));
    EXPECT_FALSE(DragOutFollow::sameFile(path, 5, 1'700'000'002.0));
    EXPECT_FALSE(DragOutFollow::sameFile(path, 6, 1'700'000'000.0));
    // The link leads to a file with the right size and time, so a check that followed it would say
    // yes. Links have to be refused for themselves.
    const QString link = folder.file("link.jpg");
    ASSERT_EQ(::symlink("a.jpg", QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(DragOutFollow::sameFile(link, 5, 1'700'000'000.0));
}

TEST(DragOutFollowTest, LikelyDestinationsAreHomeDesktopAndOtherDrives)
{
    TempFolder home;
    QDir().mkpath(home.file("Desktop"));
    // Of these five mounts just the exfat drive and the NFS share count as places to drop a file.
    // The root, /dev and /proc must not appear, and home and Desktop come from the arguments, not
    // from the table.
    const MountTable table = MountTable::fromText("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                                  "2 1 0:5 / /dev rw - devtmpfs udev rw\n"
                                                  "3 1 8:17 / /media/me/Photos rw - exfat /dev/sdb1 rw\n"
                                                  "4 1 0:50 / /srv/nas rw - nfs4 server:/p rw\n"
                                                  "5 1 0:30 / /proc rw - proc proc rw\n");
    QStringList expected { home.path(), home.file("Desktop"), QStringLiteral("/media/me/Photos"),
        QStringLiteral("/srv/nas") };
    // The lists are compared in order, and where the temporary home sorts against /media and /srv
    // depends on its path.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DragOutFollow::likelyDestinations(table, home.path(), home.file("Desktop")), expected);
}

TEST(DragOutFollowTest, CandidatesKeepTheLatestTwentyAndNeverTheOriginal)
{
    const QUuid id = QUuid::createUuid();
    // With no folders to watch nothing is followed, yet consider() still fills the candidates, so
    // the list can be tested without events.
    DragOutFollow follow({ { id, QStringLiteral("/p/a.jpg"), std::nullopt, std::nullopt } }, QStringList {});
    EXPECT_FALSE(follow.following());
    follow.consider(QStringLiteral("/p/a.jpg"));
    follow.consider(QStringLiteral("/q/other.jpg"));
    EXPECT_TRUE(follow.candidates(id).isEmpty());
    for (int i = 0; i < 25; ++i)
        follow.consider(QStringLiteral("/d%1/a.jpg").arg(i));
    // After 25 paths the list holds /d5 to /d24. Seeing /d10 again moves it to the end without a
    // second entry, so the size stays 20 and /d5 is not pushed out.
    follow.consider(QStringLiteral("/d10/a.jpg"));
    const QStringList kept = follow.candidates(id);
    ASSERT_EQ(kept.size(), 20);
    EXPECT_EQ(kept.first(), QStringLiteral("/d5/a.jpg"));
    EXPECT_FALSE(kept.contains(QStringLiteral("/d4/a.jpg")));
    EXPECT_EQ(kept.last(), QStringLiteral("/d10/a.jpg"));
}

// Real events: a folder tree under a temporary root, watched by inotify.
class DragOutFollowEventsTest : public ::testing::Test {
protected:
    TempFolder root;
    QString original;
    QUuid id = QUuid::createUuid();
    const double modified = 1'700'000'000.25;
    std::unique_ptr<DragOutFollow> follow;

    // The folders exist before the follower starts, and the wait comes before a test touches the
    // disk, so that no event is missed. The source folder is not among the watched ones.
    void SetUp() override
    {
        QDir().mkpath(root.file("src"));
        QDir().mkpath(root.file("dest/deeper"));
        original = root.file("src/IMG_0042.jpg");
        ASSERT_TRUE(write(original, QByteArray(4096, 'x')));
        setTime(original, modified);
        follow = std::make_unique<DragOutFollow>(
            QList<DragOutFollow::Target> { { id, original, std::nullopt, std::nullopt } },
            QStringList { root.file("dest") });
        follow->waitUntilWatching();
        ASSERT_TRUE(follow->following());
        follow->setFacts(id, 4096, QDateTime::fromMSecsSinceEpoch(qint64(modified * 1000), Qt::UTC));
    }
    // Polls, since the event is handled on the follower's own thread some time after the file was
    // written.
    bool candidateAppears(const QString& path)
    {
        return waitUntil([&] { return follow->candidates(id).contains(path); });
    }
};

TEST_F(DragOutFollowEventsTest, AFileMovedIntoAWatchedFolderIsFoundOnceTheOriginalIsGone)
{
    const QString moved = root.file("dest/deeper/IMG_0042.jpg");
    // A move within the drive: the rename keeps size and time.
    ASSERT_TRUE(QFile::copy(original, moved));
    // The copy stands in for the renamed file, so it needs the original's date as well as its size
    // to be taken for it. Copying instead of renaming lets the test look while both files exist.
    setTime(moved, modified);
    ASSERT_TRUE(candidateAppears(moved));
    EXPECT_EQ(follow->destination(id), std::nullopt); // the original is still there
    ASSERT_TRUE(QFile::remove(original));
    EXPECT_EQ(follow->destination(id), moved);
}

TEST_F(DragOutFollowEventsTest, AGrowingCopyIsCopyingUntilComplete)
{
    EXPECT_EQ(follow->copyState(id), State::none);
    const QString copy = root.file("dest/IMG_0042 2.jpg");
    // 1000 of the expected 4096 bytes: the name makes it a candidate, the size says it is
    // unfinished.
    ASSERT_TRUE(write(copy, QByteArray(1000, 'x')));
    ASSERT_TRUE(candidateAppears(copy));
    EXPECT_EQ(follow->copyState(id), State::copying);
    ASSERT_TRUE(write(copy, QByteArray(4096, 'x')));
    // A date 1.5 s off is still within the two seconds allowed. The path is already a candidate,
    // so the new state is expected without waiting for another event.
    setTime(copy, modified + 1.5);
    EXPECT_EQ(follow->copyState(id), State::complete);
    // A folder made after the start is watched too, also when the file lands
    // in it before its watch is in place.
    QDir().mkpath(root.file("dest/new"));
    const QString later = root.file("dest/new/IMG_0042.jpg");
    // One byte is enough here, because candidates are gathered by name and the size matters later,
    // in copyState.
    ASSERT_TRUE(write(later, "y"));
    ASSERT_TRUE(candidateAppears(later));
    follow->stop();
    // Stopping twice must be harmless.
    follow->stop();
    EXPECT_FALSE(follow->following());
}

// A folder moved in whole brings its files without an event of their own:
// they are found by reading it, to the watched depth and no deeper.
TEST_F(DragOutFollowEventsTest, AFolderMovedInWithTheFileInsideIsRead)
{
    // Seen from dest, Trip is one level down, May two and Deep three. Files in Trip and May are to
    // be found, the one in Deep is not.
    ASSERT_TRUE(QDir().mkpath(root.file("elsewhere/Trip/May/Deep")));
    ASSERT_TRUE(write(root.file("elsewhere/Trip/IMG_0042.jpg"), QByteArray(4096, 'x')));
    ASSERT_TRUE(write(root.file("elsewhere/Trip/May/IMG_0042 2.jpg"), QByteArray(4096, 'x')));
    ASSERT_TRUE(write(root.file("elsewhere/Trip/May/Deep/IMG_0042 3.jpg"), QByteArray(4096, 'x')));
    ASSERT_TRUE(write(root.file("elsewhere/Trip/other.jpg"), QByteArray(4096, 'x')));
    ASSERT_TRUE(QDir().rename(root.file("elsewhere/Trip"), root.file("dest/Trip")));
    ASSERT_TRUE(candidateAppears(root.file("dest/Trip/May/IMG_0042 2.jpg")));
    ASSERT_TRUE(candidateAppears(root.file("dest/Trip/IMG_0042.jpg")));
    // A later file in the deepest watched folder still comes by its event.
    ASSERT_TRUE(write(root.file("dest/Trip/May/IMG_0042 4.jpg"), "z"));
    ASSERT_TRUE(candidateAppears(root.file("dest/Trip/May/IMG_0042 4.jpg")));
    // Absence cannot be waited for, so it is checked after a file made later has already shown up.
    const QStringList found = follow->candidates(id);
    EXPECT_FALSE(found.contains(root.file("dest/Trip/May/Deep/IMG_0042 3.jpg")));
    EXPECT_FALSE(found.contains(root.file("dest/Trip/other.jpg")));
}

// A share among the watched places that stopped answering is left out: the
// follower watches the others and sees a file arrive there.
TEST(DragOutFollowTest, AShareThatDoesNotAnswerIsLeftOutOfTheWatch)
{
    HungShare share;
    if (!share.skipReason().isEmpty())
        GTEST_SKIP() << share.skipReason().toStdString();
    TempFolder root;
    ASSERT_TRUE(QDir().mkpath(root.file("home")));
    const QUuid id = QUuid::createUuid();
    share.hang();
    std::unique_ptr<DragOutFollow> follow;
    std::atomic<bool> watching = false;
    // Starting runs on its own thread, because a follower that touched the hung share would block
    // and take the test with it.
    std::thread start([&] {
        follow = std::make_unique<DragOutFollow>(
            QList<DragOutFollow::Target> { { id, root.file("src/a.jpg"), std::nullopt, std::nullopt } },
            QStringList { root.file("home"), share.mountPoint() });
        follow->waitUntilWatching();
        watching = true;
    });
    const bool started = waitUntil([&] { return watching.load(); }, std::chrono::seconds(30));
    // Must be read before the share answers: a held call together with a start that did not finish
    // means the follower walked into the share.
    const bool walkedTheShare = share.heldACall() && !started;
    // Frees a blocked start, without which the join below would not return.
    if (!started)
        share.answer();
    start.join();
    EXPECT_TRUE(started);
    EXPECT_FALSE(walkedTheShare);
    ASSERT_TRUE(write(root.file("home/a.jpg"), "x"));
    EXPECT_TRUE(waitUntil([&] { return follow->candidates(id).contains(root.file("home/a.jpg")); }));
    share.answer();
    follow->stop();
}

// A share that answered when asked and stopped answering while its folders
// are listed holds the event thread in the kernel: stopping the follower, or
// destroying it, on the window's thread returns at once all the same, and the
// thread ends once the share answers again.
TEST(DragOutFollowTest, StoppingNeverWaitsForAShareThatStoppedAnsweringMidWalk)
{
    HungShare share;
    if (!share.skipReason().isEmpty())
        GTEST_SKIP() << share.skipReason().toStdString();
    ASSERT_TRUE(QDir().mkpath(share.backing() + QStringLiteral("/DCIM")));
    const QList<DragOutFollow::Target> targets { { QUuid::createUuid(), QStringLiteral("/nowhere/a.jpg"),
        std::nullopt, std::nullopt } };
    // Whether the step returned while the share held the walk; the share
    // answers again either way, so that a step that waits ends too.
    const auto returnsWhileHeld = [&share](const std::function<void()>& step) {
        // Shared between the two threads: set once the step has returned, and polled by the test.
        std::atomic<bool> done = false;
        std::thread window([&] {
            step();
            done = true;
        });
        // The result is taken before the share answers. Taken after, a step that had waited for
        // the share would pass too.
        const bool returned = waitUntil([&] { return done.load(); });
        share.answer();
        window.join();
        return returned;
    };
    for (const bool destroyed : { false, true }) {
        SCOPED_TRACE(destroyed ? "destroyed" : "stopped");
        // Holds just the listing of folders, so the share still answers other calls and the walk
        // gets as far as reading it.
        share.hang({ QStringLiteral("readdir") });
        auto follow = std::make_unique<DragOutFollow>(targets, QStringList { share.mountPoint() });
        ASSERT_TRUE(waitUntil([&] { return share.heldACall(); })) << "the walk never listed the share";
        // Shows that the thread is really stuck in the walk, otherwise a quick return below would
        // prove nothing.
        ASSERT_TRUE(follow->threadRunning());
        if (destroyed) {
            EXPECT_TRUE(returnsWhileHeld([&] { follow.reset(); }));
            continue;
        }
        EXPECT_TRUE(returnsWhileHeld([&] { follow->stop(); }));
        EXPECT_FALSE(follow->following());
        // The thread may outlive stop(), so its end is awaited, while following() is false at
        // once.
        EXPECT_TRUE(waitUntil([&] { return !follow->threadRunning(); }));
    }
}

TEST(DragOutFollowTest, NothingToFollowStartsNoWatching)
{
    DragOutFollow none({}, QStringList { QStringLiteral("/") });
    // Has to return even though there is no target and so no watch to wait for.
    none.waitUntilWatching();
    EXPECT_FALSE(none.following());
}

} // namespace
} // namespace vt
