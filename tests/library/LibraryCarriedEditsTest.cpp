#include "library/ImageLibrary.h"

#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::picture;

TEST(LibraryCarriedEditsTest, WhatTravelsWithAnItem)
{
    ImageLibrary library;
    const ImageAsset plain = picture("a.jpg");
    const ImageAsset relabelled = picture("b.jpg");
    const ImageAsset model = picture("c.usdz", {}, LabelColor::blue, MediaKind::model3D);
    const ImageAsset embedded = picture("d.jpg", {}, LabelColor::red);
    library.assets.set({ plain, relabelled, model, embedded });
    library.setLabel(LabelColor::green, { relabelled.id() });
    library.setRating(4, { relabelled.id() });

    EXPECT_FALSE(library.carriedEdits(plain.id()));
    EXPECT_FALSE(library.carriedEdits(embedded.id()));
    EXPECT_FALSE(library.carriedEdits(QUuid::createUuid()));
    const auto carried = library.carriedEdits(relabelled.id());
    ASSERT_TRUE(carried);
    EXPECT_TRUE(carried->labelChangePending);
    EXPECT_EQ(carried->label, LabelColor::green);
    EXPECT_EQ(carried->rating, 4);
    EXPECT_EQ(carried->pending, MetaFieldSet({ MetaField::label, MetaField::rating }));
    const auto modelCarried = library.carriedEdits(model.id());
    ASSERT_TRUE(modelCarried);
    EXPECT_EQ(modelCarried->label, LabelColor::blue);
    EXPECT_TRUE(modelCarried->pending.isEmpty());
}

TEST(LibraryCarriedEditsTest, StagedByCanonicalPath)
{
    ImageLibrary library;
    ImageLibrary::CarriedEdits first;
    first.rating = 1;
    ImageLibrary::CarriedEdits second;
    second.rating = 2;
    library.stageCarriedEdits({ { QStringLiteral("/p/./a.jpg"), first } });
    library.stageCarriedEdits({ { QStringLiteral("/p//a.jpg"), second } });
    ASSERT_EQ(library.pendingCarriedEdits.size(), 1);
    EXPECT_EQ(library.pendingCarriedEdits.value(QStringLiteral("/p/a.jpg")).rating, 2);
}

} // namespace
} // namespace vt
