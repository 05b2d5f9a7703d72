#include "catalog/FolderWatching.h"

#include "library/ImageLibrary.h"
#include "platform/WorkPool.h"
#include "support/RecordingChecks.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

namespace vt {
namespace {

using Mode = NetworkCheckRule::Mode;

ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg"));
}

struct Watched {
    ImageLibrary library;
    test::RecordingChecks checks;
    Watched() { library.setFileChecks(&checks); }
    ~Watched() { library.setFileChecks(nullptr); }
};

// A catalog's watching follows the library's folders and turns changed files
// into a check of their items.
TEST(FolderWatchingTest, AChangedFileAsksForACheckOfItsItem)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/trip")));
    ASSERT_TRUE(folder.write(QStringLiteral("trip/a.jpg"), "a"));
    ASSERT_TRUE(folder.write(QStringLiteral("trip/b.jpg"), "b"));
    Watched w;
    w.library.assets.set(
        { itemAt(root + QStringLiteral("/trip/a.jpg")), itemAt(root + QStringLiteral("/trip/b.jpg")) });
    const QUuid a = w.library.assets->first().id();
    FolderWatching::Seams seams;
    seams.latency = 0.2;
    FolderWatching watching(w.library, seams);

    w.library.setAccessRoots({ AccessRoot { {}, root } });
    ASSERT_TRUE(test::waitUntil([&] { return watching.watched() == QStringList { root }; }));
    ASSERT_TRUE(folder.write(QStringLiteral("trip/a.jpg"), "changed"));
    ASSERT_TRUE(test::waitUntil([&] { return !w.checks.calls.isEmpty(); }));
    EXPECT_EQ(w.checks.calls.first().only, (ImageLibrary::IDSet { a }));
    EXPECT_EQ(w.checks.calls.first().mode, Mode::always);

    // A folder above the items renamed: both are checked, told where they went.
    w.checks.calls.clear();
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("trip"), QStringLiteral("journey")));
    ASSERT_TRUE(test::waitUntil([&] { return !w.checks.calls.isEmpty(); }));
    ASSERT_TRUE(w.checks.calls.first().only);
    EXPECT_EQ(w.checks.calls.first().only->size(), 2);
    EXPECT_EQ(w.checks.calls.first().renamedTo,
        (QHash<QUuid, QString> { { a, root + QStringLiteral("/journey/a.jpg") },
            { w.library.assets->last().id(), root + QStringLiteral("/journey/b.jpg") } }));

    watching.stop();
    EXPECT_TRUE(watching.watched().isEmpty());
}

TEST(FolderWatchingTest, LostEventsAndBurstsCheckTheWholeCatalog)
{
    Watched w;
    ImageLibrary::Items items;
    for (int i = 0; i < 600; ++i)
        items << itemAt(QStringLiteral("/photos/%1.jpg").arg(i));
    items << itemAt(QStringLiteral("/photos/trip/a.jpg")) << itemAt(QStringLiteral("/photos/trip/b.jpg"));
    w.library.assets.set(items);
    const auto batch = [](int from, int to) {
        QSet<QString> paths;
        for (int i = from; i < to; ++i)
            paths.insert(QStringLiteral("/photos/%1.jpg").arg(i));
        return paths;
    };
    double now = 100;
    FolderWatching::Seams seams;
    seams.clock = [&] { return now; };
    FolderWatching watching(w.library, seams);
    const auto deliver = [&](const std::optional<QSet<QString>>& paths, qsizetype expectedCalls) {
        watching.changed(paths);
        return test::waitUntil([&] { return w.checks.calls.size() == expectedCalls; });
    };

    // Lost events: everything, at once.
    watching.changed(std::nullopt);
    ASSERT_EQ(w.checks.calls.size(), 1);
    EXPECT_FALSE(w.checks.calls.last().only);

    // No item matched: no check, and nothing counts towards a burst.
    watching.changed(QSet<QString> { QStringLiteral("/elsewhere/x.jpg") });
    ASSERT_TRUE(deliver(batch(0, 300), 2));
    EXPECT_EQ(w.checks.calls.last().only->size(), 300);
    now += 1;
    // 300 and 250 within 3 s: one full check instead.
    ASSERT_TRUE(deliver(batch(300, 550), 3));
    EXPECT_FALSE(w.checks.calls.last().only);
    EXPECT_EQ(w.checks.calls.last().mode, Mode::always);
    // The window has passed: a small batch is checked on its own.
    now += 5;
    ASSERT_TRUE(deliver(QSet<QString> { QStringLiteral("/photos/trip/") }, 4));
    ASSERT_TRUE(w.checks.calls.last().only);
    EXPECT_EQ(w.checks.calls.last().only->size(), 2) << "a folder names every item under it";

    // Items added meanwhile are found through a fresh index.
    ImageAsset added = itemAt(QStringLiteral("/photos/new.jpg"));
    w.library.assets.set(items + ImageLibrary::Items { added });
    now += 5;
    ASSERT_TRUE(deliver(QSet<QString> { added.path() }, 5));
    EXPECT_EQ(w.checks.calls.last().only, (ImageLibrary::IDSet { added.id() }));
}

