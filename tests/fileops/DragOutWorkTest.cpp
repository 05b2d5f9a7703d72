#include "fileops/DragOutWork.h"

#include "FileOpsFixtures.h"
#include "fileops/TrashPutBack.h"
#include "fileops/TrashReturns.h"
#include "fileops/TrashWork.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFileState.h"
#include "library/MovedFileFacts.h"
#include "support/DesktopTrash.h"
#include "support/RecordingChecks.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace vt {
namespace {

using namespace vt::test;

using Outcome = DragOutResolver::Outcome;

// A catalog of real files in a temporary folder, dragged out with no folders
// followed: moves on the same drive are found through the bookmarks.
class DragOutWorkTest : public ::testing::Test {
protected:
    TempFolder root;
    ImageLibrary library;
    RecordingChecks checks;
    std::unique_ptr<DragOutWork> work;
    QStringList statuses;
    Subscription statusLog;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDir().mkpath(root.file("src"));
        QDir().mkpath(root.file("dest"));
        library.setFileChecks(&checks);
        DragOutWork::Seams seams;
        seams.roots = QStringList {};
        work = std::make_unique<DragOutWork>(library, seams);
        statusLog = library.transientStatus.subscribe([this](const std::optional<QString>& text) {
            if (text)
                statuses << *text;
        });
    }
    void TearDown() override
    {
        statusLog.cancel();
        work.reset();
        library.setFileChecks(nullptr);
        QLocale::setDefault(QLocale::system());
    }

