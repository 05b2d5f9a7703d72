#include "fileops/TrashAction.h"

#include "FileOpsFixtures.h"
#include "edits/UndoRunner.h"
#include "fileops/DiskUndo.h"
#include "fileops/TrashWork.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace vt {
namespace {

using test::FileCatalog;

// What the undo runner is handed for its disk work: the file operations.
struct DiskUndoWork {
    UndoRunner::FileWork work;
    explicit DiskUndoWork(std::shared_ptr<FilePrompts> prompts)
        : work(DiskUndo::fileWork(std::move(prompts)))
    {
    }
};

bool settled()
{
    return !TrashWork::running();
}

qint64 mtimeNs(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

TEST(TrashActionTest, TrashesAfterAskingAndUndoPutsFilesAndItemsBack)
{
    FileCatalog c;
    DiskUndoWork undo(c.prompts);
    const QList<ImageAsset> items = c.add({ "a.jpg", "sub/b.jpg", "c.jpg" });
    const struct timespec times[2] = { { 1000000000, 0 }, { 1234567890, 500 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(items[1].path()).constData(), times, 0), 0);
    c.library.selectedIDs.set({ items[0].id(), items[1].id() });

    TrashAction::run({ items[0].path(), items[1].path() }, c.library, c.prompts);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->size() == 1 && settled(); }));
    EXPECT_EQ(c.prompts->messages(), QStringList { "Move 2 items to the Trash?" });
    EXPECT_EQ(c.prompts->asked.first().buttons, (QStringList { "Move to Trash", "Cancel" }));
    EXPECT_EQ(c.trashed(), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_FALSE(QFileInfo::exists(items[0].path()));
    // The selection moves to the neighbour in the old order.
    EXPECT_EQ(c.library.selectedIDs.get(), ImageLibrary::IDSet { items[2].id() });
    ASSERT_TRUE(c.library.undoAction->has_value());
    const auto* action = c.library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(action);
    ASSERT_EQ(action->items.size(), 2);
    EXPECT_EQ(action->items[1].index, 1);
    EXPECT_EQ(action->items[1].trashURL, c.trashFiles() + "/b.jpg");

    UndoRunner::performUndo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->size() == 3 && settled(); }));
    EXPECT_EQ(c.paths(), (QStringList { items[0].path(), items[1].path(), items[2].path() }));
    EXPECT_EQ(c.photos.read("sub/b.jpg"), "sub/b.jpg");
    EXPECT_EQ(mtimeNs(items[1].path()), qint64(1234567890) * 1000000000 + 500);
    EXPECT_TRUE(c.trashed().isEmpty());
    EXPECT_TRUE(QDir(c.home.path() + "/data/Trash/info").isEmpty());
    EXPECT_EQ(c.library.assets->at(1).label(), LabelColor::green);
    EXPECT_FALSE(c.library.undoAction->has_value());
    EXPECT_TRUE(c.library.redoAction->has_value());

    // Redo trashes the same files again, without a question.
    UndoRunner::performRedo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->size() == 1 && settled(); }));
    EXPECT_EQ(c.trashed(), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_EQ(c.prompts->asked.size(), 1);
    EXPECT_TRUE(c.library.undoAction.get()->is<UndoableAction::MoveToTrash>());
}

TEST(TrashActionTest, OneFileThatCannotBeReachedRefusesTheWholeRequest)
{
    FileCatalog c;
    const QList<ImageAsset> items = c.add({ "a.jpg", "b.jpg", "c.jpg" });
    ASSERT_TRUE(QFile::remove(items[1].path()));
    TrashAction::run({ items[0].path(), items[1].path(), items[2].path() }, c.library, c.prompts);
    ASSERT_TRUE(test::waitUntil([&] { return c.beeps == 1 && settled(); }));
    EXPECT_EQ(c.library.transientStatus.get(),
        QStringLiteral("Cannot move to the Trash: the file cannot be reached. Press Delete to remove it from "
                       "the catalog."));
    EXPECT_TRUE(c.prompts->asked.isEmpty());
    EXPECT_TRUE(c.trashed().isEmpty());
    EXPECT_EQ(c.library.assets->size(), 3);
    EXPECT_FALSE(c.library.undoAction->has_value());

    // Items known to be missing are refused without looking at the disk.
    c.library.missingIDs.set({ items[0].id(), items[2].id() });
    TrashAction::run({ items[0].path(), items[2].path() }, c.library, c.prompts);
    ASSERT_TRUE(test::waitUntil([&] { return c.beeps == 2 && settled(); }));
    EXPECT_EQ(c.library.transientStatus.get(),
        QStringLiteral("Cannot move to the Trash: 2 files cannot be reached. Press Delete to remove them "
                       "from the catalog."));
    EXPECT_TRUE(QFileInfo::exists(items[0].path()));
}

