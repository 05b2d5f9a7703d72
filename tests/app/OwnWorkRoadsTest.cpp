#include "CatalogRoad.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "catalog/FolderWatching.h"
#include "filecheck/FileCheckRun.h"
#include "fileops/FileRename.h"
#include "library/ImageLibrary.h"
#include "platform/FileIdentity.h"
#include "support/DesktopTrash.h"
#include "support/TestSupport.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/FileRechecks.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::shownAlert;

// What the application does to its own files, as the user does it through
// the window, while the check runs and the watcher it wires look on.
class OwnWorkRoadsTest : public test::CatalogRoad { };

int ratingIn(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("exiftool"), { QStringLiteral("-s3"), QStringLiteral("-XMP:Rating"), path });
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed().toInt();
}

// Embedding writes each file to a copy renamed over it, a new file number:
// checks asked for at any moment meanwhile (the window coming to the front as
// the sheet goes, the watcher) take none of it for a change made outside, and
// each item goes on with its new file's identity.
TEST_F(OwnWorkRoadsTest, AnEmbedIsNeverReportedAsFilesReplacedOutside)
{
    const ImageLibrary::Items items = photos(folder,
        { QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
            QStringLiteral("d.jpg") });
    open(items, folder);
    ImageLibrary::IDSet ids;
    for (const ImageAsset& each : items)
        ids.insert(each.id());
    library().selectedIDs.set(ids);
    library().setRating(4, ids);

    QTimer asking;
    asking.setInterval(20);
    QObject::connect(&asking, &QTimer::timeout,
        [&] { library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::focus); });
    asking.start();
    answerNext(QStringLiteral("Embed"));
    perform(QStringLiteral("embedLabelsToFiles:"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return library().pendingEmbedFields->isEmpty() && library().writingIDs.isEmpty(); }));
    asking.stop();
    library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    ASSERT_TRUE(test::waitUntil([&] { return settled(); }));

    for (const ImageAsset& each : items) {
        SCOPED_TRACE(each.path().toStdString());
        EXPECT_EQ(ratingIn(each.path()), 4);
        EXPECT_NE(item(each)->identity(), each.identity()) << "written anew";
        EXPECT_EQ(item(each)->identity(), FileIdentity::of(each.path()));
    }
    EXPECT_TRUE(library().changedIDs->isEmpty());
    EXPECT_TRUE(library().missingIDs->isEmpty());
    EXPECT_TRUE(library().fileNotes->isEmpty());
    EXPECT_EQ(statusesWith(QStringLiteral("outside Vantorelle")), QStringList());
    // What the embed tells is its own result.
    if (QMessageBox* box = shownAlert()) {
        EXPECT_EQ(box->text(), QStringLiteral("Embed Annotations"));
    }
}

