#include "embed/EmbedBatch.h"
#include "catalog/CatalogWork.h"
#include "embed/EmbedRunFixture.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Fixture = test::EmbedRunFixture;

TEST(EmbedBatchTest, AValueChangedWhileTheFileWasWrittenStaysPending)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    f.library.setRating(3, { id });
    const auto target = f.run.embedTarget(test::itemOf(f.library, id));
    ASSERT_TRUE(target.has_value());
    f.library.setRating(4, { id });
    const EmbedApplied applied = EmbedBatch::apply(f.library,
        { EmbedWritten { *target, std::nullopt,
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true }, {}, {} } });
    EXPECT_EQ(applied.embedded, 1);
    EXPECT_FALSE(applied.wrote);
    EXPECT_TRUE(f.library.pendingEmbedFields->value(id).contains(MetaField::rating));
    EXPECT_EQ(f.library.editedRatings->value(id), 4);
    EXPECT_EQ(f.item(id).extendedMetadata()->rating(), 3);
}

TEST(EmbedBatchTest, AWrittenOrientationTurnsTheCachedPicture)
{
    Fixture f(
        { test::picture(QStringLiteral("turned.jpg"), [](ExtendedMetadata& m) { m.setOrientation(1); }) });
    // The cached pictures are the catalog's pictures'.
    CatalogWork work(f.library);
    const ImageAsset asset = f.library.assets->first();
    const QString key = CatalogPictures::thumbnailCacheKey(asset.path(), 256);
    ThumbnailCache::shared().insert(key, QImage(256, 192, QImage::Format_RGB32), 1);
    EmbedTarget target;
    target.id = asset.id();
    target.url = asset.path();
    target.orientationWritten = 6; // a quarter turn clockwise
    EmbedBatch::apply(f.library,
        { EmbedWritten { target, std::nullopt,
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true }, {}, {} } });
    EXPECT_EQ(f.item(asset.id()).extendedMetadata()->orientation(), 6);
    const auto cached = ThumbnailCache::shared().object(key);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->size(), QSize(192, 256));
    work.pictures().evictThumbnails(asset.path(), false);
}

TEST(EmbedBatchTest, ARefusedLocationShownStaysPendingAndIsMarked)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    ShownPlace place;
    place.city = QStringLiteral("Oslo");
    f.library.setLocationShown(QList<ShownPlace> { place }, { id });
    f.library.setRating(2, { id });
    const auto target = f.run.embedTarget(test::itemOf(f.library, id));
    ASSERT_TRUE(target.has_value());
    EmbedBatch::apply(f.library,
        { EmbedWritten { *target, std::nullopt,
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, true, true }, {}, {} } });
    EXPECT_EQ(f.library.pendingEmbedFields->value(id), MetaFieldSet { MetaField::locationShown });
    EXPECT_TRUE(f.library.locationShownRefusedIDs->contains(id));
    EXPECT_TRUE(f.library.editedLocationShown->contains(id));
}

} // namespace
} // namespace vt
