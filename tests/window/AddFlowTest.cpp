#include "window/ui/AddFlow.h"

#include "CatalogWindowFixture.h"
#include "window/ui/FileListWindow.h"

#include <QDir>
#include <QImage>
#include <QTreeWidget>

namespace vt {
namespace {

class AddFlowTest : public windowtest::CatalogWindowFixture { };

TEST_F(AddFlowTest, ChooseFolderFillsAnUntouchedCatalog)
{
    Catalog fresh;
    CatalogWindow freshWindow(fresh);
    QDir().mkpath(folder.file(QStringLiteral("Shoot")));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Shoot/red.jpg"))));
    freshWindow.folderPicker
        = [&](QWidget*) { return std::optional<QString>(folder.file(QStringLiteral("Shoot"))); };
    MenuItemState choose { QStringLiteral("chooseFolder:") };
    freshWindow.controller().perform(choose);
    EXPECT_TRUE(test::waitUntil([&] { return fresh.library().assets->size() == 1; }));
    EXPECT_TRUE(fresh.library().assets->first().path().endsWith(QStringLiteral("red.jpg")));
}

TEST_F(AddFlowTest, FinishAddingAsksAboutEachMissingSource)
{
    // Nothing unfinished: the menu item is disabled, and the command itself beeps.
    EXPECT_FALSE(validated(QStringLiteral("finishAdding:")).enabled);
    controller().addFlow().finishAdding();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(alerts.isEmpty());

    QDir().mkpath(folder.file(QStringLiteral("there")));
    UnfinishedAdd record;
    record.sources
        << UnfinishedAdd::Source { folder.file(QStringLiteral("gone1")), std::nullopt, true, false }
        << UnfinishedAdd::Source { folder.file(QStringLiteral("gone2.jpg")), std::nullopt, false, false }
        << UnfinishedAdd::Source { folder.file(QStringLiteral("there")), std::nullopt, true, true };
    library().setRecord(record);
    ASSERT_TRUE(validated(QStringLiteral("finishAdding:")).enabled);
    // Finish Adding, then Skip for the first source; Cancel for the second.
    answers = { 0, 1, 2 };
    router.send(QStringLiteral("finishAdding:"));
    ASSERT_TRUE(test::waitUntil([&] { return alerts.size() == 3; }));
    EXPECT_TRUE(alerts[0].message.contains(QStringLiteral("stopped before it finished")));
    EXPECT_EQ(alerts[1].message, QString::fromUtf8("The folder \u201Cgone1\u201D cannot be found."));
    EXPECT_EQ(alerts[2].message, QString::fromUtf8("The file \u201Cgone2.jpg\u201D cannot be found."));
    ASSERT_TRUE(library().unfinishedAdd.get());
    EXPECT_EQ(library().unfinishedAdd.get()->sources.size(), 2);

    // "Don't Add the Rest" forgets the add.
    answers = { 2 };
    router.send(QStringLiteral("finishAdding:"));
    EXPECT_FALSE(library().unfinishedAdd.get().has_value());
}

TEST_F(AddFlowTest, FinishAddingIsRefusedWhileAScanRuns)
{
    QDir().mkpath(folder.file(QStringLiteral("there")));
    UnfinishedAdd record;
    record.sources << UnfinishedAdd::Source { folder.file(QStringLiteral("there")), std::nullopt, true,
        false };
    library().setRecord(record);
    library().isScanning.set(true);
    EXPECT_FALSE(validated(QStringLiteral("finishAdding:")).enabled);
    // The command itself, as a key may send it, beeps and asks nothing.
    answers = { 0 };
    controller().addFlow().finishAdding();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(alerts.isEmpty());
    ASSERT_TRUE(library().unfinishedAdd.get());
    EXPECT_EQ(library().unfinishedAdd.get()->sources, record.sources);

    // Once the scan is over the same command asks.
    library().isScanning.set(false);
    EXPECT_TRUE(validated(QStringLiteral("finishAdding:")).enabled);
    answers = { 1 };
    controller().addFlow().finishAdding();
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(AddFlowTest, FilesNotYetAddedListsTheFilesOfTheUnfinishedAdd)
{
    QDir().mkpath(folder.file(QStringLiteral("Shoot")));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Shoot/one.jpg"))));
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Shoot/two.jpg"))));
    UnfinishedAdd record;
    record.sources << UnfinishedAdd::Source { folder.file(QStringLiteral("Shoot")), std::nullopt, true,
        false };
    library().setRecord(record);
    router.send(QStringLiteral("showFilesNotYetAdded:"));
    ASSERT_TRUE(test::waitUntil([&] { return !FileListWindow::open().isEmpty(); }));
    FileListWindow* list = FileListWindow::open().first();
    EXPECT_TRUE(list->windowTitle().startsWith(QStringLiteral("2 Files Not Yet Added to ")));
    ASSERT_EQ(list->tables().size(), 1);
    EXPECT_EQ(list->tables().first()->topLevelItemCount(), 2);
}

} // namespace
} // namespace vt
