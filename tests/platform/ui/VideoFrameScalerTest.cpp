#include "platform/ui/VideoFrameScaler.h"

#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>

namespace vt {
namespace {

// A frame of one colour given as limited-range BT.601 YUV, in a planar or a
// semi-planar layout.
QVideoFrame yuvFrame(QSize size, QVideoFrameFormat::PixelFormat format, int y, int u, int v)
{
    QVideoFrameFormat f(size, format);
    f.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    f.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(f);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int row = 0; row < size.height(); ++row)
        std::memset(frame.bits(0) + row * frame.bytesPerLine(0), y, size_t(size.width()));
    for (int row = 0; row < size.height() / 2; ++row) {
        if (format == QVideoFrameFormat::Format_NV12) {
            uchar* line = frame.bits(1) + row * frame.bytesPerLine(1);
            for (int x = 0; x < size.width() / 2; ++x) {
                line[2 * x] = uchar(u);
                line[2 * x + 1] = uchar(v);
            }
        } else {
            std::memset(frame.bits(1) + row * frame.bytesPerLine(1), u, size_t(size.width() / 2));
            std::memset(frame.bits(2) + row * frame.bytesPerLine(2), v, size_t(size.width() / 2));
        }
    }
    frame.unmap();
    return frame;
}

TEST(VideoFrameScalerTest, TheFrameIsFittedInsideTheBoundsNeverLarger)
{
    struct Case {
        QSize frame, bounds, fitted;
    };
    const Case cases[] = {
        { { 3840, 2160 }, { 1600, 900 }, { 1600, 900 } },
        { { 3840, 2160 }, { 1600, 1000 }, { 1600, 900 } }, // the shape is kept
        { { 3840, 2160 }, { 500, 2000 }, { 500, 281 } },
        { { 320, 180 }, { 1600, 900 }, { 320, 180 } }, // never larger than the frame
        { { 3840, 2160 }, {}, { 3840, 2160 } }, // no bounds: the frame's own size
        { { 4000, 10 }, { 100, 100 }, { 100, 1 } }, // at least one pixel a side
        { {}, { 100, 100 }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoFrameScaler::fitted(c.frame, c.bounds), c.fitted)
            << c.frame.width() << "x" << c.frame.height();
}

// A 4K frame comes out at the bounds, in its own colours, from either layout
// of its planes.
TEST(VideoFrameScalerTest, AYuvFrameIsMadeAPictureAtTheBoundsInItsColours)
{
    for (const QVideoFrameFormat::PixelFormat format :
        { QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_NV12 }) {
        SCOPED_TRACE(int(format));
        // Pure red in BT.601 limited range.
        const QVideoFrame frame = yuvFrame(QSize(3840, 2160), format, 81, 90, 240);
        ASSERT_TRUE(frame.isValid());
        VideoFrameScaler scaler;
        const QImage picture = scaler.picture(frame, QSize(1600, 1000));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(1600, 900));
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        const QColor at = picture.pixelColor(800, 450);
        EXPECT_NEAR(at.red(), 255, 4);
        EXPECT_NEAR(at.green(), 0, 4);
        EXPECT_NEAR(at.blue(), 0, 4);
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 255);
        // The scaler kept from frame to frame follows a change of size.
        EXPECT_EQ(scaler.picture(frame, QSize(400, 400)).size(), QSize(400, 225));
    }
    VideoFrameScaler scaler;
    EXPECT_TRUE(scaler.picture(QVideoFrame(), QSize(10, 10)).isNull());
}

// A picture drawn one pixel to one pixel, up to the rounding of its sides, is
// copied; a scaled or slanted one is filtered.
TEST(VideoFrameScalerTest, OnlyATransformThatKeepsPixelsWholeIsMadeExact)
{
    struct Case {
        QTransform transform;
        double scale;
        bool exact;
        QTransform made;
    };
    const Case cases[] = {
        { QTransform::fromTranslate(10.4, 20.6), 1, true, QTransform::fromTranslate(10, 21) },
        { QTransform(0.9995, 0, 0, 1.0004, 5, 5), 1, true, QTransform::fromTranslate(5, 5) },
        { QTransform(0, 1, -1, 0, 900, 0), 1, true, QTransform(0, 1, -1, 0, 900, 0) }, // a quarter turn
        { QTransform(0.5, 0, 0, 0.5, 0, 0), 2, true, QTransform(0.5, 0, 0, 0.5, 0, 0) }, // device pixels
        { QTransform::fromScale(0.5, 0.5), 1, false, {} },
        { QTransform::fromScale(1.05, 1), 1, false, {} },
        { QTransform().rotate(30), 1, false, {} },
        { QTransform::fromScale(-1, 1), 1, true, QTransform::fromScale(-1, 1) },
    };
    for (const Case& c : cases) {
        const std::optional<QTransform> exact = VideoFrameScaler::pixelExact(c.transform, c.scale);
        ASSERT_EQ(exact.has_value(), c.exact) << c.transform.m11() << " " << c.transform.m12();
        if (exact)
            EXPECT_EQ(*exact, c.made);
    }
}

} // namespace
} // namespace vt
