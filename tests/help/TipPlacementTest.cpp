/*
 * Checks the rectangle TipPlacement::frame gives for a tip from the pointer, the screens and their
 * free areas.
 */
#include "help/TipPlacement.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(TipPlacementTest, BelowRightOfThePointerKeptOnTheFreeArea)
{
    const QList<QRectF> screens { QRectF(0, 0, 1000, 800), QRectF(1000, 0, 500, 500) };
    const QList<QRectF> visible { QRectF(0, 30, 1000, 740), QRectF(1000, 0, 500, 500) };
    const QSizeF size(100, 20);
    struct Case {
        const char* name;
        QPointF pointer;
        QPointF topLeft;
    };
    // For the first screen the free bottom is 30 + 740 = 770. At y 750 the tip would end at 750 +
    // 12 + 20 = 782, so it goes above the pointer instead.
    const Case cases[] = {
        { "plain", { 100, 100 }, { 112, 112 } },
        { "right edge", { 950, 100 }, { 900, 112 } },
        { "bottom edge: above the pointer", { 100, 750 }, { 112, 750 - 16 - 20 } },
        { "both edges", { 990, 760 }, { 900, 760 - 36 } },
        { "second screen", { 1450, 100 }, { 1400, 112 } },
        { "off every screen", { 2000, 2000 }, { 2012, 2012 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TipPlacement::frame(c.pointer, size, screens, visible), QRectF(c.topLeft, size)) << c.name;
}

} // namespace
} // namespace vt