TEST(TrashActionTest, ItemsTheCatalogKnowsCannotBeReachedRefuseTheRequest)
{
    // Each case marks the first of two items; its file stays on disk, so only
    // what the catalog knows refuses it.
    struct Case {
        const char* name;
        std::function<void(FileCatalog&, const ImageAsset&)> mark;
        bool refused;
        QByteArray bytesLeft; // what the marked item's path holds afterwards
    };
    const QList<Case> cases {
        { "another file now at its path",
            [](FileCatalog& c, const ImageAsset& item) {
                // Made while the old file still exists, so it cannot get the old file's number.
                ASSERT_TRUE(c.photos.write("other.tmp", "other"));
                ASSERT_EQ(::rename(QFile::encodeName(c.photos.file("other.tmp")).constData(),
                              QFile::encodeName(item.path()).constData()),
                    0);
                c.library.changedIDs.set({ item.id() });
            },
            true, "other" },
        { "found in the Trash",
            [](FileCatalog& c, const ImageAsset& item) {
                c.library.fileNotes.set({ { item.id(), FileNote::inTrash() } });
            },
            true, "a.jpg" },
        { "on a drive that is not connected",
            [](FileCatalog& c, const ImageAsset& item) {
                c.library.fileNotes.set({ { item.id(), FileNote::offline("Card") } });
            },
            true, "a.jpg" },
        // A note that says nothing about reaching the file is no refusal.
        { "only in the cloud",
            [](FileCatalog& c, const ImageAsset& item) {
                c.library.fileNotes.set({ { item.id(), FileNote::cloudOnly() } });
            },
            false, {} },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FileCatalog c;
        const QList<ImageAsset> items = c.add({ "a.jpg", "b.jpg" });
        k.mark(c, items[0]);
        if (::testing::Test::HasFatalFailure())
            return;
        TrashAction::run({ items[0].path(), items[1].path() }, c.library, c.prompts);
        ASSERT_TRUE(
            test::waitUntil([&] { return (c.beeps == 1 || c.library.assets->isEmpty()) && settled(); }));
        if (!k.refused) {
            EXPECT_EQ(c.prompts->messages(), QStringList { "Move 2 items to the Trash?" });
            EXPECT_EQ(c.trashed(), (QStringList { "a.jpg", "b.jpg" }));
            continue;
        }
        EXPECT_EQ(c.beeps, 1);
        EXPECT_EQ(c.library.transientStatus.get(),
            QStringLiteral("Cannot move to the Trash: the file cannot be reached. Press Delete to remove it "
                           "from the catalog."));
        EXPECT_TRUE(c.prompts->asked.isEmpty());
        EXPECT_TRUE(c.trashed().isEmpty());
        EXPECT_EQ(c.photos.read("a.jpg"), k.bytesLeft);
        EXPECT_EQ(c.photos.read("b.jpg"), "b.jpg");
        EXPECT_EQ(c.library.assets->size(), 2);
        EXPECT_FALSE(c.library.undoAction->has_value());
    }
}

TEST(TrashActionTest, CancelChangesNothingAndASecondRequestMeanwhileBeeps)
{
    FileCatalog c;
    const QList<ImageAsset> items = c.add({ "a.jpg" });
    c.prompts->answers = { 1 };
    TrashAction::run({ items[0].path() }, c.library, c.prompts);
    // While the first request checks its files, another one only beeps.
    TrashAction::run({ items[0].path() }, c.library, c.prompts);
    EXPECT_EQ(c.beeps, 1);
    ASSERT_TRUE(test::waitUntil([&] { return c.prompts->asked.size() == 1 && settled(); }));
    EXPECT_EQ(c.prompts->messages(), QStringList { "Move 1 item to the Trash?" });
    EXPECT_TRUE(QFileInfo::exists(items[0].path()));
    EXPECT_EQ(c.library.assets->size(), 1);
    EXPECT_FALSE(c.library.undoAction->has_value());
}

TEST(TrashActionTest, FilesThatFailToMoveStayAndAreReported)
{
    FileCatalog c;
    const QList<ImageAsset> items = c.add({ "a.jpg", "b.jpg" });
    // One file vanishes between the question and the move.
    TrashAction::perform({ items[0].path(), c.photos.file("gone.jpg") }, {}, c.library, c.prompts);
    ASSERT_TRUE(test::waitUntil([&] { return c.prompts->asked.size() == 1 && settled(); }));
    EXPECT_EQ(c.prompts->asked.first().message, QStringLiteral("1 file could not be moved to the Trash"));
    EXPECT_EQ(c.prompts->asked.first().informative, QStringLiteral("The file stayed in place."));
    // No item has the vanished path: nothing to select.
    EXPECT_EQ(c.prompts->asked.first().buttons, QStringList { "OK" });
    EXPECT_EQ(c.paths(), QStringList { items[1].path() });
    const auto* action = c.library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->items.size(), 1);
}

