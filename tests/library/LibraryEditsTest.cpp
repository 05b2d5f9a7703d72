/*
 * Checks how the library lays catalog edits over the metadata read from a file. Edits sit in maps
 * keyed by asset id, and a lookup takes the map's entry when there is one and the file's value
 * otherwise. Setting a map replaces it whole, so the steps inside a test build on the maps left by
 * the steps before. The later tests cover the revision counters, input filtering, carried edits
 * and the choice of folders to watch.
 */
#include "library/ImageLibrary.h"

#include "library/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::picture;
using test::unread;

TEST(LibraryEditsTest, EffectiveValuesPreferTheEdit)
{
    ImageLibrary library;
    const ImageAsset item = picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& m) {
        m.setCaption(QStringLiteral("From file"));
        m.setTitle(QStringLiteral("File title"));
        m.setKeywords(QStringList { "k1" });
        m.setRating(2);
        m.setOrientation(6);
    });
    library.assets.set({ item });
    EXPECT_EQ(library.effectiveCaption(item), QStringLiteral("From file"));
    // Presence in the map decides, not content: an entry with an empty string is a caption cleared
    // by the user and hides "From file". Only removing the entry brings the file's caption back.
    library.editedCaptions.set({ { item.id(), QString() } });
    EXPECT_EQ(library.effectiveCaption(item), QString());
    library.editedCaptions.set({});
    EXPECT_EQ(library.effectiveCaption(item), QStringLiteral("From file"));

    // Text edits are nested, field first and then asset id. Captions have a map of their own, so
    // asking for one as a text field gives no value even though the file has a caption.
    library.editedTextFields.set({ { MetaField::title, { { item.id(), QStringLiteral("Edited") } } } });
    EXPECT_EQ(library.effectiveText(MetaField::title, item), QStringLiteral("Edited"));
    EXPECT_FALSE(library.effectiveText(MetaField::caption, item)); // no text path
    library.editedListFields.set({ { MetaField::keywords, { { item.id(), QStringList() } } } });
    EXPECT_TRUE(library.effectiveList(MetaField::keywords, item).isEmpty());
    EXPECT_EQ(library.effectiveRating(item), 2);
    EXPECT_EQ(library.effectiveOrientation(item), 6);
    // Orientation 6 is a quarter turn, so this is the size after the sides are swapped: 3000 wide
    // and 4000 high.
    EXPECT_EQ(library.editSnapshot().displayedSize(item), std::make_pair(qint64(3000), qint64(4000)));

    // Without read metadata the fallbacks differ by kind: orientation 1, a size of 0 by 0, empty
    // lists, and no rating at all instead of a rating of 0.
    const ImageAsset bare = unread(QStringLiteral("b.jpg"));
    EXPECT_EQ(library.effectiveOrientation(bare), 1);
    EXPECT_EQ(EditSnapshot::noEdits().displayedSize(bare), std::make_pair(qint64(0), qint64(0)));
    EXPECT_TRUE(library.effectiveList(MetaField::people, bare).isEmpty());
    EXPECT_TRUE(library.effectiveShown(bare).isEmpty());
    EXPECT_FALSE(library.effectiveRating(bare));
}

TEST(LibraryEditsTest, FileCaptionPlaceholdersReadAsNone)
{
    const ImageAsset blank
        = picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& m) { m.setCaption(QStringLiteral(" \n")); });
    // The word "default" counts as no caption for this camera make, which is matched here in lower
    // case.
    const ImageAsset drone = picture(QStringLiteral("b.jpg"), [](ExtendedMetadata& m) {
        m.setCaption(QStringLiteral("default"));
        m.setMake(QStringLiteral("dji"));
    });
    EXPECT_FALSE(EditSnapshot::noEdits().caption(blank));
    EXPECT_FALSE(EditSnapshot::noEdits().caption(drone));
    // The placeholder rule covers captions from the file only. The same word entered as an edit is
    // returned as it stands.
    EditSnapshot edits;
    edits.captions.insert(drone.id(), QStringLiteral("default"));
    EXPECT_EQ(edits.caption(drone), QStringLiteral("default"));
}

