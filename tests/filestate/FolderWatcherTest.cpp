#include "filestate/FolderWatcher.h"
#include "filestate/BurstCounter.h"
#include "filestate/OwnFileChanges.h"

#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

using Batch = FolderWatcher::Batch;

TEST(FolderWatcherTest, IgnorablePaths)
{
    struct Case {
        const char* path;
        bool ignorable;
    };
    for (const Case& c : { Case { "/Photos/a.jpg_exiftool_tmp", true }, Case { "/Photos/.DS_Store", true },
             Case { "/Photos/.ds_store", false }, Case { "/Photos/My.vantorelle", true },
             Case { "/Photos/My.VANTORELLE", true }, Case { "/Photos/My.vantorelle/catalog.plist", true },
             Case { "/Photos/a.jpg", false }, Case { "/Photos/vantorelle/a.jpg", false } })
        EXPECT_EQ(FolderWatcher::isIgnorable(QString::fromUtf8(c.path)), c.ignorable) << c.path;
}

TEST(FolderWatcherTest, SiftingABatch)
{
    OwnFileChanges own;
    // Lost events win over any paths.
    EXPECT_EQ(FolderWatcher::sift({ QStringLiteral("/p/a.jpg") }, true, own).kind, Batch::Kind::rescan);
    EXPECT_EQ(FolderWatcher::sift(
                  { QStringLiteral("/Photos/a.jpg_exiftool_tmp"), QStringLiteral("/Photos/.DS_Store"),
                      QStringLiteral("/Photos/My.vantorelle/catalog.plist") },
                  false, own)
                  .kind,
        Batch::Kind::nothing);
    own.note({ QStringLiteral("/p/mine.jpg") });
    const Batch some
        = FolderWatcher::sift({ QStringLiteral("/p/mine.jpg"), QStringLiteral("/p/theirs.jpg") }, false, own);
    EXPECT_EQ(some.kind, Batch::Kind::paths);
    EXPECT_EQ(some.paths, (QSet<QString> { QStringLiteral("/p/theirs.jpg") }));
    // A rename stays only when both its names do, or when it leaves a name of
    // the application's own changes for one that is not: that is another program's.
    own.note({ QStringLiteral("/p/ours.jpg"), QStringLiteral("/p/ours too.jpg"),
        QStringLiteral("/p/renamed here.jpg") });
    const QList<FolderWatcher::Rename> renames { { QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg") },
        { QStringLiteral("/p/a.jpg_exiftool_tmp"), QStringLiteral("/p/c.jpg") },
        { QStringLiteral("/p/d.jpg"), QStringLiteral("/p/mine.jpg") },
        { QStringLiteral("/p/renamed here.jpg"), QStringLiteral("/p/e.jpg") },
        { QStringLiteral("/p/ours.jpg"), QStringLiteral("/p/ours too.jpg") },
        { QStringLiteral("/p/f.jpg_exiftool_tmp"), QStringLiteral("/p/ours.jpg") } };
    const Batch renamed = FolderWatcher::sift(
        { QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/a.jpg_exiftool_tmp"),
            QStringLiteral("/p/c.jpg"), QStringLiteral("/p/d.jpg"), QStringLiteral("/p/mine.jpg"),
            QStringLiteral("/p/renamed here.jpg"), QStringLiteral("/p/e.jpg"), QStringLiteral("/p/ours.jpg"),
            QStringLiteral("/p/ours too.jpg"), QStringLiteral("/p/f.jpg_exiftool_tmp") },
        false, own, renames);
    EXPECT_EQ(renamed.renames, (QList<FolderWatcher::Rename> { renames.at(0), renames.at(3) }));
    EXPECT_EQ(renamed.paths,
        (QSet<QString> { QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/c.jpg"),
            QStringLiteral("/p/d.jpg"), QStringLiteral("/p/renamed here.jpg"), QStringLiteral("/p/e.jpg") }));
    EXPECT_TRUE(FolderWatcher::sift({ QStringLiteral("/p/a.jpg") }, true, own, renames).renames.isEmpty());
    for (const auto& [count, kind] :
        { std::pair { 20000, Batch::Kind::paths }, std::pair { 20001, Batch::Kind::rescan } }) {
        QSet<QString> many;
        for (int i = 0; i < count; ++i)
            many.insert(QStringLiteral("/p/%1.jpg").arg(i));
        EXPECT_EQ(FolderWatcher::sift(many, false, own).kind, kind) << count;
    }
}

TEST(FolderWatcherTest, EventsThatLoseTrackOfChanges)
{
    struct Case {
        std::uint32_t mask;
        bool root;
        bool loses;
    };
    for (const Case& c :
        { Case { IN_IGNORED, true, true }, Case { IN_IGNORED, false, false }, Case { IN_UNMOUNT, true, true },
            Case { IN_UNMOUNT, false, true }, Case { IN_DELETE_SELF, true, true },
            Case { IN_DELETE_SELF, false, false }, Case { IN_MOVE_SELF, true, true },
            Case { IN_MOVE_SELF, false, false }, Case { IN_CREATE | IN_ISDIR, true, false },
            Case { IN_DELETE, true, false }, Case { IN_MODIFY, false, false } })
        EXPECT_EQ(FolderWatcher::losesEvents(c.mask, c.root), c.loses) << std::hex << c.mask << " " << c.root;
}

TEST(FolderWatcherTest, CandidateFoldersOfACatalog)
{
    EXPECT_EQ(FolderWatcher::candidateFolders(
                  { QStringLiteral("/Volumes/Disk/A/1.jpg"), QStringLiteral("/Volumes/Disk/A/B/2.jpg") }, {}),
        (QStringList { "/Volumes/Disk/A", "/Volumes/Disk/A/B" }));
    // Items under a root add nothing; the root itself comes last.
    EXPECT_EQ(FolderWatcher::candidateFolders(
                  { QStringLiteral("/Disk/Photos/x/1.jpg"), QStringLiteral("/Disk/Other/2.jpg"),
                      QStringLiteral("/top.jpg"), QStringLiteral("loose") },
                  { QStringLiteral("/Disk/Photos") }),
        (QStringList { "/Disk/Other", "/Disk/Photos" }));
    QStringList items;
    for (int i = 0; i < 400; ++i)
        items << QStringLiteral("/f%1/a.jpg").arg(i, 3, 10, QLatin1Char('0'));
    // A file that is a root of its own is no item outside the roots: its
    // folder is not watched for it.
    EXPECT_EQ(FolderWatcher::candidateFolders(
                  { QStringLiteral("/Loose/one.jpg"), QStringLiteral("/Other/two.jpg") },
                  { QStringLiteral("/Loose/one.jpg") }),
        (QStringList { "/Other", "/Loose/one.jpg" }));
    const QStringList many = FolderWatcher::candidateFolders(items, { QStringLiteral("/root") });
    ASSERT_EQ(many.size(), 301);
    EXPECT_EQ(many.at(299), QStringLiteral("/f299"));
    EXPECT_EQ(many.last(), QStringLiteral("/root"));
}

TEST(FolderWatcherTest, FoldersAreReducedAndNetworkDrivesLeftOut)
{
    test::TempFolder disk;
    for (const char* folder : { "A/B", "AB", "share/x" })
        ASSERT_TRUE(QDir().mkpath(disk.file(QString::fromUtf8(folder))));
    ASSERT_TRUE(disk.write(QStringLiteral("AB/file.jpg"), "x"));
    ASSERT_TRUE(disk.write(QStringLiteral("A/B/inside.jpg"), "x"));
    const QString root = QDir(disk.path()).canonicalPath();
    const MountTable table
        = MountTable::fromText(QStringLiteral("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                              "2 1 0:50 / %1/share rw - cifs //server/share rw\n")
                                   .arg(root)
                                   .toUtf8());
    // A file stays a file, but not inside a folder watched whole.
    EXPECT_EQ(FolderWatcher::folders(
                  { root + QStringLiteral("/A/B"), root + QStringLiteral("/A"),
                      root + QStringLiteral("/AB/file.jpg"), root + QStringLiteral("/A/B/inside.jpg"),
                      root + QStringLiteral("/share/x"), root + QStringLiteral("/gone") },
                  table),
        (QStringList { root + QStringLiteral("/A"), root + QStringLiteral("/AB/file.jpg") }));
}

TEST(FolderWatcherTest, WhereAPathIsAfterRenames)
{
    using Rename = FolderWatcher::Rename;
    const QString decomposed = QStringLiteral("Cafe\u0301");
    struct Case {
        QString path;
        QList<Rename> renames;
        std::optional<QString> now;
    };
    for (const Case& c :
        {
            Case { "/p/a.jpg", { { "/p/a.jpg", "/p/c.jpg" } }, "/p/c.jpg" },
            Case { "/p/trip/x/a.jpg", { { "/p/trip", "/p/journey" } }, "/p/journey/x/a.jpg" },
            Case { "/p/trip2/a.jpg", { { "/p/trip", "/p/journey" } }, std::nullopt },
            Case { "/p/b.jpg", { { "/p/a.jpg", "/p/c.jpg" } }, std::nullopt },
            // In the order they happened: a name taken twice, a file renamed
            // in a folder renamed just before, a file moved out and back.
            Case { "/p/a.jpg", { { "/p/a.jpg", "/p/b.jpg" }, { "/p/b.jpg", "/p/c.jpg" } }, "/p/c.jpg" },
            Case { "/p/trip/a.jpg", { { "/p/trip", "/p/j" }, { "/p/j/a.jpg", "/p/j/c.jpg" } }, "/p/j/c.jpg" },
            Case { "/p/a.jpg", { { "/p/a.jpg", "/q/a.jpg" }, { "/q/a.jpg", "/p/a.jpg" } }, std::nullopt },
            // Names compare composed; what lies below keeps its own text.
            Case { "/p/" + decomposed + "/a.jpg", { { "/p/Caf\u00e9", "/p/Bar" } }, "/p/Bar/a.jpg" },
            Case {
                "/p/trip/" + decomposed + ".jpg", { { "/p/trip", "/p/j" } }, "/p/j/" + decomposed + ".jpg" },
        })
        EXPECT_EQ(FolderWatcher::renamedPath(c.path, c.renames), c.now) << c.path.toStdString();
}

TEST(BurstCounterTest, MoreThanFiveHundredWithinThreeSeconds)
{
    BurstCounter within;
    EXPECT_FALSE(within.add(300, 10));
    EXPECT_TRUE(within.add(201, 11));
    BurstCounter later;
    EXPECT_FALSE(later.add(300, 10));
    EXPECT_FALSE(later.add(201, 13));
    BurstCounter exactly;
    EXPECT_FALSE(exactly.add(500, 10));
}

// What a watcher hands over, gathered on the main thread.
struct Deliveries {
    QList<std::optional<QSet<QString>>> batches;
    QList<FolderWatcher::Rename> renames;
    FolderWatcher::Handler handler()
    {
        return [this](const std::optional<QSet<QString>>& paths, const QList<FolderWatcher::Rename>& seen) {
            batches << paths;
            renames << seen;
        };
    }
    QSet<QString> paths() const
    {
        QSet<QString> all;
        for (const auto& batch : batches)
            if (batch)
                all.unite(*batch);
        return all;
    }
};

bool anyRescan(const Deliveries& got)
{
    return std::any_of(got.batches.cbegin(), got.batches.cend(), [](const auto& batch) { return !batch; });
}

// Changes made by another program arrive once the latency has passed, with the
// application's own changes and new folders' files taken care of.
TEST(FolderWatcherTest, ChangedPathsArriveAfterTheLatencyWithoutOwnChanges)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    OwnFileChanges own;
    Deliveries got;
    FolderWatcher::Seams seams;
    seams.own = &own;
    auto watcher = FolderWatcher::make({ root }, 1.5, got.handler(), seams);
    ASSERT_TRUE(watcher);
    own.note({ root + QStringLiteral("/mine.jpg") });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(folder.write(QStringLiteral("mine.jpg"), "x"));
    ASSERT_TRUE(folder.write(QStringLiteral("theirs.jpg"), "x"));
    ASSERT_TRUE(test::waitUntil([&] { return !got.batches.isEmpty(); }));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 1.4);
    ASSERT_TRUE(got.batches.first().has_value());
    EXPECT_EQ(*got.batches.first(), (QSet<QString> { root + QStringLiteral("/theirs.jpg") }));

    // A folder made later is watched too, and a file put in it at once is not missed.
    got.batches.clear();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/new/deeper")));
    ASSERT_TRUE(folder.write(QStringLiteral("new/deeper/a.jpg"), "x"));
    ASSERT_TRUE(
        test::waitUntil([&] { return got.paths().contains(root + QStringLiteral("/new/deeper/a.jpg")); }));
    got.batches.clear();
    ASSERT_TRUE(folder.write(QStringLiteral("new/deeper/b.jpg"), "x"));
    ASSERT_TRUE(
        test::waitUntil([&] { return got.paths().contains(root + QStringLiteral("/new/deeper/b.jpg")); }));
}