    ImageAsset add(const QString& name)
    {
        const QString path = root.file("src/" + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        ImageAsset item(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
        library.assets.set(library.assets.get() + ImageLibrary::Items { item });
        return item;
    }
    QString pathOf(const QUuid& id) const
    {
        const ImageAsset* item = library.item(id);
        return item ? item->path() : QString();
    }
    // Begins a drag and waits until the drag start's background pass is in.
    DragOutSessions::SessionPtr begin(const QList<QUuid>& ids)
    {
        const int number = library.beginDragOut(ids);
        const DragOutSessions::SessionPtr session = work->sessions().session(number);
        EXPECT_TRUE(session);
        EXPECT_TRUE(waitUntil([&] { return session->bookmarks.has_value(); }));
        return session;
    }
};

TEST_F(DragOutWorkTest, FilesMovedOnTheirDriveAreFollowedWithOneUndo)
{
    const ImageAsset a = add("a.jpg");
    const ImageAsset b = add("b.jpg");
    const DragOutSessions::SessionPtr session = begin({ a.id(), b.id() });
    EXPECT_EQ(library.dragOutShield(), (QSet<QUuid> { a.id(), b.id() }));

    // The drop target moves both files into another folder.
    ASSERT_TRUE(QFile::rename(a.path(), root.file("dest/a.jpg")));
    ASSERT_TRUE(QFile::rename(b.path(), root.file("dest/b.jpg")));
    library.endDragOut(session->number, Qt::MoveAction);
    ASSERT_TRUE(waitUntil([&] { return !work->settling(session->number) && !work->sessions().session(1); }));

    EXPECT_EQ(pathOf(a.id()), root.file("dest/a.jpg"));
    EXPECT_EQ(pathOf(b.id()), root.file("dest/b.jpg"));
    ASSERT_TRUE(library.undoAction.get());
    const auto* undo = library.undoAction.get()->as<UndoableAction::DragOutMove>();
    ASSERT_TRUE(undo);
    ASSERT_EQ(undo->moves.size(), 2);
    for (const MovedFile& moved : undo->moves) {
        EXPECT_TRUE(moved.id == a.id() || moved.id == b.id());
        EXPECT_TRUE(moved.originalURL.startsWith(root.file("src/")));
        EXPECT_TRUE(moved.destinationURL.startsWith(root.file("dest/")));
        EXPECT_TRUE(moved.identity);
    }
    EXPECT_TRUE(statuses.contains(QStringLiteral("2 files moved.")));
    EXPECT_TRUE(library.dragOutShield().isEmpty());
    EXPECT_TRUE(work->dragUndo().isEmpty());
    // Same drive: no alert about another drive.
    EXPECT_FALSE(library.movedToDriveAlert.get());
}

// The record behind Undo Move is the moved file's own: unchanged, it matches
// at the precision the disk keeps its time, also where only size and time can
// confirm it (a drive that gives no origin).
TEST_F(DragOutWorkTest, TheUndoRecordMatchesItsUnchangedFile)
{
    const ImageAsset a = add("a.jpg");
    const struct timespec times[2] = { { 1200000000, 0 }, { 1200000000, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a.path()).constData(), times, 0), 0);
    const DragOutSessions::SessionPtr session = begin({ a.id() });
    ASSERT_TRUE(QFile::rename(a.path(), root.file("dest/a.jpg")));
    library.endDragOut(session->number, Qt::MoveAction);
    ASSERT_TRUE(waitUntil([&] { return !work->settling(session->number) && !work->sessions().session(1); }));
    ASSERT_TRUE(library.undoAction.get());
    const auto* undo = library.undoAction.get()->as<UndoableAction::DragOutMove>();
    ASSERT_TRUE(undo);
    ASSERT_EQ(undo->moves.size(), 1);
    MovedFile record = undo->moves.at(0);
    EXPECT_TRUE(MovedFileFacts::isSameFile(record, root.file("dest/a.jpg")));
    ASSERT_TRUE(record.identity);
    record.identity->origin.reset();
    EXPECT_TRUE(MovedFileFacts::isSameFile(record, root.file("dest/a.jpg")));
    record.identity.reset();
    EXPECT_TRUE(MovedFileFacts::isSameFile(record, root.file("dest/a.jpg")));
}

// An identity stored by an earlier version has no origin: the item's stamp
// confirms that the file found through the bookmark is its file.
TEST_F(DragOutWorkTest, AnIdentityStoredWithoutOriginIsConfirmedByTheStamp)
{
    const ImageAsset a = add("a.jpg");
    const std::optional<FileIdentity> read = FileIdentity::of(a.path());
    ASSERT_TRUE(read && read->origin);
    ImageLibrary::Items items = library.assets.get();
    items[0].setIdentity(FileIdentity { read->volumeID, read->fileID });
    items[0].setFileStamp(FileStamp::of(a.path()));
    library.assets.set(items);
    const DragOutSessions::SessionPtr session = begin({ a.id() });
    ASSERT_TRUE(QFile::rename(a.path(), root.file("dest/a.jpg")));
    library.endDragOut(session->number, Qt::MoveAction);
    ASSERT_TRUE(waitUntil([&] { return !work->settling(session->number) && !work->sessions().session(1); }));
    EXPECT_EQ(pathOf(a.id()), root.file("dest/a.jpg"));
}

TEST_F(DragOutWorkTest, SettlingWaitsForTheEndOfTheDrag)
{
    const ImageAsset a = add("a.jpg");
    const DragOutSessions::SessionPtr session = begin({ a.id() });
    work->settle(session);
    EXPECT_FALSE(work->settling(session->number));
    // An unknown item makes no target.
    const int other = library.beginDragOut({ QUuid::createUuid() });
    EXPECT_TRUE(work->sessions().session(other)->originals.isEmpty());
}

TEST_F(DragOutWorkTest, BatchesOfOneSessionBuildOneUndo)
{
    QList<ImageAsset> items;
    QHash<QUuid, Outcome> first;
    QHash<QUuid, Outcome> second;
    for (int i = 0; i < 180; ++i) {
        items << add(QStringLiteral("f%1.jpg").arg(i));
        (i < 150 ? first : second)
            .insert(
                items.last().id(), Outcome::moved(root.file(QStringLiteral("dest/f%1.jpg").arg(i)), false));
    }
    QList<QUuid> ids;
    for (const ImageAsset& item : items)
        ids << item.id();
    const int number = library.beginDragOut(ids);
    const DragOutSessions::SessionPtr session = work->sessions().session(number);
    ASSERT_TRUE(work->sessions().end(number, 0, library.clock.now()));

    EXPECT_EQ(work->apply(first, session, {}).moved.size(), 150);
    EXPECT_EQ(work->apply(second, session, {}).moved.size(), 30);
    const auto* undo = library.undoAction.get()->as<UndoableAction::DragOutMove>();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->moves.size(), 180);
    EXPECT_EQ(statuses.last(), QStringLiteral("180 files moved."));
    EXPECT_EQ(work->dragUndo().value(number).size(), 180);
    EXPECT_EQ(pathOf(items.last().id()), root.file("dest/f179.jpg"));

