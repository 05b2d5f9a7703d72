#include "media/PictureGeometry.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace PictureGeometry;

TEST(PictureGeometry, AFitEnlargesAndCentres)
{
    EXPECT_EQ(imageRect({ 100, 50 }, { 400, 400 }, std::nullopt, {}), QRectF(0, 100, 400, 200));
    EXPECT_DOUBLE_EQ(fitScale({ 6000, 4000 }, { 600, 600 }), 0.1);
    EXPECT_DOUBLE_EQ(fitScale({ 100, 50 }, { 0, 0 }), 1) << "a zero-sized view";
    EXPECT_DOUBLE_EQ(fitScale({ 0, 50 }, { 400, 400 }), 1);
}

TEST(PictureGeometry, ZoomStaysBetweenItsLimits)
{
    EXPECT_DOUBLE_EQ(clampScale(30 * 1.25), 32);
    EXPECT_DOUBLE_EQ(clampScale(0.021 * 0.8), 0.02);
    EXPECT_DOUBLE_EQ(wheelFactor(0, false), 1);
    EXPECT_DOUBLE_EQ(wheelFactor(1, false), 1.015);
    EXPECT_DOUBLE_EQ(wheelFactor(10, true), 1.015);
}

TEST(PictureGeometry, PanningStopsAtTheEdgesButKeepsWhatWasDragged)
{
    // 800 wide at scale 1 in a 400 view: 200 each way.
    const QSizeF picture(800, 400), view(400, 400);
    const QPointF dragged(-500 + 100, 0); // 500 left beyond the limit, then 100 back
    const QRectF placed = imageRect(picture, view, 1.0, dragged);
    EXPECT_DOUBLE_EQ(placed.x(), -400) << "still at the limit";
    EXPECT_DOUBLE_EQ(imageRect(picture, view, 1.0, QPointF(0, 50)).y(), 0) << "it fits on y";
    EXPECT_DOUBLE_EQ(imageRect(picture, view, 1.0, QPointF(100, 0)).x(), -100);
}

TEST(PictureGeometry, HalfAPixelOverIsNotPannable)
{
    EXPECT_FALSE(pannable({ 400.5, 300 }, { 400, 400 }, 1.0));
    EXPECT_TRUE(pannable({ 400.6, 300 }, { 400, 400 }, 1.0));
    EXPECT_FALSE(pannable({ 4000, 3000 }, { 400, 400 }, std::nullopt)) << "fitted";
}

} // namespace
} // namespace vt