// A rename or move whose two names were both seen comes with both; a move
// into or out of the watched folders is only a changed path.
TEST(FolderWatcherTest, RenamesWithinTheWatchedFoldersComeWithBothNames)
{
    test::TempFolder folder;
    const QString base = QDir(folder.path()).canonicalPath();
    const QString root = base + QStringLiteral("/photos");
    const QString outside = base + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/trip")));
    ASSERT_TRUE(QDir().mkpath(outside));
    for (const char* name : { "photos/trip/a.jpg", "photos/trip/b.jpg", "photos/top.jpg", "outside/in.jpg" })
        ASSERT_TRUE(folder.write(QString::fromUtf8(name), "x"));
    OwnFileChanges own;
    FolderWatcher::Seams seams;
    seams.own = &own;
    Deliveries got;
    auto watcher = FolderWatcher::make({ root }, 0.2, got.handler(), seams);
    ASSERT_TRUE(watcher);

    ASSERT_TRUE(QFile::rename(root + QStringLiteral("/trip/a.jpg"), root + QStringLiteral("/trip/c.jpg")));
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("trip"), QStringLiteral("journey")));
    ASSERT_TRUE(QFile::rename(root + QStringLiteral("/top.jpg"), outside + QStringLiteral("/top.jpg")));
    ASSERT_TRUE(QFile::rename(outside + QStringLiteral("/in.jpg"), root + QStringLiteral("/in.jpg")));
    // Events come in order: once the last move is told, the others are too.
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(root + QStringLiteral("/in.jpg")); }));
    EXPECT_EQ(got.renames,
        (QList<FolderWatcher::Rename> {
            { root + QStringLiteral("/trip/a.jpg"), root + QStringLiteral("/trip/c.jpg") },
            { root + QStringLiteral("/trip"), root + QStringLiteral("/journey") } }));
    EXPECT_TRUE(got.paths().contains(root + QStringLiteral("/top.jpg")));
    EXPECT_TRUE(got.paths().contains(root + QStringLiteral("/journey/b.jpg")));
}