TEST(LibraryEditsTest, CatalogOnlyChanges)
{
    ImageLibrary library;
    const ImageAsset item = picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& m) {
        m.setRating(3);
        m.setOrientation(1);
        m.setCaption(QStringLiteral("Caf\u00e9"));
        ShownPlace place;
        place.city = QStringLiteral("Paris");
        place.origin = 0;
        m.setLocationShown(QList<ShownPlace> { place });
    });
    EXPECT_FALSE(library.hasCatalogOnlyChanges(item));

    library.editedRatings.set({ { item.id(), 3 } }); // equal to the file
    EXPECT_FALSE(library.hasCatalogOnlyChanges(item));
    // The file has é as one code point, the edit as e plus a combining accent. A plain code unit
    // comparison would report a change here.
    library.editedCaptions.set({ { item.id(), QStringLiteral("Cafe\u0301") } }); // canonically equal
    EXPECT_FALSE(library.hasCatalogOnlyChanges(item));
    ShownPlace edited;
    edited.city = QStringLiteral("Paris"); // differs only in origin
    library.editedLocationShown.set({ { item.id(), { edited } } });
    EXPECT_FALSE(library.hasCatalogOnlyChanges(item));

    library.editedOrientations.set({ { item.id(), 1 } }); // any orientation edit counts
    EXPECT_TRUE(library.hasCatalogOnlyChanges(item));
    // Cleared so that the label alone has to account for the next result; the rating, caption and
    // place edits still set count as no change.
    library.editedOrientations.set({});

    ImageAsset labelled = item;
    labelled.setLabel(LabelColor::red);
    EXPECT_TRUE(library.hasCatalogOnlyChanges(labelled));
}

TEST(LibraryEditsTest, EditMapsAskForASortCheckAndRaiseRevisions)
{
    ImageLibrary library;
    const ImageAsset item = picture(QStringLiteral("a.jpg"));
    library.assets.set({ item });
    const auto tiles = library.tileTextRevision;
    const auto turns = library.orientationRevision;
    library.editedRatings.set({ { item.id(), 4 } });
    library.editedOrientations.set({ { item.id(), 6 } });
    // Replaces an empty map with an empty one. Over all three sets each counter moves by exactly
    // one.
    library.editedLocationShown.set({});
    EXPECT_EQ(library.tileTextRevision, tiles + 1);
    EXPECT_EQ(library.orientationRevision, turns + 1);

    library.sortField.set(SortField::rating);
    // Read after the sort field is chosen, so that only the change to the pending fields is
    // measured.
    const auto generation = library.sortCheckGeneration();
    library.pendingEmbedFields.set({ { item.id(), { MetaField::rating } } });
    EXPECT_EQ(library.sortCheckGeneration(), generation + 1);
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(LibraryEditsTest, FieldInputFilters)
{
    // Non-letters are dropped, the rest is upper-cased and cut to three: "de-u1x" gives D, E, U,
    // and the x no longer fits.
    EXPECT_EQ(MetaFields::filteredEditInput(MetaField::isoCountryCode, QStringLiteral("de-u1x")),
        QStringLiteral("DEU"));
    EXPECT_EQ(
        MetaFields::filteredEditInput(MetaField::category, QStringLiteral("ABCDE")), QStringLiteral("ABC"));
    EXPECT_EQ(MetaFields::filteredEditInput(MetaField::title, QStringLiteral("ab-cd 12")),
        QStringLiteral("ab-cd 12"));
}

// A label counts as carried only together with its pending flag, while a pending field is enough
// by itself.
TEST(LibraryEditsTest, CarriedEditsWithOnlyAnUnflaggedLabelAreEmpty)
{
    CarriedEdits carried;
    carried.label = LabelColor::red;
    EXPECT_TRUE(carried.isEmpty());
    carried.labelChangePending = true;
    EXPECT_FALSE(carried.isEmpty());
    CarriedEdits pendingOnly;
    pendingOnly.pending = { MetaField::city };
    EXPECT_FALSE(pendingOnly.isEmpty());
}

TEST(LibraryEditsTest, WatchedFoldersAndSupportedExtensions)
{
    const ImageLibrary::Items items { test::picture(QStringLiteral("a.jpg")),
        ImageAsset(QUuid::createUuid(), QStringLiteral("/elsewhere/b/c.jpg"), QStringLiteral("jpg")),
        ImageAsset(QUuid::createUuid(), QStringLiteral("/elsewhere/a/d.jpg"), QStringLiteral("jpg")),
        ImageAsset(QUuid::createUuid(), QStringLiteral("/photosX/e.jpg"), QStringLiteral("jpg")) };
    // Parent folders outside the given roots come first, sorted, and the roots follow. "/photosX"
    // is listed although it starts with "/photos": a root covers whole folder names, not text
    // prefixes.
    EXPECT_EQ(ImageLibrary::watchFolders(items, { QStringLiteral("/photos") }),
        (QStringList { "/elsewhere/a", "/elsewhere/b", "/photosX", "/photos" }));
    EXPECT_TRUE(ImageLibrary::supportedExtensions().contains(QString()));
    EXPECT_TRUE(ImageLibrary::supportedExtensions().contains(QStringLiteral("jpg")));
    EXPECT_TRUE(ImageLibrary::imageExtensions().contains(QStringLiteral("jpg")));
}

} // namespace
} // namespace vt
