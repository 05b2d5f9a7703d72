/*
 * Opens real file list windows and works their tables, button and check box as a user would, while
 * callbacks set on each window stand in for the file manager, the beep and the alert. Those
 * callbacks must be set before a test calls showSelected, which goes through them and leaves its
 * traces in the fixture. Windows still open when a test ends are deleted by the fixture, so one
 * test's windows never reach the next. The last test looks at drawing instead, through a style
 * that records what the table asks for.
 */
#include "window/ui/FileListWindow.h"

#include "library/ImageLibrary.h"
#include "window/ui/WindowAlerts.h"

#include <QCheckBox>
#include <QMap>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vt {
namespace {

class FileListWindowTest : public ::testing::Test {
protected:
    QList<QStringList> revealed;
    int beeps = 0;

    // A file manager that answers, or none (the paths are noted either way).
    void fakeFileManager(FileListWindow& window, bool answers)
    {
        // The callback keeps a pointer to the fixture, so the window must not outlive it; TearDown
        // sees to that.
        window.showInFileManager = [this, answers](const QStringList& paths) {
            revealed << paths;
            return answers;
        };
    }
    void TearDown() override
    {
        // The loop runs over a copy, because a window leaves the open list as it is deleted.
        for (FileListWindow* window : QList<FileListWindow*>(FileListWindow::open()))
            delete window;
    }
};

TEST_F(FileListWindowTest, NoRowsOpenNothing)
{
    EXPECT_EQ(FileListWindow::show(QStringLiteral("T"), QStringLiteral("M"), {}), nullptr);
    EXPECT_TRUE(FileListWindow::open().isEmpty());
}

TEST_F(FileListWindowTest, OnePaneHoldsTheSelectionAndShowsItsRowsInOrder)
{
    // The third value groups the rows: the two under "One" share a table and "Two" gets its own,
    // hence two tables for three rows.
    const QList<FileListWindow::Row> rows { { QStringLiteral("/p/a.jpg"), QStringLiteral("A"),
                                                QStringLiteral("One") },
        { QStringLiteral("/p/b.jpg"), QStringLiteral("B"), QStringLiteral("One") },
        { QStringLiteral("/p/c.jpg"), QStringLiteral("C"), QStringLiteral("Two") } };
    FileListWindow* window = FileListWindow::show(QStringLiteral("T"), QStringLiteral("M"), rows);
    ASSERT_TRUE(window);
    window->beep = [this] { ++beeps; };
    fakeFileManager(*window, true);
    ASSERT_EQ(window->tables().size(), 2);
    QTreeWidget* first = window->tables()[0];
    QTreeWidget* second = window->tables()[1];
    // Column 2 holds the folder alone: /p/b.jpg gives /p.
    EXPECT_EQ(first->topLevelItem(1)->text(2), QStringLiteral("/p"));
    EXPECT_FALSE(window->showButton()->isEnabled());
    first->topLevelItem(1)->setSelected(true);
    first->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(window->showButton()->isEnabled());
    // Selecting in one table clears the other, but the button stays enabled because a row is still
    // selected.
    second->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(first->selectedItems().isEmpty());
    EXPECT_TRUE(window->showButton()->isEnabled());
    second->clearSelection();
    EXPECT_FALSE(window->showButton()->isEnabled());

    // Row 1 is selected before row 0, yet a.jpg is expected first below: the paths follow the
    // rows, not the order of selecting.
    first->topLevelItem(1)->setSelected(true);
    first->topLevelItem(0)->setSelected(true);
    window->showSelected();
    // Both files go out in one call, not one call each.
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed.first(), (QStringList { QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg") }));
    EXPECT_EQ(beeps, 0);
}

TEST_F(FileListWindowTest, WithoutAFileManagerAnAlertSaysWhereTheFilesAre)
{
    QList<WindowAlerts::Alert> alerts;
    const QList<FileListWindow::Row> rows { { QStringLiteral("/p/a.jpg"), QStringLiteral("A"),
        QStringLiteral("One") } };
    FileListWindow* window = FileListWindow::show(QStringLiteral("T"), QStringLiteral("M"), rows);
    ASSERT_TRUE(window);
    // Replies at once with a default answer, so nothing waits for a click. It writes to a local
    // list and must not be called after the test body.
    window->alertAsker = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        if (answered)
            answered({});
    };
    window->beep = [this] { ++beeps; };
    fakeFileManager(*window, false);
    window->tables()[0]->topLevelItem(0)->setSelected(true);
    window->showSelected();
    EXPECT_EQ(revealed.size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().window, window);
    // The path is split for the message: /p/a.jpg becomes the name a.jpg and the folder /p.
    EXPECT_EQ(
        alerts.first().message, QString::fromUtf8("No file manager answered. \u201Ca.jpg\u201D is in /p."));
    EXPECT_EQ(beeps, 0);
}

TEST_F(FileListWindowTest, TheToggleFollowsTheCatalogBothWays)
{
    ImageLibrary library;
    const QList<MediaFormats::Skipped> files { { QStringLiteral("/p/a.xyz"), QStringLiteral("XYZ") } };
    FileListWindow* one = FileListWindow::showSkipped(files, {}, QStringLiteral("Trip"), &library);
    FileListWindow* two = FileListWindow::showSkipped(files, {}, QStringLiteral("Trip"), &library);
    ASSERT_TRUE(one && two && one->toggleBox() && two->toggleBox());
    // The box is the reverse of the stored setting: ticked while skippedAlertOff is false.
    EXPECT_TRUE(one->toggleBox()->isChecked());
    one->toggleBox()->click();
    EXPECT_TRUE(library.skippedAlertOff.get());
    EXPECT_FALSE(two->toggleBox()->isChecked());
    library.skippedAlertOff.set(false);
    EXPECT_TRUE(one->toggleBox()->isChecked());
    EXPECT_TRUE(two->toggleBox()->isChecked());
}

// What a table asks its style to draw in each cell: the text and where it may be cut.
class CellRecorder : public QProxyStyle {
public:
    // Keyed by column, so a later row would overwrite an earlier one; the test below uses a single
    // row.
    QMap<int, Qt::TextElideMode> elide;
    QMap<int, QString> text;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        if (element == CE_ItemViewItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                // drawControl is const in QStyle, so the maps are filled through a cast.
                auto* self = const_cast<CellRecorder*>(this);
                self->elide[item->index.column()] = item->textElideMode;
                self->text[item->index.column()] = item->text;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

TEST_F(FileListWindowTest, NamesAndTypesAreCutInTheMiddleAndFoldersAtTheirStart)
{
    const QString type = QStringLiteral("PDF document: turned off in Settings ▸ File Types");
    const QList<FileListWindow::Row> rows {
        { QStringLiteral("/photos/a long folder/of folders/A rather long file name.pdf"), type, std::nullopt }
    };
    FileListWindow* window = FileListWindow::show(QStringLiteral("T"), QStringLiteral("M"), rows);
    ASSERT_TRUE(window);
    QTreeWidget* table = window->tables().value(0);
    ASSERT_TRUE(table);
    auto* recorder = new CellRecorder;
    table->setStyle(recorder);
    // Grabbing paints the viewport at once, without the window on screen, and so fills the
    // recorder.
    table->viewport()->grab();
    EXPECT_EQ(recorder->text.value(1), type);
    // ElideNone as the fallback makes a column that was never drawn fail.
    EXPECT_EQ(recorder->elide.value(0, Qt::ElideNone), Qt::ElideMiddle);
    EXPECT_EQ(recorder->elide.value(1, Qt::ElideNone), Qt::ElideMiddle);
    EXPECT_EQ(recorder->elide.value(2, Qt::ElideNone), Qt::ElideLeft);
    // A widget does not own the style set on it, and the style must outlive the widget: window
    // first, then recorder.
    delete window;
    delete recorder;
}

} // namespace
} // namespace vt
