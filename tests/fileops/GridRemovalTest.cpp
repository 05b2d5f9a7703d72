#include "fileops/GridRemoval.h"

#include "FileOpsFixtures.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(GridRemovalTest, QuestionNamesOneItemShortenedOrCountsMany)
{
    test::ScriptedPrompts prompts;
    const QString forty(40, u'n');
    const QString fortyOne
        = QStringLiteral("abcdefghijklmnopqrs") + QString(2, u'x') + QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    GridRemoval::confirm(prompts, 1, forty);
    GridRemoval::confirm(prompts, 1, fortyOne);
    GridRemoval::confirm(prompts, 1, {});
    GridRemoval::confirm(prompts, 1500, {});
    ASSERT_EQ(prompts.asked.size(), 4);
    EXPECT_EQ(prompts.asked[0].message,
        QStringLiteral("Remove \u201C") + forty + QStringLiteral("\u201D from the catalog?"));
    EXPECT_EQ(prompts.asked[1].message,
        QStringLiteral("Remove \u201Cabcdefghijklmnopqrs\u2026ABCDEFGHIJKLMNOPQRST\u201D from the catalog?"));
    EXPECT_EQ(prompts.asked[1].informative, QStringLiteral("The file itself will not be deleted."));
    EXPECT_EQ(prompts.asked[2].message, QStringLiteral("Remove this item from the catalog?"));
    EXPECT_EQ(prompts.asked[3].message,
        QStringLiteral("Remove these ") + QLocale().toString(1500)
            + QStringLiteral(" items from the catalog?"));
    EXPECT_EQ(prompts.asked[3].informative, QStringLiteral("The files themselves will not be deleted."));
    EXPECT_EQ(prompts.asked[3].buttons, (QStringList { "Remove from Catalog", "Cancel" }));
}

TEST(GridRemovalTest, RemovesOnlyWhenConfirmed)
{
    test::FileCatalog c;
    const QList<ImageAsset> items = c.add({ "a.jpg", "b.jpg" });
    c.library.selectedIDs.set({ items[0].id() });
    c.prompts->answers = { 1, 0 };
    GridRemoval::removeSelected(c.library, *c.prompts);
    EXPECT_EQ(c.library.assets->size(), 2);
    GridRemoval::removeSelected(c.library, *c.prompts);
    EXPECT_EQ(c.paths(), QStringList { items[1].path() });
    EXPECT_TRUE(c.library.undoAction.get()->is<UndoableAction::RemoveFromGrid>());
    EXPECT_EQ(c.prompts->asked.first().message, QStringLiteral("Remove \u201Ca.jpg\u201D from the catalog?"));
    // The file stays.
    EXPECT_TRUE(QFileInfo::exists(items[0].path()));
}

} // namespace
} // namespace vt
