/*
 * Drives the check made when a catalog package opens against real marker files in a temporary
 * folder, and looks at who holds the package afterwards. A test may first write another holder's
 * marker, then run the check, answer the question that may appear on the window, and read the
 * marker back. The outcome shows in three places: the session in the marker file, the catalog's
 * own state (holder elsewhere, read-only, refreshing), and the count of close callbacks. Marker
 * writes may still be pending when a call returns, so they are waited for before the file is
 * judged.
 */
#include "app/ui/InUseKeeper.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogInUse.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

namespace vt {
namespace {

// Everything but the refresh time is fixed, so a test varies only the marker's age.
CatalogInUse::Marker otherMachine(const QDateTime& refreshed)
{
    return { "00000000-0000-0000-0000-0000000000AA", "studio", "ana", "Ana Lima", 77, "THEIR-SESSION",
        refreshed, {}, {} };
}

struct KeeperFixture : ::testing::Test {
    test::TempFolder folder;
    // Its initializer calls `folder`, so it must stay declared after it.
    QString package = folder.file(QStringLiteral("Trip.vantorelle"));
    Catalog catalog;
    QMainWindow window;
    // Counts runs of the close callback, which tells a Close answer from the other answers.
    int closes = 0;

    void SetUp() override
    {
        QDir().mkpath(package);
        catalog.setFileURL(package);
    }
    void TearDown() override
    {
        // Refreshing stops before the wait, so that no later tick adds a write once the pending
        // ones are done.
        catalog.stopInUseRefresh();
        PackageWrites::waitBeforeQuitting();
    }
    std::optional<CatalogInUse::Marker> marker()
    {
        // Without this wait a claim just made might not be on disk yet, and the read would see the
        // previous marker or none.
        PackageWrites::waitBeforeQuitting();
        return CatalogInUse::read(package);
    }
    void check()
    {
        InUseKeeper::checkOnOpen(catalog, &window, [this] { ++closes; });
    }
    // Presses a button of the question on the window.
    bool answer(const QString& title)
    {
        QMessageBox* box = nullptr;
        // The check returns before the question is answered, so the box is polled for; if several
        // are visible, the last one found is used.
        const bool shown = test::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<QMessageBox*>(w); candidate && candidate->isVisible())
                    box = candidate;
            return box != nullptr;
        });
        if (!shown)
            return false;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == title)
                button->click();
        QCoreApplication::processEvents();
        // True means a question showed, even if no button had this title; callers therefore also
        // check what the answer did.
        return true;
    }
};

using InUseKeeperTest = KeeperFixture;

// While it lives, this process goes by the application's name, so that the
// system's liveness takes it for a running copy of the application.
struct NamedAsTheApplication {
    // PR_GET_NAME fills up to 16 bytes, the terminating null included.
    char saved[16] = {};
    NamedAsTheApplication()
    {
        ::prctl(PR_GET_NAME, saved);
        ::prctl(PR_SET_NAME, CatalogInUse::executableName);
    }
    ~NamedAsTheApplication() { ::prctl(PR_SET_NAME, saved); }
};

TEST_F(InUseKeeperTest, APackageWithoutMarkerIsClaimedByThisSession)
{
    check();
    const auto written = marker();
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->session, catalog.inUseSession());
    EXPECT_EQ(written->pid, qint32(::getpid()));
    EXPECT_EQ(written->machineID, CatalogInUse::machineID());
    EXPECT_TRUE(catalog.isRefreshingInUse());
}

