/*
 * Feeds the swatch bar from a filled library, clicks its swatches and records what reaches
 * onToggle, then applies an empty library to the same bar.
 */
#include "content/ui/LabelFilterSwatchBar.h"
#include "library/LabelSwatches.h"

#include "ContentFixtures.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vt {
namespace {

using S = LabelSwatches::State;

struct LabelFilterSwatchBarTest : ::testing::Test {
    ImageLibrary library;
    LabelFilterSwatchBarTest()
    {
        test::fill(library, 4, { LabelColor::red, LabelColor::red, LabelColor::blue, std::nullopt });
    }
};

TEST_F(LabelFilterSwatchBarTest, TheBarSendsAltClicksAndIsDisabledWhenEmpty)
{
    LabelFilterSwatchBar bar;
    QList<QPair<int, bool>> clicks;
    bar.onToggle = [&](int c, bool alt) { clicks.append({ c, alt }); };
    bar.apply(LabelSwatches::bar(library));
    bar.show();
    QTest::mouseClick(bar.swatch(3), Qt::LeftButton, Qt::AltModifier);
    // Alt is the one modifier passed on, so Shift with Control arrives as a plain click.
    QTest::mouseClick(bar.swatch(0), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(clicks, (QList<QPair<int, bool>> { { 3, true }, { 0, false } }));

    ImageLibrary empty;
    bar.apply(LabelSwatches::bar(empty));
    EXPECT_FALSE(bar.isEnabled());
    QTest::mouseClick(bar.swatch(1), Qt::LeftButton);
    // Still the two clicks from before: a disabled bar sends none, although its swatches read as
    // on.
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(bar.swatch(4)->state(), S::on);
}

} // namespace
} // namespace vt
