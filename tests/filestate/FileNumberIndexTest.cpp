#include "filestate/FileNumberIndex.h"

#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

using Clock = FileNumberIndex::Clock;
using namespace std::chrono_literals;

struct stat statOf(const QString& path)
{
    struct stat info { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

quint64 inodeOf(const QString& path)
{
    return quint64(statOf(path).st_ino);
}

// A tree of real files, and an index whose walks and held-back starts wait
// until the test runs them, on a clock the test moves.
class FileNumberIndexTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    QString root;
    Clock::time_point now = Clock::time_point {} + 1h;
    std::deque<std::function<void()>> walkJobs;
    struct Timer {
        Clock::time_point due;
        std::function<void()> work;
    };
    std::deque<Timer> timers;
    std::optional<timespec> wallNow;
    // The file system on the device, as the index is told it.
    QString volume = QStringLiteral("first-card");
    std::unique_ptr<FileNumberIndex> index;

    void SetUp() override
    {
        root = QDir(folder.path()).canonicalPath();
        FileNumberIndex::Seams seams;
        seams.now = [this] { return now; };
        seams.background = [this](std::function<void()> job) { walkJobs.push_back(std::move(job)); };
        seams.after = [this](Clock::duration delay, std::function<void()> work) {
            timers.push_back({ now + delay, std::move(work) });
        };
        seams.wallNow = [this] {
            timespec real {};
            ::clock_gettime(CLOCK_REALTIME, &real);
            return wallNow.value_or(real);
        };
        seams.volumeOf = [this](quint64) { return volume; };
        index = std::make_unique<FileNumberIndex>(seams);
    }

    void TearDown() override { index.reset(); }

    QString make(const QString& name)
    {
        const QString path = root + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(path.section(u'/', 0, -2)));
        EXPECT_TRUE(folder.write(path.mid(root.size() + 1), "x"));
        return path;
    }

    QString move(const QString& from, const QString& name)
    {
        const QString to = root + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(to.section(u'/', 0, -2)));
        EXPECT_TRUE(QFile::rename(from, to));
        return to;
    }

    FileNumberIndex::Answer ask(quint64 number) { return index->path(root, number); }

    int runWalks()
    {
        int ran = 0;
        while (!walkJobs.empty()) {
            std::function<void()> job = std::move(walkJobs.front());
            walkJobs.pop_front();
            job();
            ++ran;
        }
        return ran;
    }

    // Moves the clock on and starts what was held back until then.
    void pass(Clock::duration time)
    {
        now += time;
        for (qsizetype i = 0; i < qsizetype(timers.size());) {
            if (timers[i].due <= now) {
                std::function<void()> work = std::move(timers[i].work);
                timers.erase(timers.begin() + i);
                work();
            } else {
                ++i;
            }
        }
    }

    quint64 device() { return quint64(statOf(root).st_dev); }
};

bool searching(const FileNumberIndex::Answer& answer)
{
    return answer.searching && !answer.path;
}

bool notFound(const FileNumberIndex::Answer& answer)
{
    return !answer.searching && !answer.path;
}

TEST_F(FileNumberIndexTest, AFileMovedAnywhereOnItsDriveIsFoundByItsNumber)
{
    const QString before = make(QStringLiteral("Photos/2020/a.jpg"));
    make(QStringLiteral("Elsewhere/deep/other.jpg"));
    const QString gone = make(QStringLiteral("Photos/gone.jpg"));
    const quint64 a = inodeOf(before);
    const quint64 goneNumber = inodeOf(gone);
    index->setRoots(QUuid::createUuid(), { root + QStringLiteral("/Photos") });
    // Outside every catalog folder, on the same drive.
    const QString after = move(before, QStringLiteral("Elsewhere/deep/er/a renamed.jpg"));
    ASSERT_TRUE(QFile::remove(gone));

    // Nothing is said before a walk has looked.
    EXPECT_TRUE(searching(ask(a)));
    EXPECT_TRUE(searching(ask(goneNumber)));
    EXPECT_EQ(runWalks(), 1);
    EXPECT_EQ(ask(a).path, after);
    EXPECT_TRUE(notFound(ask(goneNumber)));
    EXPECT_EQ(index->walks(), 1);
}

