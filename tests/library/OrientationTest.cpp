#include "library/Orientation.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(OrientationTest, CombinedAndExtraTurnsTables)
{
    const int combinedTable[8][8] = {
        { 1, 2, 3, 4, 5, 6, 7, 8 },
        { 2, 1, 4, 3, 8, 7, 6, 5 },
        { 3, 4, 1, 2, 7, 8, 5, 6 },
        { 4, 3, 2, 1, 6, 5, 8, 7 },
        { 5, 8, 7, 6, 3, 2, 1, 4 },
        { 6, 7, 8, 5, 2, 3, 4, 1 },
        { 7, 6, 5, 8, 1, 4, 3, 2 },
        { 8, 5, 6, 7, 4, 1, 2, 3 },
    };
    const int extraTable[8][8] = {
        { 0, 0, 2, 0, 0, 1, 0, 3 },
        { 0, 0, 0, 2, 3, 0, 1, 0 },
        { 2, 0, 0, 0, 0, 3, 0, 1 },
        { 0, 2, 0, 0, 1, 0, 3, 0 },
        { 0, 1, 0, 3, 0, 0, 2, 0 },
        { 3, 0, 1, 0, 0, 0, 0, 2 },
        { 0, 3, 0, 1, 2, 0, 0, 0 },
        { 1, 0, 3, 0, 0, 2, 0, 0 },
    };
    for (int a = 1; a <= 8; ++a) {
        for (int b = 1; b <= 8; ++b) {
            EXPECT_EQ(Orientation::combined(a, b), combinedTable[a - 1][b - 1]) << a << "," << b;
            EXPECT_EQ(Orientation::extraTurns(a, b), extraTable[a - 1][b - 1]) << a << "," << b;
        }
    }
    EXPECT_EQ(Orientation::combined(0, 7), 7);
    EXPECT_EQ(Orientation::combined(7, 0), 7);
    EXPECT_EQ(Orientation::extraTurns(0, 8), 3);
}

TEST(OrientationTest, StepsValuesAndTexts)
{
    EXPECT_EQ(Orientation::value(-1, false), 8);
    EXPECT_EQ(Orientation::value(5, true), 7);
    EXPECT_EQ(Orientation::value(4, false), 1);
    EXPECT_EQ(Orientation::rotatedClockwise(0), 6);
    EXPECT_EQ(Orientation::rotatedClockwise(9), 6);
    EXPECT_EQ(Orientation::rotatedCounterClockwise(0), 8);
    const int cw[9] = { 0, 6, 7, 8, 5, 2, 3, 4, 1 };
    const int ccw[9] = { 0, 8, 5, 6, 7, 4, 1, 2, 3 };
    for (int v = 1; v <= 8; ++v) {
        EXPECT_EQ(Orientation::rotatedClockwise(v), cw[v]);
        EXPECT_EQ(Orientation::rotatedCounterClockwise(v), ccw[v]);
        int w = v;
        for (int i = 0; i < 4; ++i)
            w = Orientation::rotatedClockwise(w);
        EXPECT_EQ(w, v);
        EXPECT_EQ(Orientation::rotatedCounterClockwise(Orientation::rotatedClockwise(v)), v);
    }
    EXPECT_EQ(Orientation::text(3), QStringLiteral("180\u00B0"));
    EXPECT_EQ(Orientation::text(5), QStringLiteral("Mirrored + 90\u00B0 CCW"));
    EXPECT_EQ(Orientation::text(0), QStringLiteral("0"));
    EXPECT_EQ(Orientation::text(-1), QStringLiteral("-1"));
    EXPECT_EQ(Orientation::text(9), QStringLiteral("9"));
}

TEST(OrientationTest, PictureTurnsAndMirrors)
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    picture.setPixel(0, 0, qRgb(255, 0, 0)); // top left marker

    const QImage turned = Orientation::rotate(picture, 1);
    EXPECT_EQ(turned.size(), QSize(30, 40));
    EXPECT_EQ(Orientation::rotate(picture, -3).size(), QSize(30, 40));
    // Clockwise: the top-left corner goes to the top-right.
    EXPECT_EQ(turned.pixel(29, 0), qRgb(255, 0, 0));
    EXPECT_EQ(Orientation::rotate(picture, 4).constBits(), picture.constBits());
    EXPECT_EQ(Orientation::applying(12, picture).constBits(), picture.constBits());

    const QImage mirrored = Orientation::applying(2, picture);
    EXPECT_EQ(mirrored.size(), picture.size());
    EXPECT_EQ(mirrored.pixel(39, 0), qRgb(255, 0, 0));
    EXPECT_EQ(Orientation::applying(5, picture).size(), QSize(30, 40));
    EXPECT_EQ(Orientation::applying(7, picture).size(), QSize(30, 40));
}

} // namespace
} // namespace vt
