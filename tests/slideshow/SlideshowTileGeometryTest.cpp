/*
 * Checks the slideshow's tile arithmetic with plain numbers, without a window or an image file.
 * The tests go from placing a picture in a tile, through dividing a viewport into tiles, to
 * choosing how many pixels to decode as a tile or its zoom grows. Table cases carry a name that is
 * printed when one fails.
 */
#include "slideshow/SlideshowTileGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vt {
namespace {

using namespace SlideshowTileGeometry;

TEST(SlideshowTileGeometry, RectUnderEachSizing)
{
    struct Case {
        const char* name;
        QSizeF medium;
        double zoom;
        SlideshowSizing sizing;
        QSizeF expected;
    };
    const QRectF tile(0, 0, 400, 400);
    // Pinning matches the smaller side to the tile: 3000 shrinks to 400, so 4000 becomes about 533
    // and overflows. A zoom below one counts as one, which is why 0.5 still gives 400 x 300.
    const QList<Case> cases {
        { "fit", { 4000, 3000 }, 1, SlideshowSizing::scaleToFit, { 400, 300 } },
        { "pin smaller", { 4000, 3000 }, 1, SlideshowSizing::pinSmaller, { 4000 * 400 / 3000.0, 400 } },
        { "fit zoomed", { 4000, 3000 }, 2, SlideshowSizing::scaleToFit, { 800, 600 } },
        { "pin zoomed", { 4000, 3000 }, 2, SlideshowSizing::pinSmaller, { 2 * 4000 * 400 / 3000.0, 800 } },
        { "zoom below one", { 4000, 3000 }, 0.5, SlideshowSizing::scaleToFit, { 400, 300 } },
        { "fit width", { 200, 100 }, 1, SlideshowSizing::fitWidth, { 400, 200 } },
        { "fit height", { 200, 100 }, 1, SlideshowSizing::fitHeight, { 800, 400 } },
        { "actual size", { 1000, 500 }, 1, SlideshowSizing::actualSize, { 1000, 500 } },
    };
    for (const Case& c : cases) {
        const QRectF r = rect(c.medium, tile, c.zoom, c.sizing);
        EXPECT_NEAR(r.width(), c.expected.width(), 0.01) << c.name;
        EXPECT_NEAR(r.height(), c.expected.height(), 0.01) << c.name;
        // Whatever the sizing, the picture stays centred on the tile, even when it is larger than
        // the tile.
        EXPECT_NEAR(r.center().x(), 200, 0.01) << c.name;
        EXPECT_NEAR(r.center().y(), 200, 0.01) << c.name;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A zero, negative or NaN side leaves no usable aspect ratio, so the tile itself comes back.
    for (const QSizeF& empty : { QSizeF(0, 300), QSizeF(400, -1), QSizeF(nan, 10) })
        EXPECT_EQ(rect(empty, tile, 1, SlideshowSizing::scaleToFit), tile);
    EXPECT_EQ(rect({ 10, 10 }, QRectF(5, 5, 0, 40), 1, SlideshowSizing::pinSmaller), QRectF(5, 5, 0, 40));
}

TEST(SlideshowTileGeometry, GridTilesAndTheirDecodeBound)
{
    // Gaps lie only between tiles: (610 - 2 * 5) / 3 = 200 wide and (400 - 5) / 2 = 197.5 high.
    // Row 1, column 2 then starts at 2 * 205 = 410 across and 202.5 down.
    EXPECT_EQ(tileSize({ 610, 400 }, 2, 3, 5), QSizeF(200, 197.5));
    EXPECT_EQ(tileRect({ 610, 400 }, 2, 3, 5, 1, 2), QRectF(410, 202.5, 200, 197.5));
    // A viewport narrower than its gaps still gives every tile one point.
    EXPECT_EQ(tileSize({ 10, 10 }, 1, 4, 8), QSizeF(1, 10));
    // A single tile has no decode bound; in a grid it is twice the longer side, 2 * 300.
    EXPECT_EQ(decodeMaxPixel({ 300, 200 }, 1, 1), std::nullopt);
    EXPECT_EQ(decodeMaxPixel({ 300, 200 }, 2, 1), 600.0);
}

TEST(SlideshowTileGeometry, SharpDecodeSteps)
{
    struct Case {
        const char* name;
        QSizeF natural;
        double maxPixel;
        QSizeF bounds;
        double zoom;
        double decoded;
        std::optional<double> expected;
    };
    // The expected sizes are multiples of 512 unless a limit applies. At zoom 4 the fitted width
    // is 1200, doubled to 2400, and rounds up to 2560. The rounded step is what must exceed the
    // decoded size: a need of 600 with 600 decoded still asks for 1024.
    const QList<Case> cases {
        // 6000 x 4000 in a 300 x 200 tile: a 600 pixel first decode, then 1024.
        { "grid tile", { 6000, 4000 }, 600, { 300, 200 }, 1, 600, 1024 },
        { "zoom 4", { 6000, 4000 }, 600, { 300, 200 }, 4, 1024, 2560 },
        { "zoom 8 stops at 4096", { 6000, 4000 }, 600, { 300, 200 }, 8, 2560, 4096 },
        { "never past the picture", { 1500, 1000 }, 600, { 300, 200 }, 8, 600, 1500 },
        { "already sharp", { 6000, 4000 }, 600, { 300, 200 }, 1, 1024, std::nullopt },
        { "shrinking decodes nothing", { 6000, 4000 }, 600, { 100, 60 }, 1, 1024, std::nullopt },
        { "square tile", { 3000, 3000 }, 1400, { 700, 700 }, 1, 1400, 1536 },
        { "no natural size", { 0, 0 }, 600, { 300, 200 }, 1, 600, std::nullopt },
        { "no bounds", { 6000, 4000 }, 600, { 0, 200 }, 1, 600, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(sharpDecodePixel(
                      c.natural, c.maxPixel, c.bounds, c.zoom, SlideshowSizing::scaleToFit, 2, c.decoded),
            c.expected)
            << c.name;
    // The longer side is held to the bound with the aspect kept, and a smaller picture is never
    // enlarged.
    EXPECT_EQ(stableSize({ 6000, 4000 }, 600), QSizeF(600, 400));
    EXPECT_EQ(stableSize({ 300, 200 }, 600), QSizeF(300, 200));
}

} // namespace
} // namespace vt
