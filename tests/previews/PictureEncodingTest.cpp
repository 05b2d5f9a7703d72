/*
 * Encodes a fully transparent picture over a given colour and decodes the bytes again, to show
 * that the result is an opaque JPEG of the same size in that colour.
 */
#include "previews/PictureEncoding.h"

#include "previews/PictureShrink.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(PictureEncodingTest, EncodesOpaqueJPEGOnTheFlattenColour)
{
    QImage clear(64, 32, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const auto encoded = PictureEncoding::encode(clear, QColor(0, 0, 200));
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->ext, QStringLiteral("jpg"));
    EXPECT_TRUE(encoded->data.startsWith("\xFF\xD8"));
    const auto back = PictureShrink::decode(encoded->data, 64);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), QSize(64, 32));
    EXPECT_FALSE(back->hasAlphaChannel());
    const QColor middle = back->pixelColor(32, 16);
    // JPEG is lossy, so blue 200 and red 0 are checked with a margin of 30.
    EXPECT_GT(middle.blue(), 170);
    EXPECT_LT(middle.red(), 30);
}

} // namespace
} // namespace vt
