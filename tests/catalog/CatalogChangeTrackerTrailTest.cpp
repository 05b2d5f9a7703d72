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