// The check is told where the renamed items went; the items only changed, and
// renames of files no item has, are checked as before.
TEST(FolderWatchingTest, RenamedItemsAreCheckedWithTheirNewPaths)
{
    Watched w;
    const ImageAsset a = itemAt(QStringLiteral("/p/trip/a.jpg"));
    const ImageAsset b = itemAt(QStringLiteral("/p/trip/sub/b.jpg"));
    const ImageAsset c = itemAt(QStringLiteral("/p/c.jpg"));
    const ImageAsset d = itemAt(QStringLiteral("/p/d.jpg"));
    w.library.assets.set({ a, b, c, d });
    double now = 100;
    FolderWatching::Seams seams;
    seams.clock = [&] { return now; };
    FolderWatching watching(w.library, seams);

    watching.changed(QSet<QString> { "/p/trip", "/p/journey", "/p/c.jpg", "/p/x.jpg", "/p/y.jpg" },
        { { "/p/trip", "/p/journey" }, { "/p/x.jpg", "/p/y.jpg" } });
    ASSERT_TRUE(test::waitUntil([&] { return w.checks.calls.size() == 1; }));
    EXPECT_EQ(w.checks.calls.last().only, (ImageLibrary::IDSet { a.id(), b.id(), c.id() }));
    EXPECT_EQ(w.checks.calls.last().renamedTo,
        (QHash<QUuid, QString> { { a.id(), "/p/journey/a.jpg" }, { b.id(), "/p/journey/sub/b.jpg" } }));

    // A rename of no item's file matches nothing: no check.
    watching.changed(QSet<QString> { "/p/x.jpg", "/p/y.jpg" }, { { "/p/x.jpg", "/p/y.jpg" } });
    vt::WorkPool::shared()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.checks.calls.size(), 1);
    // An item's file renamed in a burst: the whole catalog is checked, told of it.
    ImageLibrary::Items many = w.library.assets.get();
    QSet<QString> paths { "/p/d.jpg", "/p/e.jpg" };
    for (int i = 0; i < 600; ++i) {
        many << itemAt(QStringLiteral("/p/many/%1.jpg").arg(i));
        paths.insert(many.last().path());
    }
    w.library.assets.set(many);
    watching.changed(paths, { { "/p/d.jpg", "/p/e.jpg" } });
    ASSERT_TRUE(test::waitUntil([&] { return w.checks.calls.size() == 2; }));
    EXPECT_FALSE(w.checks.calls.last().only);
    EXPECT_EQ(w.checks.calls.last().renamedTo, (QHash<QUuid, QString> { { d.id(), "/p/e.jpg" } }));
}

TEST(FolderWatchingTest, OnlyTheLastAskedForFoldersAreWatched)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/b")));
    const QStringList a { root + QStringLiteral("/a") };
    const QStringList b { root + QStringLiteral("/b") };
    Watched w;
    FolderWatching watching(w.library);

    // The same list again while it is being made: one watcher.
    watching.applyWatchFolders(a);
    EXPECT_TRUE(watching.starting());
    watching.applyWatchFolders(a);
    ASSERT_TRUE(test::waitUntil([&] { return !watching.starting(); }));
    EXPECT_EQ(watching.watched(), a);

    // A, then B before A's watcher is made: B runs.
    watching.stop();
    watching.applyWatchFolders(a);
    watching.applyWatchFolders(b);
    ASSERT_TRUE(test::waitUntil([&] { return !watching.starting(); }));
    EXPECT_EQ(watching.watched(), b);

    // Stopping while one is being made leaves none.
    watching.stop();
    watching.applyWatchFolders(a);
    watching.stop();
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return vt::WorkPool::shared()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(watching.watched().isEmpty());
    EXPECT_FALSE(watching.starting());
}