// A file watched on its own tells of itself, under each name it is given,
// and of nothing else in its folder; its folder going away loses track of it.
TEST(FolderWatcherTest, AFileWatchedOnItsOwnTellsOnlyOfItself)
{
    test::TempFolder folder;
    const QString base = QDir(folder.path()).canonicalPath();
    const QString loose = base + QStringLiteral("/loose");
    ASSERT_TRUE(QDir().mkpath(loose + QStringLiteral("/sub")));
    for (const char* name : { "loose/single.jpg", "loose/other.jpg" })
        ASSERT_TRUE(folder.write(QString::fromUtf8(name), "x"));
    OwnFileChanges own;
    FolderWatcher::Seams seams;
    seams.own = &own;
    Deliveries got;
    const QString single = loose + QStringLiteral("/single.jpg");
    auto watcher = FolderWatcher::make({ single }, 0.2, got.handler(), seams);
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher->watchedPaths(), QStringList { single });

    ASSERT_TRUE(folder.write(QStringLiteral("loose/other.jpg"), "changed"));
    ASSERT_TRUE(QFile::rename(loose + QStringLiteral("/other.jpg"), loose + QStringLiteral("/other2.jpg")));
    ASSERT_TRUE(folder.write(QStringLiteral("loose/new.jpg"), "x"));
    ASSERT_TRUE(folder.write(QStringLiteral("loose/sub/deep.jpg"), "x"));
    ASSERT_TRUE(QDir().mkpath(loose + QStringLiteral("/made/deeper")));
    ASSERT_TRUE(folder.write(QStringLiteral("loose/made/deeper/a.jpg"), "x"));
    const QString renamed = loose + QStringLiteral("/renamed.jpg");
    ASSERT_TRUE(QFile::rename(single, renamed));
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(renamed); }));
    EXPECT_EQ(got.paths(), (QSet<QString> { single, renamed }));
    EXPECT_EQ(got.renames, (QList<FolderWatcher::Rename> { { single, renamed } }));

    // Followed under its new name.
    const QString again = loose + QStringLiteral("/again.jpg");
    ASSERT_TRUE(QFile::rename(renamed, again));
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(again); }));
    EXPECT_EQ(got.renames.last(), (FolderWatcher::Rename { renamed, again }));
    EXPECT_FALSE(anyRescan(got));

    ASSERT_TRUE(QDir(base).rename(QStringLiteral("loose"), QStringLiteral("moved")));
    ASSERT_TRUE(test::waitUntil([&] { return anyRescan(got); }));
}