    // Nothing but files left in place changes nothing.
    const qsizetype shown = statuses.size();
    EXPECT_TRUE(work->apply({ { items.first().id(), Outcome::notMoved() } }, session, {}).moved.isEmpty());
    EXPECT_EQ(statuses.size(), shown);
}

TEST_F(DragOutWorkTest, LostFilesAreCheckedAgainAndAnnounced)
{
    const ImageAsset a = add("a.jpg");
    const ImageAsset b = add("b.jpg");
    const int number = library.beginDragOut({ a.id(), b.id() });
    const DragOutSessions::SessionPtr session = work->sessions().session(number);
    ASSERT_TRUE(work->sessions().end(number, 0, library.clock.now()));
    const QDateTime before = library.clock.now();
    work->apply({ { a.id(), Outcome::lost() }, { b.id(), Outcome::lost() } }, session, {});
    EXPECT_EQ(library.pendingDragOutMoveIDs, (QSet<QUuid> { a.id(), b.id() }));
    EXPECT_GE(library.pendingDragOutMoveDeadline, before.addSecs(30));
    ASSERT_EQ(checks.calls.size(), 1);
    EXPECT_EQ(checks.calls.first().only, (QSet<QUuid> { a.id(), b.id() }));
    EXPECT_EQ(checks.calls.first().mode, NetworkCheckRule::Mode::always);
    EXPECT_EQ(statuses.last(),
        QStringLiteral(
            "2 files were moved, but Vantorelle could not find where. Use Find \u25b8 Locate Missing\u2026 "
            "to find them."));
}

TEST_F(DragOutWorkTest, ItemsRenamedMeanwhileLeaveWithoutAnOutcome)
{
    const ImageAsset a = add("a.jpg");
    const DragOutSessions::SessionPtr session = begin({ a.id() });
    LibraryFileState::followQuietly(library, { { a.id(), root.file("src/renamed.jpg") } });
    library.endDragOut(session->number, 0);
    ASSERT_TRUE(waitUntil([&] { return !work->sessions().session(session->number); }));
    EXPECT_EQ(pathOf(a.id()), root.file("src/renamed.jpg"));
    EXPECT_FALSE(library.undoAction.get());
    EXPECT_TRUE(library.dragOutShield().isEmpty());
}