// A change made as the folders change is not lost between the two sets of
// watches, and the folders let go tell of nothing after.
TEST(FolderWatchingTest, AChangeAsTheFoldersChangeIsNotLost)
{
    test::TempFolder folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a")) && QDir().mkpath(root + QStringLiteral("/b")));
    ASSERT_TRUE(folder.write(QStringLiteral("a/x.jpg"), "x"));
    ASSERT_TRUE(folder.write(QStringLiteral("b/y.jpg"), "y"));
    Watched w;
    w.library.assets.set(
        { itemAt(root + QStringLiteral("/a/x.jpg")), itemAt(root + QStringLiteral("/b/y.jpg")) });
    const QUuid x = w.library.assets->first().id();
    const QUuid y = w.library.assets->last().id();
    const auto checked = [&w](const QUuid& id) {
        return std::any_of(w.checks.calls.cbegin(), w.checks.calls.cend(),
            [&id](const auto& call) { return !call.only || call.only->contains(id); });
    };
    FolderWatching::Seams seams;
    seams.latency = 0.2;
    FolderWatching watching(w.library, seams);
    const QStringList a { root + QStringLiteral("/a") };
    const QStringList both { root + QStringLiteral("/a"), root + QStringLiteral("/b") };
    const QStringList b { root + QStringLiteral("/b") };
    watching.applyWatchFolders(a);
    ASSERT_TRUE(test::waitUntil([&] { return !watching.starting() && watching.watched() == a; }));

    ASSERT_TRUE(folder.write(QStringLiteral("a/x.jpg"), "changed"));
    watching.applyWatchFolders(both);
    EXPECT_TRUE(watching.starting());
    ASSERT_TRUE(test::waitUntil([&] { return checked(x); }));
    ASSERT_TRUE(test::waitUntil([&] { return !watching.starting(); }));
    EXPECT_EQ(watching.watched(), both);

    watching.applyWatchFolders(b);
    ASSERT_TRUE(test::waitUntil([&] { return !watching.starting(); }));
    EXPECT_EQ(watching.watched(), b);
    w.checks.calls.clear();
    ASSERT_TRUE(folder.write(QStringLiteral("a/x.jpg"), "again"));
    ASSERT_TRUE(folder.write(QStringLiteral("b/y.jpg"), "changed"));
    ASSERT_TRUE(test::waitUntil([&] { return checked(y); }));
    EXPECT_FALSE(checked(x));
}

TEST(FolderWatchingTest, SkippedSharesAreCheckedOnceTheyAreDue)
{
    Watched w;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    bool active = true;
    FolderWatching::Seams seams;
    seams.now = [&] { return now; };
    seams.active = [&] { return active; };
    FolderWatching watching(w.library, seams);
    const QString share = QStringLiteral("/mnt/nas");

    // Checked 20 s ago: due in 40 s.
    watching.scheduleNetworkCatchUp({ share }, { { share, now.addSecs(-20) } });
    EXPECT_TRUE(watching.catchUpTimer().isActive());
    EXPECT_EQ(watching.catchUpTimer().interval(), 40000);
    // Long overdue: no sooner than 1 s.
    watching.scheduleNetworkCatchUp({ share }, { { share, now.addSecs(-300) } });
    EXPECT_EQ(watching.catchUpTimer().interval(), 1000);
    // A check that skipped nothing leaves the armed catch-up alone.
    watching.scheduleNetworkCatchUp({}, { { share, now } });
    EXPECT_TRUE(watching.catchUpTimer().isActive());
    EXPECT_EQ(watching.catchUpTimer().interval(), 1000);

    // Fired in the background: no check.
    active = false;
    watching.catchUpTimer().start(0);
    ASSERT_TRUE(test::waitUntil([&] { return !watching.catchUpTimer().isActive(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.checks.calls.isEmpty());
    // In front: the due shares are checked.
    active = true;
    watching.catchUpTimer().start(0);
    ASSERT_TRUE(test::waitUntil([&] { return !w.checks.calls.isEmpty(); }));
    EXPECT_FALSE(w.checks.calls.first().only);
    EXPECT_EQ(w.checks.calls.first().mode, Mode::dueOnly);
}

} // namespace
} // namespace vt
