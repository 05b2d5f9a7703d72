/*
 * Checks how the label filter's swatches get their states and what clicks on them do. Both work on
 * the library's two hidden sets, one of label classes and one of single items; bar() derives the
 * states from them and click() changes them. The last test sends real mouse clicks through the bar
 * widget.
 */
#include "content/LabelSwatches.h"
#include "content/ui/LabelFilterSwatchBar.h"

#include "ContentFixtures.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

using S = LabelSwatches::State;

struct LabelSwatchesTest : ::testing::Test {
    ImageLibrary library;
    QList<ImageAsset> items;
    LabelSwatchesTest()
    {
        items = test::fill(library, 4, { LabelColor::red, LabelColor::red, LabelColor::blue, std::nullopt });
    }
    // Works the bar out anew at each call, so it reflects the latest change. States are stored in
    // swatch order, not by class number: class 1 is at index 0 and class 0, the items without a
    // label, comes last at 9.
    S stateOf(int labelClass) const
    {
        const LabelSwatches::Bar bar = LabelSwatches::bar(library);
        return bar.states[LabelSwatches::swatchClasses().indexOf(labelClass)];
    }
};

TEST_F(LabelSwatchesTest, StatesFollowTheFilter)
{
    EXPECT_EQ(LabelSwatches::swatchClasses(), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 }));
    EXPECT_EQ(LabelSwatches::bar(library).states, QList<S>(10, S::on));
    library.hiddenLabelClasses.set({ 3 });
    EXPECT_EQ(stateOf(3), S::off);
    // Some red items hidden one by one, others shown: mixed.
    library.individuallyHiddenIDs.set({ items[0].id() });
    EXPECT_EQ(stateOf(1), S::mixed);
    // Every red item hidden one by one: on, though none shows.
    library.individuallyHiddenIDs.set({ items[0].id(), items[1].id() });
    EXPECT_EQ(stateOf(1), S::on);
    EXPECT_FALSE(LabelSwatches::classColor(0));
    EXPECT_EQ(LabelSwatches::classColor(1), QColor(255, 66, 66));
}

TEST_F(LabelSwatchesTest, ClicksHideShowAndSolo)
{
    LabelSwatches::click(library, 2, false); // a class without items hides and shows like any other
    EXPECT_EQ(stateOf(2), S::off);
    LabelSwatches::click(library, 2, false);
    EXPECT_EQ(stateOf(2), S::on);

    // The true stands for an Alt click, which leaves this class on and turns the other nine off.
    LabelSwatches::click(library, 3, true);
    for (int c : LabelSwatches::swatchClasses())
        EXPECT_EQ(stateOf(c), c == 3 ? S::on : S::off) << c;
    LabelSwatches::click(library, 3, true); // again: everything back
    EXPECT_TRUE(library.hiddenLabelClasses->isEmpty());

    // A plain click on a class whose items are hidden one by one shows them.
    library.individuallyHiddenIDs.set({ items[0].id(), items[1].id() });
    LabelSwatches::click(library, 1, false);
    EXPECT_TRUE(library.individuallyHiddenIDs->isEmpty());
    EXPECT_EQ(stateOf(1), S::on);
}

TEST_F(LabelSwatchesTest, TheBarSendsAltClicksAndIsDisabledWhenEmpty)
{
    LabelFilterSwatchBar bar;
    QList<QPair<int, bool>> clicks;
    bar.onToggle = [&](int c, bool alt) { clicks.append({ c, alt }); };
    bar.apply(LabelSwatches::bar(library));
    bar.show();
    QTest::mouseClick(bar.swatch(3), Qt::LeftButton, Qt::AltModifier);
    QTest::mouseClick(bar.swatch(0), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    // Alt is reported as true; Shift with Control counts as a plain click.
    EXPECT_EQ(clicks, (QList<QPair<int, bool>> { { 3, true }, { 0, false } }));

    ImageLibrary empty;
    bar.apply(LabelSwatches::bar(empty));
    EXPECT_FALSE(bar.isEnabled());
    QTest::mouseClick(bar.swatch(1), Qt::LeftButton);
    // The click on the disabled bar added nothing to the two recorded before.
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(bar.swatch(4)->state(), S::on);
}

} // namespace
} // namespace vt
