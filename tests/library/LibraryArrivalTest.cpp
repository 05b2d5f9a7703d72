/*
 * Applies CarriedEdits records to items a library already holds and checks which values end up
 * there. LibraryCarriedEdits::apply() fills the edit tables and the pending fields of one item
 * from the record, and its last argument decides whether a carried value replaces one the item
 * has. A label is taken only if the record marks its change as pending, and a pending field only
 * where the item's file can take it. The tests share a library with one photo and one movie, set
 * up anew for each test.
 */
#include "library/ImageLibrary.h"
#include "library/LibraryCarriedEdits.h"
#include "metadata/ContentType.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The extension is taken from the path, so a test chooses the file type through the name alone.
ImageAsset item(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
}

struct LibraryCarriedArrivalTest : ::testing::Test {
    ImageLibrary library;
    ImageAsset photo = item("/p/a.jpg");
    ImageAsset movie = item("/p/b.mov");
    // Members are initialized in the order they are declared, so both items have their ids by the
    // time they are put into the library.
    LibraryCarriedArrivalTest() { library.assets.set({ photo, movie }); }
};

// Without clobbering, an edit the item already has stays, and carried values fill the gaps.
TEST_F(LibraryCarriedArrivalTest, ClobberDecidesWhetherEditsTheItemHasStay)
{
    for (const bool clobber : { false, true }) {
        // Rating and title are set again in each round, so that both rounds start with the item's
        // own values, 2 and "Mine".
        library.editedRatings.set({ { photo.id(), 2 } });
        library.editedTextFields.set({ { MetaField::title, { { photo.id(), "Mine" } } } });
        CarriedEdits carried;
        carried.rating = 5;
        carried.text = { { MetaField::title, "Theirs" }, { MetaField::headline, "Head" } };
        carried.caption = "Sea";
        LibraryCarriedEdits::apply(library, carried, photo.id(), clobber);
        EXPECT_EQ(library.editedRatings->value(photo.id()), clobber ? 5 : 2);
        EXPECT_EQ(
            library.editedTextFields->value(MetaField::title).value(photo.id()), clobber ? "Theirs" : "Mine");
        // The item has no headline of its own, so the carried one is taken whether clobber is set
        // or not.
        EXPECT_EQ(library.editedTextFields->value(MetaField::headline).value(photo.id()), "Head");
        EXPECT_EQ(library.editedCaptions->value(photo.id()), "Sea");
    }
}

TEST_F(LibraryCarriedArrivalTest, LabelsFollowTheirPendingMark)
{
    ImageAsset red = photo;
    red.setLabel(LabelColor::red);
    library.assets.set({ red, movie });
    CarriedEdits clears;
    // A pending label change without a label stands for a label that was removed, so applying this
    // record clears the item's label.
    clears.labelChangePending = true;
    // The item's own label change waiting to be written wins without clobbering.
    library.pendingEmbedFields.set({ { photo.id(), { MetaField::label } } });
    LibraryCarriedEdits::apply(library, clears, photo.id(), false);
    EXPECT_EQ(library.assets->at(0).label(), LabelColor::red);
    LibraryCarriedEdits::apply(library, clears, photo.id(), true);
    EXPECT_FALSE(library.assets->at(0).label());

    // This record names a label but does not mark it as a pending change, so even clobbering
    // leaves the item without one.
    CarriedEdits notPending;
    notPending.label = LabelColor::blue;
    LibraryCarriedEdits::apply(library, notPending, photo.id(), true);
    EXPECT_FALSE(library.assets->at(0).label());
}

TEST_F(LibraryCarriedArrivalTest, PendingFieldsOnlyWhereTheFileCanTakeThem)
{
    CarriedEdits carried;
    carried.caption = "Sea";
    carried.pending = { MetaField::caption };
    LibraryCarriedEdits::apply(library, carried, movie.id(), true);
    // The caption itself arrives at the movie. What is dropped is the mark to write it into the
    // file.
    EXPECT_EQ(library.editedCaptions->value(movie.id()), "Sea");
    EXPECT_FALSE(library.pendingEmbedFields->contains(movie.id()));

    // The same record is applied to the photo twice, first while it is marked as one that cannot
    // be shown and then without the mark. Only the second time does the caption become pending.
    library.cantShowIDs.set({ photo.id() });
    LibraryCarriedEdits::apply(library, carried, photo.id(), true);
    EXPECT_FALSE(library.pendingEmbedFields->contains(photo.id()));
    library.cantShowIDs.set({});
    LibraryCarriedEdits::apply(library, carried, photo.id(), true);
    EXPECT_EQ(library.pendingEmbedFields->value(photo.id()), MetaFieldSet { MetaField::caption });

    // An empty record assigns nothing.
    int changes = 0;
    const auto subscription = library.objectWillChange.add([&] { ++changes; });
    LibraryCarriedEdits::apply(library, {}, photo.id(), true);
    EXPECT_EQ(changes, 0);
}

TEST_F(LibraryCarriedArrivalTest, AnOrientationIsPendingOnlyForATypeThatTakesOne)
{
    const ImageAsset heic = item("/p/c.heic");
    library.assets.set({ photo, movie, heic });
    CarriedEdits carried;
    carried.rating = 3;
    carried.orientation = 6;
    carried.pending = { MetaField::rating, MetaField::orientation };
    LibraryCarriedEdits::apply(library, carried, heic.id(), true);
    // The carried pending set is narrowed field by field: the HEIC keeps the rating and loses the
    // orientation, though the orientation itself is still stored as an edit.
    EXPECT_EQ(library.pendingEmbedFields->value(heic.id()), MetaFieldSet { MetaField::rating });
    EXPECT_EQ(library.editedOrientations->value(heic.id()), 6);
    LibraryCarriedEdits::apply(library, carried, photo.id(), true);
    EXPECT_EQ(library.pendingEmbedFields->value(photo.id()),
        (MetaFieldSet { MetaField::rating, MetaField::orientation }));
}

} // namespace
} // namespace vt
