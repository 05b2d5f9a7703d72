/*
 * Feeds hand-made write results to EmbedBatch::apply and checks what the library holds afterwards;
 * no picture is written here. Most tests make edits through the library, take a target from the
 * run, build the EmbedResult a writer would have returned and apply it. They then compare the
 * pending fields, the edited values and the item's own metadata, which have to change together.
 * The order is part of each test: a target stands for the edits made before it was taken.
 */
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
    // Taken between the two edits, so the target carries rating 3 while the library already holds
    // 4 when the result comes in.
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
    // The item's metadata follows the value that was written, 3, while the newer edit, 4, remains
    // on top of it and pending.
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
    // The sides differ so that a turn shows in the size: 256 by 192 has to come out as 192 by 256.
    ThumbnailCache::shared().insert(key, QImage(256, 192, QImage::Format_RGB32), 1);
    // Filled by hand because no edit was made; the written orientation is the only change the
    // batch has to take in.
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
    // The cache is shared by the whole process, so the entry is removed before other tests can
    // meet it.
    work.pictures().evictThumbnails(asset.path(), false);
}

TEST(EmbedBatchTest, ARefusedLocationShownStaysPendingAndIsMarked)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    ShownPlace place;
    place.city = QStringLiteral("Oslo");
    f.library.setLocationShown(QList<ShownPlace> { place }, { id });
    // A second edit beside the place shows that a refusal holds back just the refused field: the
    // rating leaves the pending set.
    f.library.setRating(2, { id });
    const auto target = f.run.embedTarget(test::itemOf(f.library, id));
    ASSERT_TRUE(target.has_value());
    // The first true reports the location as refused; the other tests pass false there.
    EmbedBatch::apply(f.library,
        { EmbedWritten { *target, std::nullopt,
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, true, true }, {}, {} } });
    EXPECT_EQ(f.library.pendingEmbedFields->value(id), MetaFieldSet { MetaField::locationShown });
    EXPECT_TRUE(f.library.locationShownRefusedIDs->contains(id));
    EXPECT_TRUE(f.library.editedLocationShown->contains(id));
}

TEST(EmbedBatchTest, ABatchChangesOnlyTheMapsItEmptiesAndTellsTheTrailWhichItems)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")), test::picture(QStringLiteral("b.jpg")),
        test::picture(QStringLiteral("c.jpg")) });
    const QUuid a = f.library.assets->at(0).id();
    const QUuid b = f.library.assets->at(1).id();
    const QUuid c = f.library.assets->at(2).id();
    // Two items share the rating map but only a is applied, so the map must lose one entry and
    // keep the other. The caption on c must stay untouched.
    f.library.setRating(3, { a, b });
    f.library.setCaption(QStringLiteral("Harbour"), { c });
    const auto target = f.run.embedTarget(test::itemOf(f.library, a));
    ASSERT_TRUE(target.has_value());
    // Read after all the edits, which change these maps themselves, so that a later difference can
    // only come from apply.
    const quint64 ratingsBefore = f.library.editedRatings.revision();
    const quint64 captionsBefore = f.library.editedCaptions.revision();
    const quint64 textsBefore = f.library.editedTextFields.revision();
    const quint64 changedBefore = f.library.changedIDs.revision();

    EmbedBatch::apply(f.library,
        { EmbedWritten { *target, std::nullopt,
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true }, {}, {} } });

    EXPECT_FALSE(f.library.editedRatings->contains(a));
    EXPECT_EQ(f.library.editedRatings->value(b), 3);
    EXPECT_EQ(f.library.editedCaptions->value(c), QStringLiteral("Harbour"));
    EXPECT_FALSE(f.library.pendingEmbedFields->contains(a));
    EXPECT_TRUE(f.library.embeddedSinceSave.contains(a));
    // Maps the batch did not change keep their revision, so their readers have nothing to redo.
    EXPECT_EQ(f.library.editedCaptions.revision(), captionsBefore);
    EXPECT_EQ(f.library.editedTextFields.revision(), textsBefore);
    EXPECT_EQ(f.library.changedIDs.revision(), changedBefore);
    // The rating map changed once, and the trail names the one item it changed.
    EXPECT_EQ(f.library.editedRatings.revision(), ratingsBefore + 1);
    QSet<QUuid> changed;
    // Asks for the span from the revision before the batch to the one after it; b is rated too,
    // but must not be named because its entry did not change.
    EXPECT_TRUE(f.library.editTrail.changedBetween(
        EditTrail::Map::ratings, ratingsBefore, f.library.editedRatings.revision(), changed));
    EXPECT_EQ(changed, QSet<QUuid> { a });
}

} // namespace
} // namespace vt
