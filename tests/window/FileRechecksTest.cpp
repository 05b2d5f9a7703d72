/*
 * Sends wake, drive and mount events to a window's re-checks and looks at which items they ask to
 * have checked. The checkFiles callback is replaced by one that notes the set of ids it is given,
 * so no file is looked at by the check itself. Checks come from a timer and, for a drive, from a
 * search on a worker, so a test has to let the event loop run before it can see one. DriveStatus
 * and VolumeEvents are shared by the whole process, which is why tests use drive paths of their
 * own and set a drive's answer back.
 */
#include "window/ui/FileRechecks.h"

#include "CatalogWindowFixture.h"
#include "filestate/DriveStatus.h"
#include "support/PoolGate.h"
#include "window/VolumeEvents.h"

#include <QDir>

#include <cerrno>
#include <sys/mount.h>

namespace vt {
namespace {

class FileRechecksTest : public windowtest::CatalogWindowFixture { };

TEST_F(FileRechecksTest, TheKeyWindowDriveAndWakeChecksShareOneTimer)
{
    const ImageAsset onCard = test::readItem(QStringLiteral("/media/me/Card/DCIM/1.jpg"), MediaKind::image);
    // "Cardboard" starts with "Card", so comparing paths as plain text would count this item as
    // being on the card; a match has to end at a folder boundary.
    const ImageAsset onOther = test::readItem(QStringLiteral("/media/me/Cardboard/2.jpg"), MediaKind::image);
    library().assets.set({ a, onCard, onOther });
    QList<std::optional<QSet<QUuid>>> checks;
    controller().rechecks().checkFiles = [&](ImageLibrary&, const std::optional<QSet<QUuid>>& only,
                                             NetworkCheckRule::Mode) { checks << only; };
    // Short enough for a quick test, but longer than the gap between two calls in a row, so that
    // both fall within one wait.
    controller().rechecks().delays = { 30, 50, 200 };

    controller().rechecks().machineWoke();
    controller().rechecks().volumeChanged(QStringLiteral("/media/me/Card"), QStringLiteral("Card"), true);
    ASSERT_TRUE(test::waitUntil([&] { return !checks.isEmpty(); }));
    // The wake's check gave way to the drive's: no other one is waiting.
    EXPECT_FALSE(controller().rechecks().focusDebounce().isActive());
    // Two events, one check, and it names only the card's item: neither the fixture's own item nor
    // the one on Cardboard is in it.
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.first(), QSet<QUuid> { onCard.id() });

    // Events within the delay make one check of the union of their items.
    checks.clear();
    // The two calls report different drives by different routes, an answer that changed and a
    // volume that went; one check must carry both items.
    controller().rechecks().driveAnswerChanged(QStringLiteral("/media/me/Card"), false);
    controller().rechecks().volumeChanged(
        QStringLiteral("/media/me/Cardboard"), QStringLiteral("Cardboard"), false);
    ASSERT_TRUE(test::waitUntil([&] { return !checks.isEmpty(); }));
    EXPECT_EQ(checks.first(), (QSet<QUuid> { onCard.id(), onOther.id() }));

    // System volumes are left alone.
    checks.clear();
    // The path is the card's, which does have an item, so it is the volume's name that has the
    // event ignored. The timer is not even started, so there is nothing to wait for.
    controller().rechecks().volumeChanged(
        QStringLiteral("/media/me/Card"), QStringLiteral("com.apple.TimeMachine"), true);
    EXPECT_FALSE(controller().rechecks().focusDebounce().isActive());
    EXPECT_TRUE(checks.isEmpty());
}

// At a million items the walk for a drive's items takes a second: it is made
// on a worker, and a check that comes due meanwhile waits for what it finds.
TEST_F(FileRechecksTest, TheItemsOfADriveAreFoundOffTheWindowsThread)
{
    const ImageAsset onCard = test::readItem(QStringLiteral("/media/me/Card/DCIM/1.jpg"), MediaKind::image);
    library().assets.set({ a, onCard });
    QList<std::optional<QSet<QUuid>>> checks;
    controller().rechecks().checkFiles = [&](ImageLibrary&, const std::optional<QSet<QUuid>>& only,
                                             NetworkCheckRule::Mode) { checks << only; };
    // With no delay the timer is due at the next turn of the event loop, well before the held walk
    // can finish.
    controller().rechecks().delays = { 0, 0, 0 };

    test::PoolGate gate;
    // A single free thread could finish the walk early, and the test would then prove nothing.
    ASSERT_TRUE(gate.allHeld());
    controller().rechecks().machineWoke();
    controller().rechecks().volumeChanged(QStringLiteral("/media/me/Card"), QStringLiteral("Card"), true);
    // The timer's turn comes and goes while the walk waits for a thread.
    ASSERT_TRUE(test::waitUntil([&] { return !controller().rechecks().focusDebounce().isActive(); }));
    // Extra turns give a check made too early the chance to show up.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(checks.isEmpty());

    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return !checks.isEmpty(); }));
    // The drive's check took the wake's place, as the later event.
    EXPECT_EQ(checks, (QList<std::optional<QSet<QUuid>>> { QSet<QUuid> { onCard.id() } }));
}

