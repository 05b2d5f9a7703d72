#include "CatalogRoad.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "filecheck/FileCheckRun.h"
#include "fileops/DragOutSessions.h"
#include "fileops/DragOutWork.h"
#include "filestate/FileNote.h"
#include "filestate/FileStateCheck.h"
#include "filestate/UnreachableFiles.h"
#include "library/ImageLibrary.h"
#include "platform/FileIdentity.h"
#include "support/DriveImage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::catalogued;
using test::makePhoto;

// Files on a second drive of their own (an ext4 image on a loop device) that
// leave it for the start-up disk.
class DriveMovesTest : public test::CatalogRoad {
protected:
    // Where the drag-out follower looks first, the home folder, is the test's.
    test::ScopedEnv homeEnv { "HOME", home.path().toUtf8() };
    std::unique_ptr<test::DriveImage> drive;
    QString mounted;

    // The drive mounted at home/media/Photos; why not, or empty.
    QString mountDrive()
    {
        if (const QString why = test::DriveImage::cannotMount(test::DriveImage::Kind::ext4); !why.isEmpty())
            return why;
        const QString image = home.file(QStringLiteral("photos.img"));
        // A UUID of this run: each test mounts its own drive, at the same time
        // as the others.
        if (const QString made = test::DriveImage::make(
                image, test::DriveImage::Kind::ext4, QUuid::createUuid().toString(QUuid::WithoutBraces));
            !made.isEmpty())
            return made;
        drive = std::make_unique<test::DriveImage>(image);
        if (!drive->unavailable().isEmpty())
            return drive->unavailable();
        mounted = QDir(home.path()).canonicalPath() + QStringLiteral("/media/Photos");
        QDir().mkpath(mounted);
        return drive->mount(mounted);
    }

    void TearDown() override
    {
        CatalogRoad::TearDown();
        drive.reset();
    }

    // Nothing the window said or noted calls a drive not connected.
    void expectNoDriveGone()
    {
        EXPECT_EQ(statusesWith(QStringLiteral("not connected")), QStringList());
        for (auto it = library().fileNotes->cbegin(); it != library().fileNotes->cend(); ++it)
            EXPECT_NE(it->kind, FileNote::Kind::offline) << it->driveName.toStdString();
        if (QMessageBox* box = test::shownAlert()) {
            EXPECT_FALSE(box->text().contains(QStringLiteral("not connected"))) << box->text().toStdString();
        }
    }
};

// Dragged onto a file manager's folder on the start-up disk, which moves them:
// a file where the drag-out's watch of the likely places sees it arrive is
// followed there; one beyond it is told as moved where it cannot be found,
// and is not found, while every drive is connected.
TEST_F(DriveMovesTest, FilesDraggedToTheStartUpDiskAreFollowedOrToldAsNotFound)
{
    if (const QString why = mountDrive(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    makePhoto(mounted + QStringLiteral("/a.jpg"), Qt::red, "2024:05:01 10:00:00");
    makePhoto(mounted + QStringLiteral("/b.jpg"), Qt::green, "2024:05:01 10:05:00");
    const ImageAsset a = catalogued(mounted + QStringLiteral("/a.jpg"));
    const ImageAsset b = catalogued(mounted + QStringLiteral("/b.jpg"));
    open({ a, b }, mounted);

    const int session = library().beginDragOut({ a.id(), b.id() });
    DragOutSessions& sessions = catalog->work().dragOuts().sessions();
    ASSERT_TRUE(test::waitUntil([&] { return sessions.session(session)->bookmarks.has_value(); }));
    sessions.session(session)->follow->waitUntilWatching();
    const QString near = home.file(QStringLiteral("Pictures"));
    const QString far = home.file(QStringLiteral("Archive/2024/May/Paris"));
    ASSERT_TRUE(QDir().mkpath(near) && QDir().mkpath(far));
    // As a file manager moves files between drives: copied with their
    // times, then deleted.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), { a.path(), near }), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), { b.path(), far }), 0);
    library().endDragOut(session, DragOutSessions::kMoveBit);

    const QString aNow = near + QStringLiteral("/a.jpg");
    ASSERT_TRUE(test::waitUntil([&] {
        return item(a)->path() == aNow && library().missingIDs->contains(b.id())
            && !catalog->work().dragOuts().settling(session) && settled();
    })) << item(a)->path().toStdString()
        << " missing " << library().missingIDs->size() << " settling "
        << catalog->work().dragOuts().settling(session) << "\n"
        << statuses.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(item(a)->identity(), FileIdentity::of(aNow));
    EXPECT_EQ(statusesWith(QStringLiteral("could not find where")),
        QStringList { QString::fromUtf8("“b.jpg” was moved, but Vantorelle could not find where. Use Find "
                                        "▸ Locate Missing… to find it.") });
    EXPECT_EQ(UnreachableFiles::shared().reason(b.path()), QStringLiteral("File not found"));

    // The next look at every file keeps both so.
    library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
    EXPECT_EQ(item(a)->path(), aNow);
    EXPECT_FALSE(library().missingIDs->contains(a.id()));
    EXPECT_TRUE(library().missingIDs->contains(b.id()));
    expectNoDriveGone();
}

// A drive taken away before the catalog opens, from a mount point that stays
// behind as an empty folder of the start-up disk: its items are on that drive,
// which is not connected, never on the start-up disk, which is.
TEST_F(DriveMovesTest, ItemsOfADriveThatIsNotMountedAreToldOnThatDrive)
{
    if (const QString why = mountDrive(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    makePhoto(mounted + QStringLiteral("/a.jpg"), Qt::red, "2024:05:01 10:00:00");
    ASSERT_TRUE(QDir().mkpath(mounted + QStringLiteral("/2024")));
    makePhoto(mounted + QStringLiteral("/2024/b.jpg"), Qt::green, "2024:05:01 10:05:00");
    const ImageAsset a = catalogued(mounted + QStringLiteral("/a.jpg"));
    const ImageAsset b = catalogued(mounted + QStringLiteral("/2024/b.jpg"));
    ASSERT_TRUE(drive->unmount().isEmpty());
    ASSERT_TRUE(QDir(mounted).isEmpty());
    open({ a, b }, mounted);

    ASSERT_TRUE(test::waitUntil(
        [&] { return library().fileNotes->value(b.id()).kind == FileNote::Kind::offline && settled(); }));
    const QString told = QStringLiteral("Drive not connected: Photos");
    for (const ImageAsset& away : { a, b }) {
        EXPECT_EQ(library().fileNotes->value(away.id()).kind, FileNote::Kind::offline);
        EXPECT_EQ(library().fileStateWords(away.id()), told);
        EXPECT_EQ(UnreachableFiles::shared().reason(away.path()), told);
    }

    // Connected again: told by the same name.
    ASSERT_TRUE(drive->mount(mounted).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return library().fileNotes->isEmpty() && settled(); }));
    EXPECT_EQ(statusesWith(QStringLiteral("connected")),
        QStringList { QStringLiteral("Drive connected: Photos (2 items)") })
        << statuses.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(library().missingIDs->isEmpty());
    EXPECT_EQ(statusesWith(FileStateCheck::thisMacDiskName()), QStringList());
}

} // namespace
} // namespace vt