TEST_F(InUseKeeperTest, NoWindowOrABackupReadsAndWritesNothing)
{
    InUseKeeper::checkOnOpen(catalog, nullptr, {});
    EXPECT_FALSE(marker().has_value());

    test::TempFolder data;
    // Set before the backups' folder is asked for, and kept until the test ends, so that the path
    // built here and the check agree on it.
    test::ScopedEnv env("XDG_DATA_HOME", data.path().toUtf8());
    const QString backup
        = QDir(PreviousCopies::folder()).filePath(QStringLiteral("Trip - backup.vantorelle"));
    QDir().mkpath(backup);
    Catalog copy;
    copy.setFileURL(backup);
    InUseKeeper::checkOnOpen(copy, &window, {});
    // Lets a write that should not have happened reach the disk, so that the absence below means
    // something.
    PackageWrites::waitBeforeQuitting();
    EXPECT_FALSE(CatalogInUse::read(backup).has_value());
    EXPECT_FALSE(copy.isRefreshingInUse());
}

TEST_F(InUseKeeperTest, StaleMarkerOfAnotherMachineIsOverwritten)
{
    // 900 seconds old counts as stale and is claimed with no question answered, while the 600
    // seconds of the next test still counts as held.
    ASSERT_TRUE(CatalogInUse::write(otherMachine(QDateTime::currentDateTimeUtc().addSecs(-900)), package));
    check();
    EXPECT_EQ(marker()->session, catalog.inUseSession());
}

TEST_F(InUseKeeperTest, OpenReadOnlyLeavesTheOtherHoldersMarker)
{
    // Well inside the stale age, which the rule's own table tests to the second:
    // the check reads the clock again later, on a machine that may be busy.
    const auto theirs = otherMachine(QDateTime::currentDateTimeUtc().addSecs(-600));
    ASSERT_TRUE(CatalogInUse::write(theirs, package));
    check();
    // The holder is known before the question is answered, and is named by computer and full name,
    // not by the short "ana".
    EXPECT_EQ(catalog.openElsewhereBy(), std::optional<QString>(QStringLiteral("studio (Ana Lima)")));
    ASSERT_TRUE(answer(QStringLiteral("Open Read-Only")));
    EXPECT_TRUE(catalog.openReadOnly());
    EXPECT_EQ(marker()->session, QStringLiteral("THEIR-SESSION"));
    EXPECT_FALSE(catalog.isRefreshingInUse());
}

TEST_F(InUseKeeperTest, OpenAnywayClaimsAndCloseCloses)
{
    // A refresh time 600 seconds ahead, as from a clock running fast, still counts as held: the
    // question appears.
    ASSERT_TRUE(CatalogInUse::write(otherMachine(QDateTime::currentDateTimeUtc().addSecs(600)), package));
    check();
    ASSERT_TRUE(answer(QStringLiteral("Open Anyway")));
    EXPECT_FALSE(catalog.openReadOnly());
    EXPECT_EQ(marker()->session, catalog.inUseSession());

    Catalog second;
    second.setFileURL(package);
    // Otherwise the first catalog's next refresh could meet the foreign marker written below.
    catalog.stopInUseRefresh();
    ASSERT_TRUE(CatalogInUse::write(otherMachine(QDateTime::currentDateTimeUtc()), package));
    InUseKeeper::checkOnOpen(second, &window, [this] { ++closes; });
    ASSERT_TRUE(answer(QStringLiteral("Close")));
    // Exactly one: Open Anyway above did not run the callback.
    EXPECT_TRUE(test::waitUntil([&] { return closes == 1; }));
}