TEST_F(FileNumberIndexTest, ALookupHeldBackByTheWindowWaitsForTheNextWalk)
{
    const QString first = make(QStringLiteral("a/first.jpg"));
    QString b = make(QStringLiteral("a/b.jpg"));
    const QString c = make(QStringLiteral("a/c.jpg"));
    const quint64 bNumber = inodeOf(b);
    const quint64 cNumber = inodeOf(c);
    EXPECT_TRUE(searching(ask(inodeOf(first))));
    runWalks();
    EXPECT_EQ(ask(bNumber).path, b);

    // Moved and deleted a second after the walk: the index's entry is stale,
    // and the drive may not be walked again for nine seconds.
    pass(1s);
    b = move(b, QStringLiteral("z/b moved.jpg"));
    ASSERT_TRUE(QFile::remove(c));
    EXPECT_TRUE(searching(ask(bNumber)));
    EXPECT_TRUE(searching(ask(cNumber)));
    bool told = false;
    index->whenWalked([&told] { told = true; });
    pass(8s);
    EXPECT_TRUE(searching(ask(bNumber)));
    EXPECT_TRUE(walkJobs.empty());
    EXPECT_FALSE(told);

    // The window ends: the walk held back runs, and then there is an answer.
    pass(1s);
    EXPECT_EQ(runWalks(), 1);
    EXPECT_TRUE(told);
    EXPECT_EQ(ask(bNumber).path, b);
    EXPECT_TRUE(notFound(ask(cNumber)));
    // That answer stands without another walk while the window lasts.
    pass(5s);
    EXPECT_TRUE(notFound(ask(cNumber)));
    EXPECT_TRUE(walkJobs.empty() && timers.empty());
    EXPECT_EQ(index->walks(), 2);
}

// A reader's next card has the device number of the last one, and a drive
// mounted again elsewhere keeps its device number: what was learnt of the
// last file system or mount point says nothing of this one, which is walked at
// once, without waiting out the last walk's window.
TEST_F(FileNumberIndexTest, WhatAWalkLearntHoldsForOneFileSystemAtOneMountPoint)
{
    const struct {
        const char* name;
        bool anotherCard;
    } cases[] = {
        { "the next card in the reader", true },
        { "the drive mounted elsewhere", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString mount = root + QStringLiteral("/") + QLatin1String(c.name);
        const QString file = make(QLatin1String(c.name) + QStringLiteral("/DCIM/IMG_0001.JPG"));
        const quint64 number = inodeOf(file);
        volume = QStringLiteral("first-card");
        EXPECT_TRUE(searching(index->path(mount, number)));
        EXPECT_EQ(runWalks(), 1);
        EXPECT_EQ(index->path(mount, number).path, file);

        pass(1s);
        QString mountNow = mount;
        QString fileNow;
        if (c.anotherCard) {
            volume = QStringLiteral("second-card");
            fileNow = move(file, QLatin1String(c.name) + QStringLiteral("/DCIM/100/IMG_0001.JPG"));
        } else {
            mountNow = mount + QStringLiteral(" 1");
            ASSERT_TRUE(QDir().rename(mount, mountNow));
            fileNow = mountNow + QStringLiteral("/DCIM/IMG_0001.JPG");
        }
        EXPECT_TRUE(searching(index->path(mountNow, number)));
        EXPECT_EQ(runWalks(), 1);
        EXPECT_EQ(index->path(mountNow, number).path, fileNow);
    }
}

// A check pass asks for its files one after the other while the walk the
// first began may already run: held, the walk begins after the last question
// and answers them all, without a second walk a window later.
TEST_F(FileNumberIndexTest, NumbersAskedInOnePassAreAnsweredByOneWalk)
{
    const QString a = make(QStringLiteral("a/first.jpg"));
    const QString b = make(QStringLiteral("a/second.jpg"));
    const QString gone = make(QStringLiteral("a/gone.jpg"));
    const quint64 goneNumber = inodeOf(gone);
    ASSERT_TRUE(QFile::remove(gone));
    std::shared_ptr<void> held = index->holdWalks();
    EXPECT_TRUE(searching(ask(inodeOf(a))));
    now += 1ms;
    EXPECT_TRUE(searching(ask(inodeOf(b))));
    EXPECT_TRUE(searching(ask(goneNumber)));
    bool told = false;
    index->whenWalked([&told] { told = true; });
    EXPECT_TRUE(walkJobs.empty());
    EXPECT_FALSE(told);

    held.reset();
    EXPECT_EQ(runWalks(), 1);
    EXPECT_TRUE(told);
    EXPECT_EQ(ask(inodeOf(a)).path, a);
    EXPECT_EQ(ask(inodeOf(b)).path, b);
    EXPECT_TRUE(notFound(ask(goneNumber)));
    EXPECT_TRUE(walkJobs.empty() && timers.empty());
    EXPECT_EQ(index->walks(), 1);
}

// A number asked for just after a walk began waits for the next one, held
// back by the window: that walk answers it, however late its timer fires.
TEST_F(FileNumberIndexTest, ANumberAskedWhileAWalkRunsIsAnsweredByTheNext)
{
    const QString first = make(QStringLiteral("a/first.jpg"));
    const QString gone = make(QStringLiteral("a/gone.jpg"));
    const quint64 goneNumber = inodeOf(gone);
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_TRUE(searching(ask(inodeOf(first))));
    now += 1ms;
    EXPECT_TRUE(searching(ask(goneNumber)));
    EXPECT_EQ(runWalks(), 1);
    EXPECT_TRUE(searching(ask(goneNumber)));

    pass(FileNumberIndex::kWalkGap + 5ms);
    EXPECT_EQ(runWalks(), 1);
    // Asked again once the walk has news.
    now += 1ms;
    EXPECT_TRUE(notFound(ask(goneNumber)));
    EXPECT_EQ(index->walks(), 2);
}

TEST_F(FileNumberIndexTest, TheCatalogFoldersAreWalkedBeforeTheRestOfTheDrive)
{
    const quint64 inside = inodeOf(make(QStringLiteral("Photos/in.jpg")));
    const quint64 outside = inodeOf(make(QStringLiteral("Far/out.jpg")));
    const QString insideNow
        = move(root + QStringLiteral("/Photos/in.jpg"), QStringLiteral("Photos/x/in.jpg"));
    index->setRoots(QUuid::createUuid(), { root + QStringLiteral("/Photos") });
    EXPECT_TRUE(searching(ask(inside)));
    EXPECT_TRUE(searching(ask(outside)));
    // Told once the catalog folders are walked, while the drive's walk goes on.
    QList<FileNumberIndex::Answer> seen;
    index->whenWalked([&] { seen = { ask(inside), ask(outside) }; });
    runWalks();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].path, insideNow);
    EXPECT_TRUE(searching(seen[1]));
    EXPECT_EQ(ask(outside).path, root + QStringLiteral("/Far/out.jpg"));
}

