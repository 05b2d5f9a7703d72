#include "catalog/CatalogChangeTracker.h"

#include "../library/LibraryFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vt;

namespace {

// The saved form of the library's items, without edits.
CatalogData savedItems(const ImageLibrary& lib)
{
    CatalogData data;
    data.tiles = QList<CatalogTile>();
    for (const ImageAsset& item : lib.assets.get()) {
        CatalogTile tile;
        tile.id = item.id().toString(QUuid::WithoutBraces).toUpper();
        tile.path = item.path();
        tile.metadata = item.metadata();
        tile.identity = item.identity();
        if (item.label())
            tile.label = LabelColors::rawValue(*item.label());
        data.tiles->append(tile);
    }
    return data;
}

void relabel(ImageLibrary& lib, qsizetype at, std::optional<LabelColor> label)
{
    ImageLibrary::Items items = lib.assets.get();
    items[at].setLabel(label);
    lib.assets.set(std::move(items));
}

// Gives the library `count` pictures, saved as they are, and the tracker its first answer.
void startSaved(ImageLibrary& lib, CatalogChangeTracker& tracker, int count)
{
    ImageLibrary::Items items;
    for (int i = 0; i < count; ++i)
        items << test::picture(QStringLiteral("p%1.jpg").arg(i));
    lib.assets.set(items);
    tracker.reset(CatalogSaveModel::baseline(savedItems(lib)));
    EXPECT_FALSE(tracker.update(lib));
}

} // namespace

TEST(CatalogChangeTrackerTrailTest, ChangedItemsAreFoundFromTheLibrarysTrailAndAChangeInPlaceStillCounts)
{
    ImageLibrary lib;
    CatalogChangeTracker tracker;
    startSaved(lib, tracker, 50);

    relabel(lib, 30, LabelColor::red);
    EXPECT_TRUE(tracker.update(lib));
    relabel(lib, 30, std::nullopt);
    relabel(lib, 12, LabelColor::blue);
    EXPECT_TRUE(tracker.update(lib));
    relabel(lib, 12, std::nullopt);
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.itemWalks(), 0);
    EXPECT_EQ(tracker.fullComparisons(), 1);

    // Changed where the list is, the library cannot tell which item changed:
    // every item is walked, and the change is not lost.
    lib.assets.modify([](ImageLibrary::Items& all) { all[40].setLabel(LabelColor::green); });
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.itemWalks(), 1);
    lib.assets.modify([](ImageLibrary::Items& all) { all[40].setLabel(std::nullopt); });
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.itemWalks(), 2);
    EXPECT_EQ(tracker.fullComparisons(), 1);
}

TEST(CatalogChangeTrackerTrailTest, AnAnswerAfterASortOrManyAssignmentsComparesAnewAndLosesNoChange)
{
    ImageLibrary lib;
    CatalogChangeTracker tracker;
    startSaved(lib, tracker, 200);

    // More assignments than the trail keeps between two answers.
    for (int round = 0; round < 70; ++round)
        relabel(lib, round % 200, round % 2 ? std::nullopt : std::optional<LabelColor>(LabelColor::red));
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.itemWalks(), 1);
    EXPECT_EQ(tracker.update(lib), CatalogChangeTracker::compareAll(lib, tracker.baseline()));

    // A reversed list moves more items than are noted: it is walked, and its order counts.
    for (qsizetype i = 0; i < 200; ++i)
        relabel(lib, i, std::nullopt);
    EXPECT_FALSE(tracker.update(lib));
    const int walks = tracker.itemWalks();
    ImageLibrary::Items reversed = lib.assets.get();
    std::reverse(reversed.begin(), reversed.end());
    lib.assets.set(reversed);
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.itemWalks(), walks + 1);
    std::reverse(reversed.begin(), reversed.end());
    lib.assets.set(reversed);
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.itemWalks(), walks + 2);
    EXPECT_EQ(tracker.fullComparisons(), 1);
}

TEST(CatalogChangeTrackerTrailTest, ItemsTheListChangedAtAreComparedWhereTheyStandWithoutTheIndex)
{
    ImageLibrary lib;
    CatalogChangeTracker tracker;
    startSaved(lib, tracker, 100);
    const qsizetype compared = tracker.comparedItems();
    const qsizetype lookups = tracker.indexLookups();

    // A slice of results handed to every other item of 20..59, as the
    // catch-up does: nothing the user sees changed.
    ImageLibrary::Items items = lib.assets.get();
    for (qsizetype i = 20; i < 60; i += 2)
        items[i].updateMetadata([](std::optional<AssetMetadata>& metadata) {
            metadata->extendedMetadata.edit().setLocationZone(QStringLiteral("Europe/Paris"));
        });
    lib.assets.set(std::move(items));
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), compared + 20);
    EXPECT_EQ(tracker.indexLookups(), lookups);

    // A label given the same way is a change, still found without the index.
    relabel(lib, 70, LabelColor::red);
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.indexLookups(), lookups);

    // An edit tells ids only: its item is looked for.
    lib.setRating(3, { lib.assets->at(5).id() });
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.indexLookups(), lookups + 1);

    // An item replaced in its place by another: the one gone is looked for and
    // not found, the one come is compared where it is.
    items = lib.assets.get();
    items[90] = test::picture(QStringLiteral("new.jpg"), {}, LabelColor::blue);
    lib.assets.set(std::move(items));
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.indexLookups(), lookups + 2);
    EXPECT_EQ(tracker.update(lib), CatalogChangeTracker::compareAll(lib, tracker.baseline()));
    EXPECT_EQ(tracker.itemWalks(), 0);
    EXPECT_EQ(tracker.fullComparisons(), 1);
}
