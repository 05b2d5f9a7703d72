#include "fileops/TrashPutBack.h"

#include "FileOpsFixtures.h"
#include "fileops/TrashAction.h"
#include "fileops/TrashWork.h"

#include <gtest/gtest.h>

#include <optional>

namespace vt {
namespace {

using test::FileCatalog;

bool settled()
{
    return !TrashWork::running();
}

// Trashes these items in one request and hands back its undo.
UndoableAction::MoveToTrash trash(FileCatalog& c, const QList<ImageAsset>& items)
{
    QStringList paths;
    for (const ImageAsset& item : items)
        paths << item.path();
    const qsizetype left = c.library.assets->size() - items.size();
    TrashAction::run(paths, c.library, c.prompts);
    EXPECT_TRUE(test::waitUntil([&] { return c.library.assets->size() == left && settled(); }));
    const auto* action = c.library.undoAction.get()
        ? c.library.undoAction.get()->as<UndoableAction::MoveToTrash>()
        : nullptr;
    EXPECT_TRUE(action);
    return action ? *action : UndoableAction::MoveToTrash {};
}

TEST(TrashPutBackTest, ItemsPutBackTogetherOntoTakenPlacesGetDistinctFreeNames)
{
    struct Case {
        const char* name;
        QStringList originals; // the names the items had, in trash order
        QStringList freeNames; // the names they come back under, in that order
    };
    const QList<Case> cases {
        // "a.jpg" would take "a 3.jpg" as "a 2.jpg" is taken, which is also the next name after "a 2.jpg".
        { "free names that meet", { "a.jpg", "a 2.jpg" }, { "a 3.jpg", "a 4.jpg" } },
        { "one place twice", { "a.jpg", "a.jpg" }, { "a 2.jpg", "a 3.jpg" } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FileCatalog c;
        // Each item goes to the Trash on its own, so one name can be trashed twice;
        // the undo puts them all back in one step.
        UndoableAction::MoveToTrash payload;
        QList<ImageAsset> items;
        for (qsizetype i = 0; i < k.originals.size(); ++i) {
            const ImageAsset item = c.add({ k.originals[i] }).first();
            ASSERT_TRUE(c.photos.write(k.originals[i], "trashed " + QByteArray::number(i)));
            items << item;
            payload.items += trash(c, { item }).items;
        }
        ASSERT_EQ(payload.items.size(), k.originals.size());
        for (const QString& name : k.originals)
            ASSERT_TRUE(c.photos.write(name, "newcomer " + name.toUtf8()));
        c.prompts->asked.clear();

        std::optional<DiskUndoOutcome> outcome;
        TrashPutBack::run(payload, c.library, c.prompts, [&](DiskUndoOutcome got) { outcome = got; });
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value() && settled(); }));
        EXPECT_EQ(*outcome, DiskUndoOutcome::keptBoth);
        // One keep-both question; no alert about files that did not come back.
        EXPECT_EQ(c.prompts->messages(),
            QStringList {
                QString::number(items.size()) + " items with these names already exist in their folders." });
        for (qsizetype i = 0; i < items.size(); ++i) {
            const ImageAsset* back = c.library.item(items[i].id());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->path(), c.photos.file(k.freeNames[i]));
            EXPECT_EQ(c.photos.read(k.freeNames[i]), "trashed " + QByteArray::number(i));
        }
        for (const QString& name : k.originals)
            EXPECT_EQ(c.photos.read(name), "newcomer " + name.toUtf8());
        EXPECT_TRUE(c.trashed().isEmpty());
    }
}

} // namespace
} // namespace vt