// A photo put in the Trash and put back from the desktop's Trash at once, or
// a little later, comes back into the catalog, and Edit no longer offers to
// undo the Move to Trash; the put-back is done as the desktop's Trash does it.
TEST_F(OwnWorkRoadsTest, APhotoPutBackFromTheTrashSoonAfterMoveToTrashComesBack)
{
    const QString trash = home.file(QStringLiteral("Trash"));
    const ImageLibrary::Items items
        = photos(folder, { QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg") });
    open(items, folder);
    const int afterMilliseconds[] = { 500, 2000, 7000 };
    for (int i = 0; i < 3; ++i) {
        const ImageAsset& photo = items.at(i);
        SCOPED_TRACE(afterMilliseconds[i]);
        library().selectedIDs.set({ photo.id() });
        answerNext(QStringLiteral("Move to Trash"));
        perform(QStringLiteral("moveToTrash:"));
        QElapsedTimer sinceTrash;
        sinceTrash.start();
        ASSERT_TRUE(test::waitUntil([&] { return !item(photo); }));
        EXPECT_EQ(menuTitle(QStringLiteral("undoLastAction:")), QStringLiteral("Undo Move to Trash"));
        const std::optional<QString> trashed = test::DesktopTrash::whereTrashed(photo.path(), trash);
        ASSERT_TRUE(trashed);
        // The moment of the put-back is what is tried here.
        ASSERT_TRUE(test::waitUntil([&] { return sinceTrash.elapsed() >= afterMilliseconds[i]; }));
        ASSERT_EQ(test::DesktopTrash::restore(*trashed), std::nullopt);
        ASSERT_TRUE(test::waitUntil([&] { return item(photo) && settled(); }));
        EXPECT_EQ(item(photo)->path(), photo.path());
        EXPECT_NE(menuTitle(QStringLiteral("undoLastAction:")), QStringLiteral("Undo Move to Trash"));
        EXPECT_FALSE(library().missingIDs->contains(photo.id()));
        EXPECT_EQ(statuses.last(),
            QString::fromUtf8("“%1” put back outside Vantorelle").arg(photo.path().section(u'/', -1)));
    }
}

// Photos added as files of their own, not as a folder: once the one put in
// the Trash is gone from its folder, a check of everything works out the
// watched places again, and the put-back must still be seen there.
TEST_F(OwnWorkRoadsTest, ALooseFilePutBackFromTheTrashAfterACheckOfEverythingComesBack)
{
    const QString trash = home.file(QStringLiteral("Trash"));
    const ImageLibrary::Items items
        = photos(folder, { QStringLiteral("lake.jpg"), QStringLiteral("mist.jpg") });
    const ImageAsset& lake = items.at(0);
    open(items, QStringList { lake.path(), items.at(1).path() });
    library().selectedIDs.set({ lake.id() });
    answerNext(QStringLiteral("Move to Trash"));
    perform(QStringLiteral("moveToTrash:"));
    // The check of the window coming to the front as the alert goes has run.
    const FileRechecks& rechecks = catalogWindow().controller().rechecks();
    ASSERT_TRUE(
        test::waitUntil([&] { return !item(lake) && !rechecks.focusDebounce().isActive() && settled(); }));
    library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    const FolderWatching& watching = catalog->work().folderWatching();
    ASSERT_TRUE(test::waitUntil([&] {
        return !rechecks.focusDebounce().isActive() && settled() && !watching.starting()
            && !watching.watched().isEmpty();
    }));
    const std::optional<QString> trashed = test::DesktopTrash::whereTrashed(lake.path(), trash);
    ASSERT_TRUE(trashed);

    ASSERT_EQ(test::DesktopTrash::restore(*trashed), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return item(lake) && settled(); }));
    EXPECT_EQ(item(lake)->path(), lake.path());
    EXPECT_NE(menuTitle(QStringLiteral("undoLastAction:")), QStringLiteral("Undo Move to Trash"));
    EXPECT_EQ(statuses.last(), QString::fromUtf8("“lake.jpg” put back outside Vantorelle"));
}

// Undoing a Move to Trash changes the files the watcher awaits: a file
// renamed by another program at that moment is still followed, not lost
// between the old watches and the new.
TEST_F(OwnWorkRoadsTest, AFileRenamedAsAnUndoChangesTheWatchedFilesIsFollowed)
{
    const ImageLibrary::Items items
        = photos(folder, { QStringLiteral("lake.jpg"), QStringLiteral("mist.jpg") });
    const ImageAsset& lake = items.at(0);
    const ImageAsset& mist = items.at(1);
    open(items, QStringList { lake.path(), mist.path() });
    library().selectedIDs.set({ lake.id() });
    answerNext(QStringLiteral("Move to Trash"));
    perform(QStringLiteral("moveToTrash:"));
    const FileRechecks& rechecks = catalogWindow().controller().rechecks();
    const FolderWatching& watching = catalog->work().folderWatching();
    ASSERT_TRUE(test::waitUntil([&] {
        return !item(lake) && !rechecks.focusDebounce().isActive() && settled() && !watching.starting()
            && watching.watched().contains(lake.path());
    }));

    perform(QStringLiteral("undoLastAction:"));
    const QString renamed = QFileInfo(mist.path()).dir().filePath(QStringLiteral("mist at dawn.jpg"));
    ASSERT_TRUE(QFile::rename(mist.path(), renamed));
    ASSERT_TRUE(test::waitUntil([&] { return item(lake) && item(mist) && item(mist)->path() == renamed; }));
    EXPECT_TRUE(library().missingIDs->isEmpty());
}