TEST_F(InUseKeeperTest, ACopyOfAnOpenPackageIsClaimedWithoutAQuestion)
{
    // This process has the original open; `cp -a` copies its marker along.
    const NamedAsTheApplication named;
    // If this process did not pass for a running copy, the copied marker could be taken as stale
    // for that reason alone, and the test would prove nothing about copies.
    ASSERT_TRUE(CatalogInUse::isVantorelleRunning(qint32(::getpid())));
    check();
    // Also waits for the marker to be written, so that `cp` has one to copy.
    ASSERT_EQ(marker()->session, catalog.inUseSession());
    const QString copy = folder.file(QStringLiteral("Copy of Trip.vantorelle"));
    QProcess cp;
    cp.start(QStringLiteral("cp"), { QStringLiteral("-a"), package, copy });
    ASSERT_TRUE(cp.waitForFinished());
    ASSERT_EQ(cp.exitCode(), 0);
    ASSERT_EQ(CatalogInUse::read(copy)->session, catalog.inUseSession());

    Catalog copied;
    copied.setFileURL(copy);
    InUseKeeper::checkOnOpen(copied, &window, [this] { ++closes; });
    EXPECT_FALSE(copied.openElsewhereBy().has_value());
    EXPECT_TRUE(copied.isRefreshingInUse());
    PackageWrites::waitBeforeQuitting();
    EXPECT_EQ(CatalogInUse::read(copy)->session, copied.inUseSession());
    // The original keeps its own marker.
    EXPECT_EQ(marker()->session, catalog.inUseSession());
    copied.stopInUseRefresh();

    // A second document of the original in this process is asked about it.
    Catalog second;
    // Same path and same process, but the session in the marker belongs to a catalog still open on
    // this very package, unlike the copy's.
    second.setFileURL(package);
    InUseKeeper::checkOnOpen(second, &window, [this] { ++closes; });
    EXPECT_EQ(
        second.openElsewhereBy(), std::optional<QString>(QStringLiteral("this computer by another user")));
    ASSERT_TRUE(answer(QStringLiteral("Close")));
    EXPECT_TRUE(test::waitUntil([&] { return closes == 1; }));
}

TEST_F(InUseKeeperTest, AMarkerOfThisProcessForASessionItNoLongerHasIsStale)
{
    // The process counts as running, so only the vanished session can make the marker stale.
    const NamedAsTheApplication named;
    {
        // Gone without its marker being removed.
        Catalog earlier;
        earlier.setFileURL(package);
        earlier.claimInUse();
        earlier.stopInUseRefresh();
        PackageWrites::waitBeforeQuitting();
    }
    ASSERT_EQ(marker()->pid, qint32(::getpid()));
    check();
    EXPECT_FALSE(catalog.openElsewhereBy().has_value());
    EXPECT_EQ(marker()->session, catalog.inUseSession());

    // Closing, its marker's removal not yet written: it holds nothing either.
    catalog.stopInUseRefresh();
    // The catalog object still exists here; being marked closed is what stops its session from
    // counting as a holder.
    catalog.library().isClosed = true;
    Catalog reopened;
    reopened.setFileURL(package);
    InUseKeeper::checkOnOpen(reopened, &window, [this] { ++closes; });
    EXPECT_FALSE(reopened.openElsewhereBy().has_value());
    EXPECT_EQ(marker()->session, reopened.inUseSession());
    reopened.stopInUseRefresh();
}

TEST_F(InUseKeeperTest, ARefreshThatFindsAnotherLiveSessionStopsRefreshing)
{
    // Set before the check, which starts the refreshing, so that ticks come within the test's
    // waits.
    catalog.setInUseRefreshInterval(std::chrono::milliseconds(50));
    check();
    ASSERT_EQ(marker()->session, catalog.inUseSession());
    // Our own marker is simply written again at each tick.
    QFile::remove(CatalogInUse::markerPath(package));
    // Nothing but a refresh tick can bring the removed file back.
    ASSERT_TRUE(test::waitUntil([&] { return CatalogInUse::read(package).has_value(); }));
    EXPECT_EQ(marker()->session, catalog.inUseSession());

    const auto theirs = otherMachine(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(CatalogInUse::write(theirs, package));
    EXPECT_TRUE(test::waitUntil([&] { return !catalog.isRefreshingInUse(); }));
    // Compares the whole marker, so a refresh that altered any part of theirs would show.
    EXPECT_EQ(marker(), theirs);
    EXPECT_EQ(catalog.openElsewhereBy(), std::optional<QString>(theirs.who()));
    // Losing the marker records the other holder but does not by itself turn the catalog
    // read-only.
    EXPECT_FALSE(catalog.openReadOnly());
}

} // namespace
} // namespace vt