// A file not there when the watch is made (in the Trash, say) is awaited
// under its name in its folder: it tells of itself coming back, and of
// nothing else in that folder.
TEST(FolderWatcherTest, AFileNotThereIsAwaitedUnderItsName)
{
    test::TempFolder folder;
    const QString base = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(
        QDir().mkpath(base + QStringLiteral("/elsewhere")) && QDir().mkpath(base + QStringLiteral("/loose")));
    ASSERT_TRUE(folder.write(QStringLiteral("elsewhere/lake.jpg"), "x"));
    ASSERT_TRUE(folder.write(QStringLiteral("loose/mist.jpg"), "x"));
    OwnFileChanges own;
    FolderWatcher::Seams seams;
    seams.own = &own;
    Deliveries got;
    const QString lake = base + QStringLiteral("/loose/lake.jpg");
    auto watcher = FolderWatcher::make({ lake }, 0.2, got.handler(), seams);
    ASSERT_TRUE(watcher);

    ASSERT_TRUE(folder.write(QStringLiteral("loose/mist.jpg"), "changed"));
    ASSERT_TRUE(QFile::rename(base + QStringLiteral("/elsewhere/lake.jpg"), lake));
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(lake); }));
    EXPECT_EQ(got.paths(), QSet<QString> { lake });
    EXPECT_FALSE(anyRescan(got));

    // No folder to wait in: nothing is watched.
    EXPECT_FALSE(FolderWatcher::make({ base + QStringLiteral("/gone/lake.jpg") }, 0.2, got.handler(), seams));
}

