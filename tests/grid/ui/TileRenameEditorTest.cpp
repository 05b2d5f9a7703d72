#include "grid/ui/TileRenameEditor.h"

#include "GridFixture.h"

#include <QLineEdit>

using namespace vt;
using namespace vt::gridtest;

namespace {

// Renaming in place, begun from the keys.
class TileRenameEditorTest : public GridFixture { };

} // namespace

TEST_F(TileRenameEditorTest, ReturnRenamesInPlace)
{
    make(10);
    std::optional<std::pair<QUuid, QString>> asked;
    view->renameRequested = [&](const QUuid& item, const QString& typed) { asked = { item, typed }; };
    // Two selected: taken, no edit.
    library.syncSelectionFromGrid(ids({ 1, 2 }), id(1));
    key(Qt::Key_Return);
    EXPECT_FALSE(view->isRenaming());
    // One selected: the base name is selected.
    library.selectSingle(id(1));
    key(Qt::Key_Return);
    ASSERT_TRUE(view->isRenaming());
    QLineEdit* editor = view->renameEditor();
    EXPECT_EQ(editor->text(), QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("IMG_0001"));
    // Escape puts the name back, renames nothing, and the grid keeps the focus.
    QTest::keyClicks(editor, QStringLiteral("zzz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(view->isRenaming());
    EXPECT_FALSE(asked);
    EXPECT_TRUE(view->hasFocus());
    // Typing a name and Return hands it over as typed.
    key(Qt::Key_Return);
    QTest::keyClicks(view->renameEditor(), QStringLiteral("Harbour "));
    QTest::keyClick(view->renameEditor(), Qt::Key_Return);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->first, id(1));
    EXPECT_EQ(asked->second, QStringLiteral("Harbour .JPG"));
    // The Return that ends the edit does not go on to open another one.
    EXPECT_FALSE(view->isRenaming());
    // Tab ends the edit and commits too.
    asked.reset();
    key(Qt::Key_Return);
    QTest::keyClick(view->renameEditor(), Qt::Key_Tab);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->second, QStringLiteral("IMG_0001.JPG"));
}

TEST_F(TileRenameEditorTest, NoRenameOfAMissingFile)
{
    make(10);
    library.missingIDs.set({ id(3) });
    library.selectSingle(id(3));
    key(Qt::Key_Return);
    EXPECT_FALSE(view->isRenaming());
}