TEST_F(FileRechecksTest, ADriveThatStopsAnsweringRechecksItsItems)
{
    const ImageAsset onShare = test::readItem(QStringLiteral("/mnt/RecheckShare/1.jpg"), MediaKind::image);
    library().assets.set({ a, onShare });
    QList<std::optional<QSet<QUuid>>> checks;
    controller().rechecks().checkFiles = [&](ImageLibrary&, const std::optional<QSet<QUuid>>& only,
                                             NetworkCheckRule::Mode) { checks << only; };
    controller().rechecks().delays = { 30, 50, 200 };
    // The window has the drive cache's answers told to it.
    ASSERT_FALSE(DriveStatus::shared().onChange.isEmpty());
    // The error is noted for one file's path, yet it counts against the drive that holds it, and
    // the drive's items are then checked.
    DriveStatus::shared().noteError(onShare.path(), ENOTCONN);
    ASSERT_TRUE(test::waitUntil([&] { return !checks.isEmpty(); }));
    EXPECT_EQ(checks.first(), QSet<QUuid> { onShare.id() });
    // The shared cache outlives this test, so the drive is left as answering.
    DriveStatus::shared().note(QStringLiteral("/mnt/RecheckShare"), true);
}

TEST_F(FileRechecksTest, EveryWindowHearsTheDriveAnswersUntilItGoes)
{
    const QString share = QStringLiteral("/mnt/RecheckEveryShare");
    const ImageAsset onShare = test::readItem(share + QStringLiteral("/1.jpg"), MediaKind::image);
    library().assets.set({ a, onShare });
    using Checks = QList<std::optional<QSet<QUuid>>>;
    // Makes a recorder for the given list. It holds a reference, so the list must outlive the
    // re-checks that use it.
    const auto recording = [](Checks& into) {
        return [&into](ImageLibrary&, const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode) {
            into << only;
        };
    };
    Checks first, second;
    controller().rechecks().checkFiles = recording(first);
    controller().rechecks().delays = { 30, 50, 200 };
    // A second window's re-checks, made after the first's.
    auto other = std::make_unique<FileRechecks>(CatalogTarget(catalog, *window), nullptr, nullptr);
    other->checkFiles = recording(second);
    other->delays = { 30, 50, 200 };

    DriveStatus::shared().noteError(onShare.path(), ENOTCONN);
    ASSERT_TRUE(test::waitUntil([&] { return !first.isEmpty() && !second.isEmpty(); }));
    EXPECT_EQ(first.first(), QSet<QUuid> { onShare.id() });
    EXPECT_EQ(second.first(), QSet<QUuid> { onShare.id() });

    // A window that goes stops listening; the others still hear, and once every
    // window is gone nothing listens.
    other.reset();
    first.clear();
    // The error above left the share as not answering, so this is a change again and sets off a
    // check.
    DriveStatus::shared().note(share, true);
    ASSERT_TRUE(test::waitUntil([&] { return !first.isEmpty(); }));
    EXPECT_EQ(first.first(), QSet<QUuid> { onShare.id() });
    // Deleting the window takes its re-checks along, and they were the last listener.
    window.reset();
    EXPECT_TRUE(DriveStatus::shared().onChange.isEmpty());
}

TEST_F(FileRechecksTest, MountingAVolumeRechecksOnlyItsItems)
{
    QDir().mkpath(folder.file(QStringLiteral("Card")));
    // The item's path must start with the mount point as the system reports it, with links
    // resolved. The folder has to exist first, or the canonical path would be empty.
    const QString point = QFileInfo(folder.file(QStringLiteral("Card"))).canonicalFilePath();
    const ImageAsset onCard = test::readItem(point + QStringLiteral("/1.jpg"), MediaKind::image);
    library().assets.set({ a, onCard });
    QList<std::optional<QSet<QUuid>>> checks;
    controller().rechecks().checkFiles = [&](ImageLibrary&, const std::optional<QSet<QUuid>>& only,
                                             NetworkCheckRule::Mode) { checks << only; };
    // Asked for before mounting, so that the watcher is there to see it.
    VolumeEvents::shared();
    if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    // The result is kept and asserted only after unmounting: a failed ASSERT returns at once and
    // would leave the volume mounted in the test folder.
    const bool seen = test::waitUntil([&] { return !checks.isEmpty(); });
    ::umount(QFile::encodeName(point).constData());
    ASSERT_TRUE(seen);
    EXPECT_EQ(checks.first(), QSet<QUuid> { onCard.id() });
}

} // namespace
} // namespace vt
