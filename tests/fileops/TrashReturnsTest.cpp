#include "fileops/TrashReturns.h"

#include "FileOpsFixtures.h"
#include "fileops/TrashAction.h"
#include "fileops/TrashWork.h"
#include "support/DesktopTrash.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::FileCatalog;

// Trashes these items in one request and hands back its undo.
UndoableAction::MoveToTrash trash(FileCatalog& c, const QList<ImageAsset>& items)
{
    QStringList paths;
    for (const ImageAsset& item : items)
        paths << item.path();
    const qsizetype left = c.library.assets->size() - items.size();
    TrashAction::run(paths, c.library, c.prompts);
    EXPECT_TRUE(test::waitUntil([&] { return c.library.assets->size() == left && !TrashWork::running(); }));
    const auto* action = c.library.undoAction.get()
        ? c.library.undoAction.get()->as<UndoableAction::MoveToTrash>()
        : nullptr;
    EXPECT_TRUE(action);
    return action ? *action : UndoableAction::MoveToTrash {};
}

QList<QUuid> idsOf(const QList<TrashedItem>& items)
{
    QList<QUuid> ids;
    for (const TrashedItem& item : items)
        ids << item.asset.id();
    return ids;
}

// Only the item's own file at its old path is its file back; a copy of it or a
// new file of the same bytes there is another file.
TEST(TrashReturnsTest, OnlyTheItemsOwnFileAtItsPlaceIsItBack)
{
    enum class There { itsFile, aCopy, newBytes, nothing };
    const struct {
        const char* name;
        There there;
        bool back;
    } cases[] = {
        { "put back by the desktop's Trash", There::itsFile, true },
        { "a copy of it made there", There::aCopy, false },
        { "a new file of the same bytes", There::newBytes, false },
        { "nothing there", There::nothing, false },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FileCatalog c;
        const ImageAsset item = c.add({ "a.jpg" }).first();
        const UndoableAction::MoveToTrash payload = trash(c, { item });
        ASSERT_EQ(payload.items.size(), 1);
        const QString trashed = payload.items[0].trashURL;
        switch (k.there) {
        case There::itsFile:
            ASSERT_FALSE(test::DesktopTrash::restore(trashed));
            break;
        case There::aCopy:
            ASSERT_TRUE(QFile::copy(trashed, item.path()));
            break;
        case There::newBytes:
            ASSERT_TRUE(c.photos.write("a.jpg", "a.jpg"));
            break;
        case There::nothing:
            break;
        }
        EXPECT_EQ(TrashReturns::isBack(payload.items[0].asset), k.back);
        EXPECT_EQ(idsOf(TrashReturns::waiting(c.library)), QList<QUuid> { item.id() });
    }
}

// Items taken back return to their own places with the selection left as it
// is; the undo keeps what is still in the Trash and goes with the last one.
TEST(TrashReturnsTest, ItemsTakenBackReturnToTheirPlacesAndLeaveTheUndo)
{
    FileCatalog c;
    const QList<ImageAsset> items = c.add({ "a.jpg", "b.jpg", "c.jpg", "d.jpg" });
    trash(c, { items[0], items[2] });
    c.library.selectedIDs.set({ items[3].id() });
    ASSERT_EQ(idsOf(TrashReturns::waiting(c.library)), (QList<QUuid> { items[0].id(), items[2].id() }));

    // Not waiting, or not asked for: nothing.
    EXPECT_TRUE(TrashReturns::takeBack(c.library, { items[1].id(), QUuid::createUuid() }).isEmpty());
    EXPECT_EQ(c.library.assets->size(), 2);

    const QList<TrashedItem> back = TrashReturns::takeBack(c.library, { items[2].id() });
    EXPECT_EQ(idsOf(back), QList<QUuid> { items[2].id() });
    EXPECT_EQ(c.paths(), (QStringList { items[1].path(), items[2].path(), items[3].path() }));
    EXPECT_EQ(c.library.assets->at(1).label(), LabelColor::green);
    EXPECT_EQ(c.library.selectedIDs.get(), ImageLibrary::IDSet { items[3].id() });
    const auto* rest = c.library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(rest);
    EXPECT_EQ(idsOf(rest->items), QList<QUuid> { items[0].id() });
    EXPECT_EQ(idsOf(TrashReturns::waiting(c.library)), QList<QUuid> { items[0].id() });

    // Its file added again as another item meanwhile: that item stays the only one.
    ImageAsset again(QUuid::createUuid(), items[0].path(), ImageAsset::extensionOf(items[0].path()));
    c.library.assets.set(c.library.assets.get() + ImageLibrary::Items { again });
    EXPECT_TRUE(TrashReturns::takeBack(c.library, { items[0].id() }).isEmpty());
    EXPECT_EQ(c.library.assets->size(), 4);
    ASSERT_TRUE(c.library.undoAction->has_value());
    const auto* still = c.library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(still);
    EXPECT_EQ(still->items.size(), 1);
    c.library.assets.set(c.library.assets->mid(0, 3));

    EXPECT_EQ(idsOf(TrashReturns::takeBack(c.library, { items[0].id() })), QList<QUuid> { items[0].id() });
    EXPECT_EQ(
        c.paths(), (QStringList { items[0].path(), items[1].path(), items[2].path(), items[3].path() }));
    EXPECT_FALSE(c.library.undoAction->has_value());
    EXPECT_TRUE(TrashReturns::waiting(c.library).isEmpty());
}

// Items the undo takes out of the catalog only stay with it; an undo of
// something else has nothing waiting.
TEST(TrashReturnsTest, TheUndoStaysForItemsTakenOutOfTheCatalogOnly)
{
    FileCatalog c;
    const QList<ImageAsset> items = c.add({ "a.jpg", "gone.jpg" });
    UndoableAction::MoveToTrash payload = trash(c, { items[0] });
    payload.catalogOnly.append({ items[1], 1, std::nullopt });
    c.library.assets.set({});
    c.library.setUndo(UndoableAction { payload });

    EXPECT_EQ(TrashReturns::takeBack(c.library, { items[0].id(), items[1].id() }).size(), 1);
    EXPECT_EQ(c.paths(), QStringList { items[0].path() });
    const auto* rest = c.library.undoAction.get()->as<UndoableAction::MoveToTrash>();
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->items.isEmpty());
    EXPECT_EQ(rest->catalogOnly, payload.catalogOnly);

    // Another step in the undo since: nothing waits any more.
    c.library.assets.set({});
    c.library.setUndo(UndoableAction { payload });
    ASSERT_EQ(TrashReturns::waiting(c.library).size(), 1);
    c.library.setUndo(UndoableAction { UndoableAction::Reorder { c.library.orderSnapshot(), true } });
    EXPECT_TRUE(TrashReturns::waiting(c.library).isEmpty());
    EXPECT_TRUE(TrashReturns::takeBack(c.library, { items[0].id() }).isEmpty());
    EXPECT_TRUE(c.library.assets->isEmpty());
}

} // namespace
} // namespace vt