TEST_F(FileNumberIndexTest, LinksAreNotFollowed)
{
    test::TempFolder elsewhere;
    const QString target = QDir(elsewhere.path()).canonicalPath();
    ASSERT_TRUE(elsewhere.write(QStringLiteral("linked.jpg"), "x"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/folder")));
    ASSERT_TRUE(elsewhere.write(QStringLiteral("folder/below.jpg"), "x"));
    make(QStringLiteral("own.jpg"));
    ASSERT_TRUE(QFile::link(target, root + QStringLiteral("/to folder")));
    ASSERT_TRUE(QFile::link(target + QStringLiteral("/linked.jpg"), root + QStringLiteral("/to file.jpg")));
    const quint64 linked = inodeOf(target + QStringLiteral("/linked.jpg"));
    const quint64 below = inodeOf(target + QStringLiteral("/folder/below.jpg"));

    EXPECT_TRUE(searching(ask(linked)));
    EXPECT_TRUE(searching(ask(below)));
    runWalks();
    EXPECT_TRUE(notFound(ask(linked)));
    EXPECT_TRUE(notFound(ask(below)));
    EXPECT_EQ(index->counts(device()).files, 1);
}

TEST_F(FileNumberIndexTest, AMountBelowTheRootIsNotEntered)
{
    const QString point = root + QStringLiteral("/card");
    ASSERT_TRUE(QDir().mkpath(point));
    if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    for (const char* name : { "card/1.jpg", "card/2.jpg", "card/sub/3.jpg", "own.jpg" })
        make(QString::fromLatin1(name));
    const quint64 onCard = inodeOf(point + QStringLiteral("/1.jpg"));

    EXPECT_TRUE(searching(ask(onCard)));
    runWalks();
    const bool notOnThisDrive = notFound(ask(onCard));
    const qsizetype files = index->counts(device()).files;
    ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    EXPECT_TRUE(notOnThisDrive);
    EXPECT_EQ(files, 1);
}

// Run as an ordinary user by FileNumberIndexAsUserTest below (root reads every folder).
TEST_F(FileNumberIndexTest, AnUnreadableFolderIsPassedOver)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const quint64 hidden = inodeOf(make(QStringLiteral("closed/hidden.jpg")));
    const QString before = make(QStringLiteral("a.jpg"));
    const quint64 a = inodeOf(before);
    for (const char* name : { "b/1.jpg", "c/2.jpg", "d/3.jpg" })
        make(QString::fromLatin1(name));
    const QString after = move(before, QStringLiteral("d/e/a.jpg"));
    const QByteArray closed = QFile::encodeName(root + QStringLiteral("/closed"));
    ASSERT_EQ(::chmod(closed.constData(), 0), 0);

    EXPECT_TRUE(searching(ask(a)));
    EXPECT_TRUE(searching(ask(hidden)));
    runWalks();
    // The walk went on past the closed folder to its end.
    EXPECT_EQ(ask(a).path, after);
    EXPECT_TRUE(notFound(ask(hidden)));
    EXPECT_EQ(index->counts(device()).files, 4);
    ::chmod(closed.constData(), 0700);
}

TEST(FileNumberIndexAsUserTest, AnUnreadableFolderIsPassedOverByAnOrdinaryUser)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    EXPECT_TRUE(user.run({ QStringLiteral("FileNumberIndexTest.AnUnreadableFolderIsPassedOver") }));
}

