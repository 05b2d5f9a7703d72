#include "previews/HeifPicture.h"

#include "PreviewFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using HeifPictureTest = test::PreviewFixtureTest;

// Every libheif object made on the way is released again, on success and on
// refusal alike: what LeakSanitizer reports inside the codecs is theirs.
TEST_F(HeifPictureTest, EveryObjectIsReleasedWhateverTheOutcome)
{
    QImage source(64, 48, QImage::Format_RGB888);
    source.fill(QColor(200, 120, 50));
    const std::optional<QByteArray> encoded = HeifPicture::encode(source, 60);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(HeifPicture::liveObjects(), 0);

    const std::optional<QImage> back = HeifPicture::decode(*encoded, 32);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 32);
    EXPECT_EQ(HeifPicture::liveObjects(), 0);

    const QString withThumb = path("photo-thumb.heic");
    EXPECT_TRUE(HeifPicture::facts(withThumb));
    EXPECT_TRUE(HeifPicture::thumbnail(withThumb, 400));
    EXPECT_TRUE(HeifPicture::decode(withThumb, 256));
    EXPECT_EQ(HeifPicture::liveObjects(), 0);

    // Refusals: no thumbnail small enough, damaged bytes, an empty picture.
    EXPECT_FALSE(HeifPicture::thumbnail(withThumb, 10));
    EXPECT_FALSE(HeifPicture::decode(encoded->left(encoded->size() / 2), 32));
    EXPECT_FALSE(HeifPicture::encode(QImage(), 60));
    EXPECT_FALSE(HeifPicture::facts(path("photo-thumb.heic") + QStringLiteral(".none")));
    EXPECT_EQ(HeifPicture::liveObjects(), 0);
}

} // namespace
} // namespace vt