// Files added on their own and all put in the Trash leave nothing watched
// but their names awaited back; undoing the Move to Trash takes them off that
// list before they are back. They are watched again at once, without waiting
// for a check of everything: another program renaming one is followed.
TEST_F(OwnWorkRoadsTest, LooseFilesPutBackByUndoAreWatchedAgainAtOnce)
{
    const ImageLibrary::Items items
        = photos(folder, { QStringLiteral("lake.jpg"), QStringLiteral("mist.jpg") });
    const ImageAsset& lake = items.at(0);
    open(items, QStringList { lake.path(), items.at(1).path() });
    library().selectedIDs.set({ lake.id(), items.at(1).id() });
    answerNext(QStringLiteral("Move to Trash"));
    perform(QStringLiteral("moveToTrash:"));
    const FileRechecks& rechecks = catalogWindow().controller().rechecks();
    const FolderWatching& watching = catalog->work().folderWatching();
    ASSERT_TRUE(test::waitUntil([&] {
        return library().assets->isEmpty() && !rechecks.focusDebounce().isActive() && settled()
            && !watching.starting() && watching.watched().contains(lake.path());
    }));

    perform(QStringLiteral("undoLastAction:"));
    ASSERT_TRUE(test::waitUntil([&] { return item(lake) && settled() && !watching.starting(); }));
    const QString renamed = QFileInfo(lake.path()).dir().filePath(QStringLiteral("lake at dawn.jpg"));
    ASSERT_TRUE(QFile::rename(lake.path(), renamed));
    ASSERT_TRUE(test::waitUntil([&] { return item(lake) && item(lake)->path() == renamed; }));
    EXPECT_TRUE(library().missingIDs->isEmpty());
}

// A file the application has just renamed, renamed again at once by another
// program: the application's own change of those paths holds back their
// news, but the second name is not one the application gave.
TEST_F(OwnWorkRoadsTest, AFileRenamedByAnotherProgramJustAfterTheApplicationRenamedItIsFollowed)
{
    const ImageLibrary::Items items
        = photos(folder, { QStringLiteral("lake.jpg"), QStringLiteral("mist.jpg") });
    const ImageAsset& lake = items.at(0);
    open(items, folder);
    const FolderWatching& watching = catalog->work().folderWatching();
    ASSERT_TRUE(
        test::waitUntil([&] { return settled() && !watching.starting() && !watching.watched().isEmpty(); }));
    const QDir dir = QFileInfo(lake.path()).dir();
    bool renamedHere = false;
    FileRename::rename(library(), lake.id(), QStringLiteral("lake by day.jpg"),
        [&](const FileRename::Outcome&) { renamedHere = true; });
    // The check that follows the rename has run: only the watcher can tell of what comes next.
    ASSERT_TRUE(test::waitUntil([&] {
        return renamedHere && item(lake)->path() == dir.filePath(QStringLiteral("lake by day.jpg"))
            && settled();
    }));
    const QString renamed = dir.filePath(QStringLiteral("lake at dawn.jpg"));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("lake by day.jpg")), renamed));
    ASSERT_TRUE(test::waitUntil([&] { return item(lake)->path() == renamed; }));
    EXPECT_TRUE(library().missingIDs->isEmpty());
}

} // namespace
} // namespace vt
