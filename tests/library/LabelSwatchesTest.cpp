/*
 * Hides items of a small library and checks the state of each colour swatch, first by setting the
 * filter directly and then through clicks. Items can be hidden in two ways, by label class or one
 * by one, and a swatch's state combines both. The last test covers the choice of a text colour
 * that can be read on its background.
 */
#include "library/LabelSwatches.h"

#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using S = LabelSwatches::State;

struct LabelSwatchesTest : ::testing::Test {
    ImageLibrary library;
    QList<ImageAsset> items;
    LabelSwatchesTest()
    {
        // Two red items make it possible to hide a part of one class, which the mixed state needs.
        // The last item has no label and belongs to class 0.
        items = test::fill(library, 4, { LabelColor::red, LabelColor::red, LabelColor::blue, std::nullopt });
    }
    // The state is looked up by the position of the class, as class 0 comes last: class 3 is at
    // index 2 and class 0 at index 9. The class must be in swatchClasses(), or indexOf() gives -1.
    S stateOf(int labelClass) const
    {
        const LabelSwatches::Bar bar = LabelSwatches::bar(library);
        return bar.states[LabelSwatches::swatchClasses().indexOf(labelClass)];
    }
};

TEST_F(LabelSwatchesTest, StatesFollowTheFilter)
{
    EXPECT_EQ(LabelSwatches::swatchClasses(), (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 }));
    // A class without items, such as 2, is on as well.
    EXPECT_EQ(LabelSwatches::bar(library).states, QList<S>(10, S::on));
    library.hiddenLabelClasses.set({ 3 });
    EXPECT_EQ(stateOf(3), S::off);
    // Some red items hidden one by one, others shown: mixed.
    library.individuallyHiddenIDs.set({ items[0].id() });
    EXPECT_EQ(stateOf(1), S::mixed);
    // Every red item hidden one by one: on, though none shows.
    library.individuallyHiddenIDs.set({ items[0].id(), items[1].id() });
    EXPECT_EQ(stateOf(1), S::on);
    // Class 0 has no colour of its own, so the result is empty.
    EXPECT_FALSE(LabelSwatches::classColor(0));
    EXPECT_EQ(LabelSwatches::classColor(1), QColor(255, 66, 66));
}

TEST_F(LabelSwatchesTest, ClicksHideShowAndSolo)
{
    LabelSwatches::click(library, 2, false); // a class without items hides and shows like any other
    EXPECT_EQ(stateOf(2), S::off);
    LabelSwatches::click(library, 2, false);
    EXPECT_EQ(stateOf(2), S::on);

    // With true the click shows this class alone by turning all others off, class 0 included. The
    // clicks before it left every swatch on.
    LabelSwatches::click(library, 3, true);
    for (int c : LabelSwatches::swatchClasses())
        EXPECT_EQ(stateOf(c), c == 3 ? S::on : S::off) << c;
    LabelSwatches::click(library, 3, true); // again: everything back
    EXPECT_TRUE(library.hiddenLabelClasses->isEmpty());

    // A plain click on a class whose items are hidden one by one shows them.
    library.individuallyHiddenIDs.set({ items[0].id(), items[1].id() });
    // The swatch is on at this point although its items are hidden, so a click cannot go by the
    // state alone: it must clear the single items instead of hiding the class.
    LabelSwatches::click(library, 1, false);
    EXPECT_TRUE(library.individuallyHiddenIDs->isEmpty());
    EXPECT_EQ(stateOf(1), S::on);
}

TEST(LabelTextColourTest, TheLabelColourStaysWhereItReads)
{
    const QColor selection(48, 140, 198);
    const QColor selectedText(Qt::white);
    const QColor lightTint(218, 234, 245);
    const QColor darkGround(30, 30, 30);
    struct Case {
        const char* name;
        QColor wanted;
        QColor background;
        QColor readable;
        QColor drawn;
    };
    // The wanted colour is kept while it contrasts enough with the background; otherwise the
    // readable one is drawn. Blue gives way on the light tint and stays on the dark ground. The
    // last row offers red as the readable colour, so a needless switch would show.
    const QList<Case> cases {
        { "blue on the selection", LabelSwatches::displayColor(LabelColor::blue), selection, selectedText,
            selectedText },
        { "red on the selection", LabelSwatches::displayColor(LabelColor::red), selection, selectedText,
            selectedText },
        { "blue on a light tint", LabelSwatches::displayColor(LabelColor::blue), lightTint, Qt::black,
            Qt::black },
        { "blue on a dark ground", LabelSwatches::displayColor(LabelColor::blue), darkGround, Qt::white,
            LabelSwatches::displayColor(LabelColor::blue) },
        { "yellow on a dark ground", LabelSwatches::displayColor(LabelColor::yellow), darkGround, Qt::white,
            LabelSwatches::displayColor(LabelColor::yellow) },
        { "black on white", Qt::black, Qt::white, Qt::red, Qt::black },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelSwatches::readableOn(c.wanted, c.background, c.readable), c.drawn) << c.name;
    // Contrast is (lighter + 0.05) / (darker + 0.05) in relative luminance: 1.05 / 0.05 = 21 for
    // black and white, the largest value, and 1 for equal colours.
    EXPECT_DOUBLE_EQ(LabelSwatches::contrast(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(LabelSwatches::contrast(selection, selection), 1.0);
}

} // namespace
} // namespace vt