// Other folders are taken on the same queue: a change made just before is
// still told, a folder kept keeps its watch, and a folder let go tells nothing.
TEST(FolderWatcherTest, OtherFoldersAreTakenOnTheSameQueue)
{
    test::TempFolder folder;
    const QString base = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/a")) && QDir().mkpath(base + QStringLiteral("/b")));
    for (const char* name : { "a/x.jpg", "a/other.jpg", "b/y.jpg" })
        ASSERT_TRUE(folder.write(QString::fromUtf8(name), "x"));
    const QString a = base + QStringLiteral("/a");
    const QString b = base + QStringLiteral("/b");
    const QString x = a + QStringLiteral("/x.jpg");
    const QString other = a + QStringLiteral("/other.jpg");
    const QString y = b + QStringLiteral("/y.jpg");
    OwnFileChanges own;
    FolderWatcher::Seams seams;
    seams.own = &own;
    Deliveries got;
    auto watcher = FolderWatcher::make({ x }, 0.2, got.handler(), seams);
    ASSERT_TRUE(watcher);
    int done = 0;
    const auto retarget = [&](const QStringList& folders) {
        const int before = done;
        const QStringList previous = watcher->watchedPaths();
        watcher->watch(folders, [&done] { ++done; });
        EXPECT_EQ(watcher->watchedPaths(), previous) << "set only once the watches are";
        return test::waitUntil([&] { return done == before + 1; }) && watcher->watchedPaths() == folders;
    };

    // A change of the watched file made just before is told after the switch.
    ASSERT_TRUE(folder.write(QStringLiteral("a/x.jpg"), "changed"));
    ASSERT_TRUE(retarget({ a, b }));
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(x); }));
    // The file's folder is watched whole now, and the new folder too.
    ASSERT_TRUE(folder.write(QStringLiteral("a/other.jpg"), "changed"));
    ASSERT_TRUE(folder.write(QStringLiteral("b/y.jpg"), "changed"));
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(other) && got.paths().contains(y); }));

    // Back to the one file and a folder dropped: neither tells of itself.
    ASSERT_TRUE(retarget({ x }));
    got.batches.clear();
    ASSERT_TRUE(folder.write(QStringLiteral("b/y.jpg"), "again"));
    ASSERT_TRUE(folder.write(QStringLiteral("a/other.jpg"), "again"));
    ASSERT_TRUE(folder.write(QStringLiteral("a/x.jpg"), "again"));
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(x); }));
    EXPECT_EQ(got.paths(), QSet<QString> { x });
    EXPECT_FALSE(anyRescan(got));

    // Nothing comes after stop, not even the answer to a switch asked for.
    watcher->watch({ a }, [&done] { ++done; });
    const int before = done;
    watcher->stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, before);
    EXPECT_TRUE(watcher->watchedPaths().isEmpty());
}

