/*
 * Checks how a stored panel frame becomes a usable rectangle: its corner picks a screen by that
 * screen's full area, and the frame is then shrunk and moved into the usable part. Malformed
 * values and corners on no screen give nothing.
 */
#include "slideshow/SlideshowPanelFrame.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using SlideshowPanelFrame::fitted;
using SlideshowPanelFrame::Screen;

TEST(SlideshowPanelFrame, TheRememberedFrameIsFittedToItsScreen)
{
    // Two screens side by side; the desktop's panel takes 40 points at the bottom.
    const QList<Screen> screens {
        { QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040) },
        { QRectF(1920, 0, 1280, 1024), QRectF(1920, 0, 1280, 984) },
    };
    const auto frame = [](double x, double y, double w, double h) {
        return PlistValue::Array { x, y, w, h };
    };
    // The stored value is a PlistValue rather than an array, so the table can also hold a text and
    // an absent value.
    struct Case {
        const char* what;
        PlistValue stored;
        std::optional<QRectF> expected;
    };
    // A frame at y 700 and 600 high would end at 1300, so it moves up to 1040 - 600 = 440. One at
    // x 3000 moves to 3200 - 400 = 2800. A corner 2 points outside still counts as on the screen;
    // 3 points is too far.
    const QList<Case> cases {
        { "inside its screen", frame(100, 100, 400, 600), QRectF(100, 100, 400, 600) },
        { "on the second screen", frame(2000, 50, 400, 600), QRectF(2000, 50, 400, 600) },
        { "reaching below the panel", frame(100, 700, 400, 600), QRectF(100, 440, 400, 600) },
        { "larger than its screen", frame(1930, 10, 2000, 2000), QRectF(1920, 0, 1280, 984) },
        { "hanging off the right edge", frame(3000, 100, 400, 300), QRectF(2800, 100, 400, 300) },
        { "corner on a screen no longer there", frame(4000, 100, 400, 300), std::nullopt },
        { "corner just off every screen", frame(-2, -2, 400, 300), QRectF(0, 0, 400, 300) },
        { "corner outside by more", frame(-3, 100, 400, 300), std::nullopt },
        { "three numbers", PlistValue::Array { 1.0, 2.0, 3.0 }, std::nullopt },
        { "a text among them", PlistValue::Array { 1.0, "2", 3.0, 4.0 }, std::nullopt },
        { "not an array", PlistValue("100,100"), std::nullopt },
        { "absent", PlistValue(), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitted(c.stored, screens), c.expected) << c.what;
    EXPECT_EQ(fitted(frame(100, 100, 400, 600), {}), std::nullopt);
}

} // namespace
} // namespace vt
