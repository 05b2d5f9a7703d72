#include "content/ui/TabCycle.h"
#include "content/TabOrder.h"
#include "content/ui/ContentView.h"
#include "content/ui/NamedTextField.h"
#include "platform/ui/CommandRouter.h"

#include "ContentFixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(TabOrderTest, FieldsGoInReadingOrder)
{
    // Higher first, then left to right; equal points keep their order.
    const QList<QPointF> points { { 50, 100 }, { 10, 100 }, { 0, 20 }, { 10, 100 }, { 5, 300 } };
    EXPECT_EQ(TabOrder::readingOrder(points), (QList<int> { 2, 1, 3, 0, 4 }));
}

TEST(TabOrderTest, StepsWrapAndStartAtTheEnds)
{
    EXPECT_EQ(TabOrder::step(-1, 4, false), 0);
    EXPECT_EQ(TabOrder::step(-1, 4, true), 3);
    EXPECT_EQ(TabOrder::step(3, 4, false), 0);
    EXPECT_EQ(TabOrder::step(0, 4, true), 3);
    EXPECT_EQ(TabOrder::step(0, 1, false), 0);
    EXPECT_EQ(TabOrder::step(-1, 0, false), -1);
}

TEST(TabOrderTest, SectionsAreRunsOfEqualKeys)
{
    EXPECT_EQ(TabOrder::sectionKey("List:caption"), "List");
    EXPECT_EQ(TabOrder::sectionKey("Title"), "Title");
    EXPECT_EQ(TabOrder::sectionKey("::"), "::");
    const TabOrder::GroupOfField groups
        = [](const QString& key) { return key == "Title" ? QString("Description #0") : QString(); };
    EXPECT_EQ(TabOrder::sectionKey("Title:x", groups), "Description #0");
    EXPECT_EQ(TabOrder::sections({ "A", "A", "B", "A" }), (QList<QList<int>> { { 0, 1 }, { 2 }, { 3 } }));
}

// A window with a find field, an item view and four fields in two sections,
// the lower field first in the widget tree.
struct TabWindowTest : ::testing::Test {
    ImageLibrary library;
    CommandRouter router;
    QWidget window;
    ContentView* content = nullptr;
    QLineEdit* find = nullptr;
    QListWidget* items = nullptr;
    QList<NamedTextField*> fields;

    TabWindowTest()
    {
        test::fill(library, 3);
        content = new ContentView(library, router, &window);
        content->setGeometry(0, 0, 900, 600);
        find = new QLineEdit(&window);
        find->setProperty("vtTabStop", "find");
        find->setGeometry(0, 0, 100, 20);
        items = new QListWidget(&window);
        items->setProperty("vtTabStop", "item");
        items->setGeometry(300, 50, 100, 100);
        const QList<QPair<QString, int>> specs { { "Camera:Lens", 300 }, { "Title", 100 }, { "Title:2", 150 },
            { "Camera:Make", 250 } };
        for (const auto& [name, y] : specs) {
            auto* field = new NamedTextField(&window);
            field->fieldName = name;
            field->setGeometry(10, y, 100, 20);
            fields.append(field);
        }
        window.resize(900, 600);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

TEST_F(TabWindowTest, TabGoesFindItemThenFieldsByPosition)
{
    const TabCycle::Stops stops = TabCycle::stops(&window);
    EXPECT_EQ(stops.find, QList<QWidget*> { find });
    EXPECT_EQ(stops.item, items);
    EXPECT_EQ(stops.fields, (QList<QWidget*> { fields[1], fields[2], fields[3], fields[0] }));

    TabCycle::move(find, false);
    EXPECT_EQ(QApplication::focusWidget(), items);
    // Tabbing to the item view with nothing selected selects the first shown item.
    EXPECT_EQ(library.selectedIDs->size(), 1);
    EXPECT_EQ(library.anchorID.get(), library.cachedDisplayedAssets().first().id());
    TabCycle::move(items, false);
    EXPECT_EQ(QApplication::focusWidget(), fields[1]);
    TabCycle::move(fields[0], false); // the last field wraps to the find field
    EXPECT_EQ(QApplication::focusWidget(), find);
    TabCycle::move(find, true);
    EXPECT_EQ(QApplication::focusWidget(), fields[0]);
    TabCycle::move(nullptr, false); // from no stop: the first
    EXPECT_EQ(QApplication::focusWidget(), find);
}

TEST_F(TabWindowTest, KeysInAFieldMoveAndNeverTypeATab)
{
    fields[1]->setFocus();
    QTest::keyClick(fields[1], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), fields[2]);
    EXPECT_TRUE(fields[1]->text().isEmpty());
    QTest::keyClick(fields[2], Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), fields[1]);
    // Ctrl+Tab jumps to the next section's first field.
    QTest::keyClick(fields[1], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), fields[3]);
}

TEST_F(TabWindowTest, SectionMovesAndHiddenStops)
{
    TabCycle::moveSection(items, false); // from no field: the first section
    EXPECT_EQ(QApplication::focusWidget(), fields[1]);
    TabCycle::moveSection(items, true); // backwards: the first field of the last section
    EXPECT_EQ(QApplication::focusWidget(), fields[3]);
    items->hide();
    fields[0]->setReadOnly(true);
    const TabCycle::Stops stops = TabCycle::stops(&window);
    EXPECT_EQ(stops.item, nullptr);
    EXPECT_EQ(stops.fields.size(), 3);
    // Closing the find bar gives the item view the focus; without a shown one none keeps it.
    find->setFocus();
    TabCycle::returnToItemView(&window);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    items->show();
    TabCycle::returnToItemView(&window);
    EXPECT_EQ(QApplication::focusWidget(), items);
}

TEST(ContentTabTest, TabInsideTheContentGoesThroughTheStops)
{
    ImageLibrary library;
    test::fill(library, 2);
    CommandRouter router;
    QWidget window;
    auto* content = new ContentView(library, router, &window);
    auto* grid = new QListWidget;
    content->setGridView(grid);
    auto* plain = new QLineEdit(content->workArea()); // a field that is no stop
    plain->setGeometry(0, 0, 50, 20);
    auto* field = new NamedTextField(content->workArea());
    field->setGeometry(0, 100, 50, 20);
    content->resize(900, 600);
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(grid->property("vtTabStop").toString(), "item");
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid); // from no stop: the first
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // A multi-line editor (the caption) is a field stop and takes no tab either.
    auto* caption = new QPlainTextEdit(content->workArea());
    caption->setProperty("vtTabStop", "field");
    caption->setGeometry(0, 200, 50, 40);
    caption->show();
    caption->setFocus();
    QTest::keyClick(caption->viewport(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(caption->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), field);
}

} // namespace
} // namespace vt