// More events than the kernel queues while the reader is held: the owner is
// told to look at everything.
TEST(FolderWatcherTest, AnOverflowBecomesALookAtEverything)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    ASSERT_GT(limit, 0);
    if (limit > 200000)
        GTEST_SKIP() << "the kernel queues too many events to fill here";

    std::mutex lock;
    std::condition_variable opened;
    bool held = true;
    std::atomic<bool> reading { false };
    FolderWatcher::Seams seams;
    seams.beforeRead = [&] {
        reading = true;
        std::unique_lock guard(lock);
        opened.wait(guard, [&] { return !held; });
    };
    Deliveries got;
    auto watcher = FolderWatcher::make({ root }, 0.1, got.handler(), seams);
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(folder.write(QStringLiteral("first.jpg"), "x"));
    ASSERT_TRUE(test::waitUntil([&] { return reading.load(); }));
    // Each new file gives a creation, a write and a close.
    for (int i = 0; i < limit / 2 + 10; ++i)
        ASSERT_TRUE(folder.write(QStringLiteral("f%1.jpg").arg(i), "x"));
    {
        std::lock_guard guard(lock);
        held = false;
    }
    opened.notify_all();
    ASSERT_TRUE(test::waitUntil([&] {
        return std::any_of(
            got.batches.cbegin(), got.batches.cend(), [](const auto& batch) { return !batch; });
    }));
}

// Run as an ordinary user by FolderWatcherAsUserTest below (root may watch any folder).
TEST(FolderWatcherTest, AFolderTheUserMayNotWatchMakesALookAtEverything)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may watch any folder";
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/closed")));
    const QByteArray closed = QFile::encodeName(root + QStringLiteral("/closed"));
    ASSERT_EQ(::chmod(closed.constData(), 0), 0);
    Deliveries got;
    auto watcher = FolderWatcher::make({ root }, 0.1, got.handler());
    ASSERT_TRUE(watcher);
    // Changes below the closed folder would be missed: what comes first says
    // to look at everything, not only at the file written.
    ASSERT_TRUE(folder.write(QStringLiteral("theirs.jpg"), "x"));
    ASSERT_TRUE(test::waitUntil([&] { return !got.batches.isEmpty(); }));
    EXPECT_FALSE(got.batches.first().has_value());
    watcher->stop();
    ::chmod(closed.constData(), 0700);
}