TEST_F(FileNumberIndexTest, ALaterWalkReadsOnlyTheFoldersThatChanged)
{
    QStringList files;
    for (int i = 0; i < 10; ++i)
        files << make(QStringLiteral("f%1/p.jpg").arg(i));
    const quint64 gone = inodeOf(make(QStringLiteral("gone.jpg")));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/gone.jpg")));
    // Each walk is started by a number no walk finds, asked for once the window is over.
    const auto walkAgain = [&] {
        pass(FileNumberIndex::kWalkGap);
        EXPECT_TRUE(searching(ask(gone)));
        EXPECT_EQ(runWalks(), 1);
        EXPECT_TRUE(notFound(ask(gone)));
        return index->lastWalkCounts(device());
    };
    const auto read = [&] { return walkAgain().read; };

    // Read a moment after their last change, folders are read again: a change
    // in the same tick of the file system's clock would not show.
    time_t firstChange = statOf(root).st_ctim.tv_sec;
    for (const QString& file : std::as_const(files))
        firstChange = std::min(firstChange, statOf(file.section(u'/', 0, -2)).st_ctim.tv_sec);
    wallNow = timespec { firstChange, 0 };
    EXPECT_EQ(read(), 11);
    EXPECT_EQ(read(), 11);
    wallNow = timespec { wallNow->tv_sec + 3600, 0 };
    EXPECT_EQ(read(), 11);
    const DriveWalk::Counts unchanged = walkAgain();
    EXPECT_EQ(unchanged.read, 0);
    EXPECT_EQ(unchanged.visited, 11);

    // A move changes the two folders, a removal one, a renamed folder its
    // parent and itself.
    const QString moved = move(files[3], QStringLiteral("f7/p3.jpg"));
    ASSERT_TRUE(QFile::remove(files[0]));
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/f5"), root + QStringLiteral("/f5 renamed")));
    const quint64 inRenamed = inodeOf(root + QStringLiteral("/f5 renamed/p.jpg"));
    pass(FileNumberIndex::kWalkGap);
    EXPECT_TRUE(searching(ask(inodeOf(moved))));
    EXPECT_TRUE(searching(ask(inRenamed)));
    runWalks();
    EXPECT_EQ(index->lastWalkCounts(device()).read, 5);
    EXPECT_EQ(ask(inodeOf(moved)).path, moved);
    EXPECT_EQ(ask(inRenamed).path, root + QStringLiteral("/f5 renamed/p.jpg"));
    EXPECT_EQ(index->counts(device()).folders, 11);
    EXPECT_EQ(index->counts(device()).files, 9);
}

TEST(FileNumberIndexScanTest, WhatScansNoteIsAnsweredWithoutAWalk)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "a"));
    const QString path = folder.file(QStringLiteral("a.jpg"));
    const struct stat info = statOf(path);
    FileNumberIndex index;
    index.note(path, quint64(info.st_dev), quint64(info.st_ino));
    EXPECT_EQ(index.path(folder.path(), quint64(info.st_ino)).path, path);
    EXPECT_EQ(index.walks(), 0);
    EXPECT_TRUE(notFound(index.path(folder.file(QStringLiteral("no such drive")), 1)));
}

TEST(FileNumberIndexScanTest, TheLatestNoteOfANumberIsAnswered)
{
    // Two names of one file: whichever was noted last is the answer, one by
    // one or many at once.
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "a"));
    const QString first = folder.file(QStringLiteral("a.jpg"));
    const QString second = folder.file(QStringLiteral("b.jpg"));
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
    const struct stat info = statOf(first);
    const auto device = quint64(info.st_dev);
    const auto inode = quint64(info.st_ino);
    FileNumberIndex index;
    index.note({ { first, device, inode } });
    index.note(second, device, inode);
    EXPECT_EQ(index.path(folder.path(), inode).path, second);
    index.note({ { second, device, inode }, { first, device, inode } });
    EXPECT_EQ(index.path(folder.path(), inode).path, first);
    index.note(second, device, inode);
    EXPECT_EQ(index.path(folder.path(), inode).path, second);
    EXPECT_EQ(index.walks(), 0);
}

} // namespace
} // namespace vt