// Dropped on the desktop's Trash, which its file manager empties into the
// Trash's folder: the catalog takes that as its own Move to Trash, one undo
// for the drop that puts the files and items back, and says nothing of files
// it could not find.
TEST_F(DragOutWorkTest, FilesDroppedOnTheDesktopsTrashAreAMoveToTrash)
{
    ASSERT_TRUE(QDir().mkpath(root.file("home/data")));
    test::ScopedEnv home("HOME", root.file("home").toUtf8());
    test::ScopedEnv data("XDG_DATA_HOME", root.file("home/data").toUtf8());
    QList<ImageAsset> items { add("a.jpg"), add("b.jpg"), add("c.jpg") };
    ImageLibrary::Items withIdentity = library.assets.get();
    for (ImageAsset& item : withIdentity)
        item.setIdentity(FileIdentity::of(item.path()));
    library.assets.set(withIdentity);
    library.selectedIDs.set({ items[0].id(), items[1].id() });
    const DragOutSessions::SessionPtr session = begin({ items[0].id(), items[1].id() });

    const std::optional<QString> trashing = test::DesktopTrash::trash({ items[0].path(), items[1].path() });
    ASSERT_FALSE(trashing) << trashing->toStdString();
    library.endDragOut(session->number, Qt::MoveAction);
    ASSERT_TRUE(waitUntil([&] { return !work->settling(session->number) && !work->sessions().session(1); }));

    const QString trash = root.file("home/data/Trash");
    EXPECT_EQ(library.assets->size(), 1);
    EXPECT_EQ(pathOf(items[2].id()), items[2].path());
    EXPECT_EQ(library.selectedIDs.get(), ImageLibrary::IDSet { items[2].id() });
    ASSERT_TRUE(library.undoAction.get());
    const auto* undo = library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(undo);
    ASSERT_EQ(undo->items.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(undo->items[i].asset.id(), items[i].id());
        EXPECT_EQ(undo->items[i].index, i);
        EXPECT_EQ(undo->items[i].trashURL, test::DesktopTrash::whereTrashed(items[i].path(), trash));
    }
    EXPECT_TRUE(checks.calls.isEmpty());
    EXPECT_TRUE(library.pendingDragOutMoveIDs.isEmpty());
    for (const QString& status : std::as_const(statuses))
        EXPECT_FALSE(status.contains(QStringLiteral("could not find where"))) << status.toStdString();
    EXPECT_TRUE(work->dragUndo().isEmpty());

    auto prompts = std::make_shared<test::ScriptedPrompts>();
    std::optional<DiskUndoOutcome> outcome;
    TrashPutBack::run(*undo, library, prompts, [&](DiskUndoOutcome got) { outcome = got; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value() && !TrashWork::running(); }));
    EXPECT_EQ(*outcome, DiskUndoOutcome::full);
    EXPECT_TRUE(prompts->asked.isEmpty());
    for (qsizetype i = 0; i < 3; ++i) {
        ASSERT_LT(i, library.assets->size());
        EXPECT_EQ(library.assets->at(i).id(), items[i].id());
        EXPECT_TRUE(QFileInfo::exists(items[i].path()));
    }
    EXPECT_TRUE(QDir(trash + "/files").isEmpty());
    EXPECT_TRUE(QDir(trash + "/info").isEmpty());
}

// A drop on the Trash settled in several batches is one Move to Trash whose
// items keep the places they had before the drop.
TEST_F(DragOutWorkTest, BatchesOfOneDropOnTheTrashBuildOneUndo)
{
    QList<ImageAsset> items;
    QList<QUuid> ids;
    for (int i = 0; i < 6; ++i) {
        items << add(QStringLiteral("f%1.jpg").arg(i));
        ids << items.last().id();
    }
    const auto trashed = [&](std::initializer_list<int> which) {
        QHash<QUuid, Outcome> outcomes;
        for (const int i : which)
            outcomes.insert(
                ids[i], Outcome::trashed(root.file(QStringLiteral("Trash/files/f%1.jpg").arg(i))));
        return outcomes;
    };
    const int number = library.beginDragOut(ids);
    const DragOutSessions::SessionPtr session = work->sessions().session(number);
    ASSERT_TRUE(work->sessions().end(number, 0, library.clock.now()));

    EXPECT_TRUE(work->apply(trashed({ 1, 4 }), session, {}).moved.isEmpty());
    EXPECT_TRUE(work->apply(trashed({ 2, 5 }), session, {}).moved.isEmpty());
    EXPECT_EQ(library.assets->size(), 2);
    const auto* undo = library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(undo);
    QHash<QUuid, qsizetype> indexes;
    for (const TrashedItem& item : undo->items)
        indexes.insert(item.asset.id(), item.index);
    EXPECT_EQ(
        indexes, (QHash<QUuid, qsizetype> { { ids[1], 1 }, { ids[2], 2 }, { ids[4], 4 }, { ids[5], 5 } }));

    // All back together: the order of before the drop.
    TrashReturns::takeBack(library, QSet<QUuid>(ids.cbegin(), ids.cend()));
    QList<QUuid> order;
    for (const ImageAsset& item : library.assets.get())
        order << item.id();
    EXPECT_EQ(order, ids);
}

} // namespace
} // namespace vt