TEST(FolderWatcherAsUserTest, AFolderAnOrdinaryUserMayNotWatchMakesALookAtEverything)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    EXPECT_TRUE(
        user.run({ QStringLiteral("FolderWatcherTest.AFolderTheUserMayNotWatchMakesALookAtEverything") }));
}

// A batch already on its way to the main thread is dropped by stop().
TEST(FolderWatcherTest, NothingIsHandedOverAfterStop)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    std::atomic<int> asked { 0 };
    OwnFileChanges own([&] {
        ++asked;
        return 0.0;
    });
    Deliveries got;
    FolderWatcher::Seams seams;
    seams.own = &own;
    auto watcher = FolderWatcher::make({ root }, 0, got.handler(), seams);
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(folder.write(QStringLiteral("a.jpg"), "x"));
    // The batch is sifted on the reading thread, then posted; the main thread
    // takes no events meanwhile.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (asked == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(asked.load(), 0);
    watcher->stop();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(got.batches.isEmpty());
}

// A folder below a root removed is a change of its parent; a root removed
// leaves nothing watching what happens there.
TEST(FolderWatcherTest, ARemovedRootBecomesALookAtEverything)
{
    test::TempFolder folder;
    const QString base = QDir(folder.path()).canonicalPath();
    const QString kept = base + QStringLiteral("/kept");
    const QString gone = base + QStringLiteral("/gone");
    ASSERT_TRUE(QDir().mkpath(kept + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(gone));
    Deliveries got;
    FolderWatcher::Seams seams;
    OwnFileChanges own;
    seams.own = &own;
    auto watcher = FolderWatcher::make({ kept, gone }, 0, got.handler(), seams);
    ASSERT_TRUE(watcher);

    ASSERT_TRUE(QDir(kept + QStringLiteral("/sub")).removeRecursively());
    // Events come in order: once the later file is told, the folder's are too.
    ASSERT_TRUE(folder.write(QStringLiteral("kept/after.jpg"), "x"));
    ASSERT_TRUE(test::waitUntil([&] { return got.paths().contains(kept + QStringLiteral("/after.jpg")); }));
    EXPECT_TRUE(got.paths().contains(kept + QStringLiteral("/sub")));
    EXPECT_FALSE(anyRescan(got));

    ASSERT_TRUE(QDir(gone).removeRecursively());
    ASSERT_TRUE(test::waitUntil([&] { return anyRescan(got); }));
}

// An unmounted drive takes its watches along without telling what changed.
TEST(FolderWatcherTest, AnUnmountedRootBecomesALookAtEverything)
{
    test::TempFolder folder;
    const QString base = QDir(folder.path()).canonicalPath();
    const QString point = base + QStringLiteral("/card");
    const QString other = base + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(point));
    ASSERT_TRUE(QDir().mkpath(other));
    if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    struct Unmount {
        QByteArray point;
        bool done = false;
        bool now()
        {
            done = done || ::umount2(point.constData(), 0) == 0
                || ::umount2(point.constData(), MNT_DETACH) == 0;
            return done;
        }
        ~Unmount() { now(); }
    } unmount { QFile::encodeName(point) };
    Deliveries got;
    FolderWatcher::Seams seams;
    OwnFileChanges own;
    seams.own = &own;
    auto watcher = FolderWatcher::make({ point, other }, 0, got.handler(), seams);
    ASSERT_TRUE(watcher);

    ASSERT_TRUE(unmount.now()) << std::strerror(errno);
    ASSERT_TRUE(test::waitUntil([&] { return anyRescan(got); }));
}

TEST(FolderWatcherTest, NoFoldersNoWatcher)
{
    EXPECT_FALSE(FolderWatcher::make({}, 1.5, [](const auto&, const auto&) {}));
    EXPECT_FALSE(
        FolderWatcher::make({ QStringLiteral("/no/such/folder") }, 1.5, [](const auto&, const auto&) {}));
}

} // namespace
} // namespace vt
