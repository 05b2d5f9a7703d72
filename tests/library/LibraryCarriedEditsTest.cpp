/*
 * Gathers the edits that go along with an item and checks what is in them, then stages records for
 * paths. LibraryCarriedEdits::of() gives nothing when there is nothing to carry, and stage() files
 * records under a cleaned path in pendingCarriedEdits.
 */
#include "library/LibraryCarriedEdits.h"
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
    // Edited through the library's own methods and not by setting tables, so that the pending
    // fields of() reads come about as they do for a real edit.
    library.setLabel(LabelColor::green, { relabelled.id() });
    library.setRating(4, { relabelled.id() });

    EXPECT_FALSE(LibraryCarriedEdits::of(library, plain.id()));
    // The red label is there but no change of it is pending, so it does not count as something to
    // carry.
    EXPECT_FALSE(LibraryCarriedEdits::of(library, embedded.id()));
    EXPECT_FALSE(LibraryCarriedEdits::of(library, QUuid::createUuid()));
    const auto carried = LibraryCarriedEdits::of(library, relabelled.id());
    ASSERT_TRUE(carried);
    EXPECT_TRUE(carried->labelChangePending);
    EXPECT_EQ(carried->label, LabelColor::green);
    EXPECT_EQ(carried->rating, 4);
    EXPECT_EQ(carried->pending, MetaFieldSet({ MetaField::label, MetaField::rating }));
    const auto modelCarried = LibraryCarriedEdits::of(library, model.id());
    ASSERT_TRUE(modelCarried);
    // The model's label travels although nothing is pending for it, unlike the label of the JPEG
    // above.
    EXPECT_EQ(modelCarried->label, LabelColor::blue);
    EXPECT_TRUE(modelCarried->pending.isEmpty());
}

TEST(LibraryCarriedEditsTest, StagedByCanonicalPath)
{
    ImageLibrary library;
    CarriedEdits first;
    first.rating = 1;
    CarriedEdits second;
    second.rating = 2;
    // Both spellings clean up to "/p/a.jpg", so the second record replaces the first instead of
    // standing beside it, and the rating is 2.
    LibraryCarriedEdits::stage(library, { { QStringLiteral("/p/./a.jpg"), first } });
    LibraryCarriedEdits::stage(library, { { QStringLiteral("/p//a.jpg"), second } });
    ASSERT_EQ(library.pendingCarriedEdits.size(), 1);
    EXPECT_EQ(library.pendingCarriedEdits.value(QStringLiteral("/p/a.jpg")).rating, 2);
}

} // namespace
} // namespace vt
