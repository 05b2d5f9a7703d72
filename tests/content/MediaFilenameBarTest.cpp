/*
 * Checks the rename bar at two levels: the pure rules for which part of a name is selected, when a
 * click opens the editor and which item is in focus, then the widget that applies them. The
 * fixture replaces the bar's clock and its rename function, so a pause is just a number and a
 * committed name lands in a list. Each widget test waits for the editor to gain focus before
 * sending keys, replacing its text or closing the bar.
 */
#include "content/ui/MediaFilenameBar.h"
#include "content/MediaFilenameModel.h"
#include "library/LabelSwatches.h"
#include "support/TestSupport.h"

#include "ContentFixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(MediaFilenameModelTest, TheNameBeforeItsExtensionIsSelected)
{
    // The selection stops at the last dot, so "archive.tar.gz" gives 11 and keeps ".tar" in it.
    // With no dot the whole name is taken, and a leading dot leaves an empty selection.
    EXPECT_EQ(MediaFilenameModel::nameSelection("photo.jpg"), qMakePair(0, 5));
    EXPECT_EQ(MediaFilenameModel::nameSelection("archive.tar.gz"), qMakePair(0, 11));
    EXPECT_EQ(MediaFilenameModel::nameSelection("README"), qMakePair(0, 6));
    EXPECT_EQ(MediaFilenameModel::nameSelection(".jpg"), qMakePair(0, 0));
}

TEST(MediaFilenameModelTest, OnlyASecondClickAfterAPauseOpensTheRename)
{
    MediaFilenameModel::Taps taps;
    EXPECT_FALSE(taps.click(10.0, 0.5));
    EXPECT_FALSE(taps.click(10.2, 0.5)); // a double click
    EXPECT_FALSE(taps.click(10.4, 0.5)); // a third quick click
    // The gap since the last click is 0.6, over the 0.5 limit, while the earlier gaps of 0.2 were
    // under it.
    EXPECT_TRUE(taps.click(11.0, 0.5));
    // The click that opened the rename also cleared the state, so this one starts over despite the
    // long gap.
    EXPECT_FALSE(taps.click(20.0, 0.5)); // arms again
    EXPECT_TRUE(taps.click(60.0, 0.5)); // no upper bound on the pause
}

TEST(MediaFilenameModelTest, TheFocusedItemIsTheShownAnchorThenSelectionThenFirst)
{
    ImageLibrary library;
    EXPECT_EQ(MediaFilenameModel::focusedAsset(library), nullptr);
    const QList<ImageAsset> items = test::fill(library, 3, { LabelColor::red });
    EXPECT_EQ(MediaFilenameModel::focusedAsset(library)->id(), items[0].id());
    library.selectedIDs.set({ items[2].id() });
    EXPECT_EQ(MediaFilenameModel::focusedAsset(library)->id(), items[2].id());
    library.anchorID.set(items[0].id());
    library.hiddenLabelClasses.set({ 1 }); // the anchor is not shown
    EXPECT_EQ(MediaFilenameModel::focusedAsset(library)->id(), items[2].id());
}

struct MediaFilenameBarTest : ::testing::Test {
    ImageLibrary library;
    QList<ImageAsset> items;
    // Held by pointer so that a test can destroy the bar while its editor is open.
    std::unique_ptr<MediaFilenameBar> bar;
    double clock = 100;
    QList<QPair<QUuid, QString>> renames;
    MediaFilenameBarTest()
    {
        items = test::fill(library, 2, { LabelColor::blue });
        bar = std::make_unique<MediaFilenameBar>(library);
        bar->now = [this] { return clock; };
        bar->renameFile = [this](ImageLibrary&, const QUuid& id, const QString& typed) {
            renames.append({ id, typed });
        };
        bar->resize(500, 22);
        bar->show();
        // Without an active window the editor would not get the keyboard focus the tests wait for.
        QApplication::setActiveWindow(bar.get());
    }
};

TEST_F(MediaFilenameBarTest, NameInItsLabelColourAndARenameCommitted)
{
    EXPECT_EQ(bar->shownName(), "p0.jpg");
    EXPECT_EQ(bar->nameColor(), LabelSwatches::displayColor(LabelColor::blue));
    bar->clickName();
    EXPECT_FALSE(bar->renaming());
    // Moves the fake clock well past the double-click pause, so the second click opens the editor
    // without a real wait.
    clock += 5;
    bar->clickName();
    ASSERT_TRUE(bar->renaming());
    ASSERT_TRUE(test::waitUntil([&] { return bar->editor()->hasFocus(); }));
    EXPECT_EQ(bar->editor()->selectedText(), "p0");
    bar->editor()->setText("beach.jpg");
    QTest::keyClick(bar->editor(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !bar->renaming(); }));
    EXPECT_EQ(renames, (QList<QPair<QUuid, QString>> { { items[0].id(), "beach.jpg" } }));
}

TEST_F(MediaFilenameBarTest, EscapeCancelsAndMissingFilesCannotBeRenamed)
{
    bar->beginRename();
    ASSERT_TRUE(test::waitUntil([&] { return bar->editor()->hasFocus(); }));
    QTest::keyClick(bar->editor(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !bar->renaming(); }));
    EXPECT_TRUE(renames.isEmpty());

    library.missingIDs.set({ items[0].id() });
    bar->beginRename();
    EXPECT_FALSE(bar->renaming());
}

TEST_F(MediaFilenameBarTest, ClosingWhileRenamingCommitsNothing)
{
    bar->beginRename();
    ASSERT_TRUE(test::waitUntil([&] { return bar->editor()->hasFocus(); }));
    bar->editor()->setText("half typed.jpg");
    // The editor loses its focus as it is deleted, after the bar's own members.
    bar.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(renames.isEmpty());
}

} // namespace
} // namespace vt