TEST(TrashActionTest, PutBackOntoATakenPlaceAsksAndKeepsBoth)
{
    FileCatalog c;
    DiskUndoWork undo(c.prompts);
    const QList<ImageAsset> items = c.add({ "a.jpg" });
    TrashAction::run({ items[0].path() }, c.library, c.prompts);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->isEmpty() && settled(); }));
    ASSERT_TRUE(c.photos.write("a.jpg", "newcomer"));

    // Declined: nothing moves and the undo stays.
    c.prompts->answers = { 1 };
    UndoRunner::performUndo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return c.prompts->asked.size() == 2 && settled(); }));
    const FilePrompts::Alert question = c.prompts->asked.last();
    EXPECT_EQ(question.message,
        QStringLiteral("An item named \u201Ca.jpg\u201D already exists in the folder \u201C")
            + QFileInfo(c.photos.path()).fileName() + QStringLiteral("\u201D."));
    EXPECT_EQ(question.buttons, (QStringList { "Put Back as \u201Ca 2.jpg\u201D", "Leave in Trash" }));
    EXPECT_TRUE(c.library.assets->isEmpty());
    EXPECT_TRUE(c.library.undoAction->has_value());
    EXPECT_EQ(c.trashed(), QStringList { "a.jpg" });

    c.prompts->answers = { 0 };
    UndoRunner::performUndo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->size() == 1 && settled(); }));
    EXPECT_EQ(c.library.assets->at(0).path(), c.photos.file("a 2.jpg"));
    EXPECT_EQ(c.photos.read("a 2.jpg"), "a.jpg");
    EXPECT_EQ(c.photos.read("a.jpg"), "newcomer");
    // Kept both: neither undo nor redo.
    EXPECT_FALSE(c.library.undoAction->has_value());
    EXPECT_FALSE(c.library.redoAction->has_value());
}

TEST(TrashActionTest, RedoOfATrashWhoseFileChangedSinceIsRefused)
{
    FileCatalog c;
    DiskUndoWork undo(c.prompts);
    const QList<ImageAsset> items = c.add({ "a.jpg" });
    TrashAction::run({ items[0].path() }, c.library, c.prompts);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->isEmpty() && settled(); }));
    UndoRunner::performUndo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->size() == 1 && settled(); }));
    // Another file now stands at the path (made while the old one still exists,
    // so it cannot get the old file's number).
    ASSERT_TRUE(c.photos.write("other.tmp", "other"));
    ASSERT_EQ(::rename(QFile::encodeName(c.photos.file("other.tmp")).constData(),
                  QFile::encodeName(items[0].path()).constData()),
        0);
    UndoRunner::performRedo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return c.prompts->asked.size() == 2 && settled(); }));
    EXPECT_EQ(c.prompts->asked.last().message, QStringLiteral("This cannot be redone."));
    EXPECT_EQ(c.prompts->asked.last().informative,
        QStringLiteral("The file has been moved or changed since. Nothing was moved to the Trash."));
    EXPECT_EQ(c.photos.read("a.jpg"), "other");
    EXPECT_FALSE(c.library.redoAction->has_value());
}

// A catalog of an earlier version holds identities without origin: the stamp
// confirms that the file put back is still the item's, and redo goes ahead.
TEST(TrashActionTest, RedoOfATrashTakesAnIdentityStoredWithoutOriginByItsStamp)
{
    FileCatalog c;
    DiskUndoWork undo(c.prompts);
    const QList<ImageAsset> items = c.add({ "a.jpg" });
    ImageLibrary::Items stored = c.library.assets.get();
    ASSERT_TRUE(stored[0].identity());
    stored[0].setIdentity(FileIdentity { stored[0].identity()->volumeID, stored[0].identity()->fileID });
    stored[0].setFileStamp(FileStamp::of(items[0].path()));
    c.library.assets.set(stored);
    TrashAction::run({ items[0].path() }, c.library, c.prompts);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->isEmpty() && settled(); }));
    UndoRunner::performUndo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->size() == 1 && settled(); }));
    UndoRunner::performRedo(c.library, undo.work);
    ASSERT_TRUE(test::waitUntil(
        [&] { return (c.library.assets->isEmpty() || c.prompts->asked.size() == 2) && settled(); }));
    EXPECT_EQ(c.prompts->asked.size(), 1);
    EXPECT_EQ(c.trashed(), QStringList { "a.jpg" });
}

} // namespace
} // namespace vt
