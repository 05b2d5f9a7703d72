#include "catalog/CatalogWork.h"

#include "library/ImageLibrary.h"
#include "previews/CatalogPictures.h"
#include "previews/PreviewSharpening.h"
#include "previews/ThumbnailCache.h"
#include "previews/WarmPasses.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The library's picture hand-overs reach the catalog's pictures while the
// catalog's work lives, and do nothing once it is gone.
TEST(CatalogWorkTest, TheLibrarysPictureHandOversReachTheCatalogsPictures)
{
    ImageLibrary library;
    const ImageAsset item(QUuid::createUuid(), QStringLiteral("/work/a.jpg"), QStringLiteral("jpg"));
    library.assets.set({ item });
    library.thumbnailStore.put(QByteArray("small"), QStringLiteral("jpg"), item.id(), true);
    const QString key = CatalogPictures::thumbnailCacheKey(item.path(), 256);
    {
        CatalogWork work(library);
        CatalogPictures& pictures = work.pictures();
        pictures.seams.generate = [](const QString&, ThumbnailService::Done) {
            return std::make_shared<std::atomic_bool>(false);
        };
        pictures.seams.driveKnownUnreachable = [](const QString&) { return false; };
        pictures.seams.scheduleStandInRemoval = [](int, std::function<void()>) {};

        library.sharpenPreviews();
        EXPECT_TRUE(pictures.sharpening().scheduled());
        library.stopSharpening(QStringLiteral("test"));
        EXPECT_FALSE(pictures.sharpening().scheduled());

        // The only item has its picture: the pass counts it and ends.
        library.warmAllThumbnails();
        EXPECT_EQ(library.thumbnailProgress->total.get(), 1);
        EXPECT_EQ(pictures.warmPasses().sweepRunning(), 0);

        ThumbnailCache::shared().insert(key, QImage(4, 4, QImage::Format_RGB32), 1);
        EXPECT_EQ(library.evictThumbnails(item.path(), true), 1);
        ThumbnailCache::shared().removeStandIn(key);
    }
    library.sharpenPreviews();
    EXPECT_FALSE(library.sharpenProgress.get());
    ThumbnailCache::shared().insert(key, QImage(4, 4, QImage::Format_RGB32), 1);
    EXPECT_EQ(library.evictThumbnails(item.path(), true), 0);
    ThumbnailCache::shared().remove(key);
}

} // namespace
} // namespace vt
