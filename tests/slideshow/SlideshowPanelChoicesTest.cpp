/*
 * Checks the arithmetic behind the slideshow panel's menus and its place on screen. Stored numbers
 * become menu steps and labels, and a stored array becomes a rectangle or nothing. A remembered
 * frame is shrunk and moved into the screen that holds its corner, while a first-time frame is
 * worked out from the available area and the toggle's rectangle.
 */
#include "slideshow/SlideshowPanelChoices.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace SlideshowPanelChoices;

TEST(SlideshowPanelChoices, NearestZoomStepKeepsTheSmallerOnATie)
{
    // 14 lies 2 away from both 12 and 16 and goes to 12. Values beyond the ends land on the end
    // steps: 0.5 gives 1 and 40 gives 16.
    const QList<QPair<double, double>> cases { { 6, 5 }, { 7, 8 }, { 9, 8 }, { 14, 12 }, { 16, 16 },
        { 0.5, 1 }, { 40, 16 } };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(nearestZoomStep(stored), shown) << stored;
    EXPECT_EQ(zoomLabel(16), QStringLiteral("16\u00D7"));
    EXPECT_EQ(durationLabel(0), QStringLiteral("0s"));
    EXPECT_EQ(durationLabel(30), QStringLiteral("30s"));
}

TEST(SlideshowPanelChoices, SavedFrameIsFittedToItsScreen)
{
    const QList<QRect> screens { QRect(0, 0, 1440, 875), QRect(1440, 0, 1920, 1080) };
    const auto value = [](double x, double y, double w, double h) {
        return std::optional<PlistValue::Array>(
            PlistValue::Array { PlistValue(x), PlistValue(y), PlistValue(w), PlistValue(h) });
    };
    EXPECT_EQ(savedFrame(value(100, 50, 360, 440), screens), QRect(100, 50, 360, 440));
    // Too tall and hanging off the right edge of the first screen: shrunk and moved in.
    EXPECT_EQ(savedFrame(value(1300, 10, 360, 2000), screens), QRect(1080, 0, 360, 875));
    // The corner on the second screen.
    EXPECT_EQ(savedFrame(value(1500, 100, 360, 440), screens), QRect(1500, 100, 360, 440));
    // No screen holds the corner, or the value is not four numbers.
    EXPECT_EQ(savedFrame(value(5000, 100, 360, 440), screens), std::nullopt);
    EXPECT_EQ(savedFrame(PlistValue::Array { PlistValue(1.0), PlistValue(2.0), PlistValue(3.0) }, screens),
        std::nullopt);
    EXPECT_EQ(savedFrame(PlistValue::Array { PlistValue(1.0), PlistValue(2.0),
                             PlistValue(QStringLiteral("x")), PlistValue(4.0) },
                  screens),
        std::nullopt);
    EXPECT_EQ(savedFrame(std::nullopt, screens), std::nullopt);
    // What frameValue() writes must be readable by savedFrame(), or the panel would lose its
    // place.
    const std::optional<QRect> back = savedFrame(frameValue(QRect(10, 20, 300, 400)), screens);
    EXPECT_EQ(back, QRect(10, 20, 300, 400));
}

TEST(SlideshowPanelChoices, FirstPlaceIsTwentyInFromTheTopRight)
{
    // x is 1440 - 360 - 20 = 1060; y counts from the top of the available area, 25 + 20 = 45.
    EXPECT_EQ(defaultFrame(QRect(0, 25, 1440, 850), QSize(360, 440)), QRect(1060, 45, 360, 440));
}

// The control that shows and hides the panel stays uncovered, so its second
// click can hide the panel again.
TEST(SlideshowPanelChoices, FirstPlaceKeepsClearOfItsToggle)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect lowScreen(0, 0, 1600, 700);
    const QSize size(360, 440);
    // The corner frame starts at x 1600 - 360 - 20 = 1220. Below a toggle means its bottom plus
    // 20: 200 + 20 + 20 = 240, and 240 + 440 = 680 just leaves 20 of 700. A toggle at 300 would
    // need 350 + 440 = 790, so the panel moves left to 1300 - 20 - 360 = 920.
    const struct {
        const char* name;
        QRect available;
        QRect toggle;
        QRect frame;
    } cases[] = {
        { "no toggle", screen, QRect(), QRect(1220, 20, 360, 440) },
        { "a toggle elsewhere", screen, QRect(400, 60, 30, 30), QRect(1220, 20, 360, 440) },
        { "a toggle under the corner: below it", screen, QRect(1300, 60, 30, 30),
            QRect(1220, 110, 360, 440) },
        { "touching its left edge", screen, QRect(1190, 60, 31, 30), QRect(1220, 110, 360, 440) },
        { "just room below", lowScreen, QRect(1300, 200, 30, 20), QRect(1220, 240, 360, 440) },
        { "no room below: left of it", lowScreen, QRect(1300, 300, 30, 30), QRect(920, 20, 360, 440) },
    };
    for (const auto& c : cases) {
        const QRect frame = defaultFrame(c.available, size, c.toggle);
        EXPECT_EQ(frame, c.frame) << c.name;
        EXPECT_FALSE(frame.intersects(c.toggle)) << c.name;
    }
}

} // namespace
} // namespace vt
