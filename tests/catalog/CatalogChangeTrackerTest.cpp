#include "catalog/CatalogChangeTracker.h"

#include "../library/LibraryFixtures.h"
#include "catalog/CatalogRecord.h"
#include "edits/UndoRunner.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace vt;

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The saved form of the library's items and annotations, as a save would store them.
CatalogData savedFrom(const ImageLibrary& lib)
{
    CatalogData data;
    data.tiles = QList<CatalogTile>();
    for (const ImageAsset& item : lib.assets.get()) {
        CatalogTile tile;
        tile.id = idText(item.id());
        tile.path = item.path();
        tile.metadata = item.metadata();
        tile.identity = item.identity();
        if (item.label())
            tile.label = LabelColors::rawValue(*item.label());
        if (auto it = lib.editedRatings->constFind(item.id()); it != lib.editedRatings->cend())
            tile.editedRating = *it;
        if (auto it = lib.editedCaptions->constFind(item.id()); it != lib.editedCaptions->cend())
            tile.editedCaption = *it;
        QMap<QString, QString> fields;
        for (auto field = lib.editedTextFields->cbegin(); field != lib.editedTextFields->cend(); ++field)
            if (auto it = field->constFind(item.id()); it != field->cend())
                fields.insert(MetaFields::rawValue(field.key()), *it);
        if (!fields.isEmpty())
            tile.editedFields = fields;
        QMap<QString, QStringList> lists;
        for (auto field = lib.editedListFields->cbegin(); field != lib.editedListFields->cend(); ++field)
            if (auto it = field->constFind(item.id()); it != field->cend())
                lists.insert(MetaFields::rawValue(field.key()), *it);
        if (!lists.isEmpty())
            tile.editedListFields = lists;
        data.tiles->append(tile);
    }
    return data;
}

// One random change of the kinds a user or the application makes.
void change(ImageLibrary& lib, QRandomGenerator& random)
{
    ImageLibrary::Items items = lib.assets.get();
    const qsizetype at = random.bounded(int(items.size()));
    const QUuid id = items.at(at).id();
    switch (random.bounded(12)) {
    case 0: { // a rating, sometimes the file's own, sometimes none
        auto ratings = lib.editedRatings.get();
        const int pick = random.bounded(4);
        if (pick == 0)
            ratings.remove(id);
        else
            ratings.insert(id, pick);
        lib.editedRatings.set(ratings);
        break;
    }
    case 1: { // a label on or off
        const std::optional<LabelColor> label = items[at].label();
        items[at].setLabel(label ? std::nullopt : std::optional<LabelColor>(LabelColors::allCases[1]));
        lib.assets.set(items);
        break;
    }
    case 2: { // a caption: the file's own under another Unicode form, or another one
        auto captions = lib.editedCaptions.get();
        const int pick = random.bounded(3);
        if (pick == 0)
            captions.remove(id);
        else
            captions.insert(id, pick == 1 ? QStringLiteral("Cafe\u0301") : QStringLiteral("Sunset"));
        lib.editedCaptions.set(captions);
        break;
    }
    case 3: { // two items swap places
        const qsizetype other = random.bounded(int(items.size()));
        std::swap(items[at], items[other]);
        lib.assets.set(items);
        break;
    }
    case 4: { // a keyword list edit
        auto lists = lib.editedListFields.get();
        auto& keywords = lists[MetaField::keywords];
        if (keywords.contains(id))
            keywords.remove(id);
        else
            keywords.insert(id, { QStringLiteral("beach") });
        lib.editedListFields.set(lists);
        break;
    }
    case 5: { // the file is read again and now says otherwise
        items[at].updateMetadata([&](std::optional<AssetMetadata>& record) {
            if (record)
                record->extendedMetadata.edit().set<ExtendedField::rating>(random.bounded(4));
        });
        lib.assets.set(items);
        break;
    }
    case 6: { // a title field edit
        auto fields = lib.editedTextFields.get();
        auto& titles = fields[MetaField::title];
        if (titles.contains(id))
            titles.remove(id);
        else
            titles.insert(id, QStringLiteral("Title"));
        lib.editedTextFields.set(fields);
        break;
    }
    case 7: { // an item removed, or one added back at the end
        if (items.size() > 4 && random.bounded(2) == 0)
            items.removeAt(at);
        else
            items.append(test::picture(QStringLiteral("new-%1.jpg").arg(random.bounded(1000))));
        lib.assets.set(items);
        break;
    }
    case 8: { // a file followed somewhere else, or back to where it was
        lib.followedSinceSave.insert(id);
        items[at] = ImageAsset(id,
            random.bounded(2) ? QStringLiteral("/elsewhere/") + items[at].path().section(QLatin1Char('/'), -1)
                              : QStringLiteral("/photos/p%1.jpg").arg(at),
            QStringLiteral("jpg"));
        lib.assets.set(items);
        break;
    }
    case 9: { // the rating command on one or a few items, which leaves a trail
        ImageLibrary::IDSet ids { id };
        ids.insert(items.at(random.bounded(int(items.size()))).id());
        const int pick = random.bounded(4);
        lib.setRating(pick == 0 ? std::nullopt : std::optional<int>(pick), ids);
        break;
    }
    case 10: { // the caption command, the file's own text or another
        const int pick = random.bounded(3);
        lib.setCaption(pick == 0
                ? std::nullopt
                : std::optional<QString>(pick == 1 ? QStringLiteral("Cafe\u0301") : QStringLiteral("Dusk")),
            { id });
        break;
    }
    case 11: // the last command undone or redone
        if (random.bounded(2) == 0)
            UndoRunner::performUndo(lib);
        else
            UndoRunner::performRedo(lib);
        break;
    }
}

TEST(CatalogChangeTrackerTest, KeepsTheSameAnswerAsComparingEverything)
{
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        ImageLibrary lib;
        ImageLibrary::Items items;
        for (int i = 0; i < 12; ++i)
            items.append(test::picture(QStringLiteral("p%1.jpg").arg(i), [i](ExtendedMetadata& ext) {
                ext.set<ExtendedField::rating>(i % 4);
                ext.set<ExtendedField::caption>(QStringLiteral("Caf\u00e9"));
            }));
        lib.assets.set(items);
        auto ratings = lib.editedRatings.get();
        ratings.insert(items[2].id(), 5);
        lib.editedRatings.set(ratings);
        items[3].setLabel(LabelColors::allCases[0]);
        lib.assets.set(items);

        CatalogSaveModel::Baseline baseline = CatalogSaveModel::baseline(savedFrom(lib));
        CatalogChangeTracker tracker;
        tracker.reset(baseline);
        ASSERT_FALSE(tracker.update(lib));
        bool sawChange = false;
        for (int step = 0; step < 60; ++step) {
            change(lib, random);
            if (step == 30) {
                // A save of this moment, with changes made while it is written.
                const CatalogChangeTracker::Moment saved = tracker.moment(lib);
                const CatalogData written = savedFrom(lib);
                for (int during = random.bounded(3); during > 0; --during)
                    change(lib, random);
                baseline = CatalogSaveModel::baseline(written);
                tracker.resetToSaved(baseline, saved);
                lib.followedSinceSave.clear();
            }
            const bool expected = CatalogChangeTracker::compareAll(lib, baseline);
            ASSERT_EQ(tracker.update(lib), expected) << "seed " << seed << " step " << step;
            sawChange = sawChange || expected;
        }
        // Once the baseline moves to what is there now, nothing differs.
        CatalogChangeTracker again;
        again.reset(CatalogSaveModel::baseline(savedFrom(lib)));
        lib.followedSinceSave.clear();
        EXPECT_FALSE(again.update(lib)) << "seed " << seed;
        EXPECT_TRUE(sawChange) << "seed " << seed;
    }
}

TEST(CatalogChangeTrackerTest, AnEditUndoneIsNoChangeAndTheNextEditCountsAgain)
{
    ImageLibrary lib;
    lib.assets.set({ test::picture(QStringLiteral("a.jpg")), test::picture(QStringLiteral("b.jpg")) });
    const QUuid a = lib.assets->at(0).id();
    CatalogChangeTracker tracker;
    tracker.reset(CatalogSaveModel::baseline(savedFrom(lib)));
    EXPECT_FALSE(tracker.update(lib));

    lib.editedRatings.set({ { a, 3 } });
    EXPECT_TRUE(tracker.update(lib));
    lib.editedRatings.set({});
    EXPECT_FALSE(tracker.update(lib));

    // A label on the second item, then the items trade places and back.
    ImageLibrary::Items items = lib.assets.get();
    items[1].setLabel(LabelColors::allCases[2]);
    lib.assets.set(items);
    EXPECT_TRUE(tracker.update(lib));
    items[1].setLabel(std::nullopt);
    std::swap(items[0], items[1]);
    lib.assets.set(items);
    EXPECT_TRUE(tracker.update(lib)) << "the order differs";
    std::swap(items[0], items[1]);
    lib.assets.set(items);
    EXPECT_FALSE(tracker.update(lib));
}

TEST(CatalogChangeTrackerTest, AnEditOfManyItemsGivesTheSameAnswerAsComparingEverything)
{
    // Enough items that their comparison is shared out over several threads.
    const int count = int(CatalogChangeTracker::kComparedPerThread) * 3;
    ImageLibrary lib;
    ImageLibrary::Items items;
    for (int i = 0; i < count; ++i)
        items.append(test::picture(QStringLiteral("p%1.jpg").arg(i),
            [i](ExtendedMetadata& ext) { ext.set<ExtendedField::rating>(i % 4); }));
    lib.assets.set(items);
    const CatalogSaveModel::Baseline baseline = CatalogSaveModel::baseline(savedFrom(lib));
    CatalogChangeTracker tracker;
    tracker.reset(baseline);
    ASSERT_FALSE(tracker.update(lib));

    auto rateAll = [&](auto rating) {
        ImageLibrary::IDMap<int> ratings;
        for (int i = 0; i < count; ++i)
            if (const std::optional<int> value = rating(i))
                ratings.insert(items[i].id(), *value);
        lib.editedRatings.set(ratings);
        return tracker.update(lib);
    };
    // Each item given its file's own rating: nothing to save.
    EXPECT_FALSE(rateAll([](int i) { return std::optional<int>(i % 4); }));
    EXPECT_FALSE(CatalogChangeTracker::compareAll(lib, baseline));
    // One item of the last part rated apart from its file.
    EXPECT_TRUE(rateAll([](int i) { return std::optional<int>(i == count - 1 ? 5 : i % 4); }));
    EXPECT_TRUE(CatalogChangeTracker::compareAll(lib, baseline));
    EXPECT_FALSE(rateAll([](int) { return std::optional<int>(); }));
    EXPECT_TRUE(rateAll([](int) { return std::optional<int>(5); }));
    EXPECT_FALSE(rateAll([](int i) { return std::optional<int>(i % 4); }));

    // The order reversed and put back, with the library's index of positions
    // made for the reversed list: the items it no longer knows are still found.
    lib.assets.set(ImageLibrary::Items(items.crbegin(), items.crend()));
    ASSERT_TRUE(lib.item(items.first().id()));
    EXPECT_TRUE(tracker.update(lib)) << "the order differs";
    lib.assets.set(items);
    EXPECT_TRUE(rateAll([](int i) { return std::optional<int>(i == count / 2 ? 5 : i % 4); }));
    EXPECT_FALSE(rateAll([](int i) { return std::optional<int>(i % 4); }));

    // Compared anew, part by part: two items swapped in the last part alone.
    ImageLibrary::Items swapped = items;
    swapped.swapItemsAt(count - 1, count - 2);
    lib.assets.set(swapped);
    tracker.reset(baseline);
    EXPECT_TRUE(tracker.update(lib));
    lib.assets.set(items);
    tracker.reset(baseline);
    EXPECT_FALSE(tracker.update(lib));
}

TEST(CatalogChangeTrackerTest, ARatingOfEveryItemAndThenOfOneIsUndoneRedoneAndSavedWithEveryValue)
{
    // Many items fill an edit's tables on threads of their own, a few on one.
    for (const int count : { 20'000, 40 }) {
        SCOPED_TRACE(count);
        ImageLibrary lib;
        ImageLibrary::Items items;
        // Every tenth a movie, which cannot hold a rating; every other one rated in its file.
        for (int i = 0; i < count; ++i) {
            const bool movie = i % 10 == 9;
            items.append(test::picture(
                QStringLiteral("p%1.").arg(i) + (movie ? "mov" : "jpg"),
                [i](ExtendedMetadata& ext) {
                    if (i % 2 == 0)
                        ext.set<ExtendedField::rating>(3);
                },
                std::nullopt, movie ? MediaKind::video : MediaKind::image));
        }
        lib.assets.set(items);
        const CatalogSaveModel::Baseline baseline = CatalogSaveModel::baseline(savedFrom(lib));
        CatalogChangeTracker tracker;
        tracker.reset(baseline);
        ASSERT_FALSE(tracker.update(lib));
        const int one = count / 2 + 1;
        ImageLibrary::IDSet all;
        for (const ImageAsset& item : items)
            all.insert(item.id());

        struct Step {
            const char* what;
            std::function<void()> run;
            std::optional<int> ofAll; // the edit of every item but `one`
            std::optional<int> ofOne;
            bool waits; // a picture's rating waits to be written
        };
        const QList<Step> steps {
            { "rate all", [&] { lib.setRating(4, all); }, 4, 4, true },
            { "undo it", [&] { UndoRunner::performUndo(lib); }, std::nullopt, std::nullopt, false },
            { "redo it", [&] { UndoRunner::performRedo(lib); }, 4, 4, true },
            { "rate one", [&] { lib.setRating(2, { items.at(one).id() }); }, 4, 2, true },
            { "undo it", [&] { UndoRunner::performUndo(lib); }, 4, 4, true },
            { "redo it", [&] { UndoRunner::performRedo(lib); }, 4, 2, true },
            { "rate all again", [&] { lib.setRating(5, all); }, 5, 5, true },
            { "undo it", [&] { UndoRunner::performUndo(lib); }, 4, 2, true },
            { "no rating on all", [&] { lib.setRating(std::nullopt, all); }, std::nullopt, std::nullopt,
                true },
            { "undo it", [&] { UndoRunner::performUndo(lib); }, 4, 2, true },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.run();
            const CatalogData saved = CatalogRecord::build(lib, std::nullopt, std::nullopt);
            ASSERT_EQ(saved.tiles->size(), count);
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(i);
                const std::optional<int> wanted = i == one ? step.ofOne : step.ofAll;
                const QUuid id = items.at(i).id();
                ASSERT_EQ(lib.editedRatings->contains(id), bool(wanted));
                if (wanted) {
                    ASSERT_EQ(lib.editedRatings->value(id), *wanted);
                }
                // Once rated apart from its file, a picture's rating waits to be
                // written until it is embedded, also when the edit is taken off.
                const bool waits = i % 10 != 9 && step.waits;
                ASSERT_EQ(lib.pendingEmbedFields->value(id).contains(MetaField::rating), waits);
                const CatalogTile& tile = saved.tiles->at(i);
                ASSERT_EQ(tile.editedRating, wanted ? std::optional<qint64>(*wanted) : std::nullopt);
                ASSERT_EQ(tile.pendingEmbedFields.value_or(QStringList()).contains(QStringLiteral("rating")),
                    waits);
            }
            // The check follows the trail of each edit to the same answer as comparing everything.
            const bool changed = tracker.update(lib);
            EXPECT_EQ(changed, CatalogChangeTracker::compareAll(lib, baseline));
            if (step.ofAll || step.ofOne) {
                EXPECT_TRUE(changed);
            }
            if (!step.waits) {
                EXPECT_FALSE(changed);
            }
        }
        // Neither the edits nor their undoing looked items up one by one in an undo record.
        ASSERT_TRUE(lib.redoAction.get());
        const auto* redo = lib.redoAction->value().as<UndoableAction::EditRating>();
        ASSERT_TRUE(redo);
        EXPECT_EQ(redo->previous.size(), count);
        EXPECT_EQ(redo->previous.indexesMade(), 0);
    }
}

TEST(CatalogChangeTrackerTest, TheFirstComparisonTakesEachItemWhereItStands)
{
    // Enough items that the list is read on several threads; a tenth annotated
    // when saved, some of those no longer, some others annotated since.
    const int count = int(CatalogChangeTracker::kComparedPerThread) * 3 + 7;
    ImageLibrary lib;
    ImageLibrary::Items items;
    for (int i = 0; i < count; ++i) {
        items.append(test::picture(QStringLiteral("p%1.jpg").arg(i)));
        if (i % 10 == 0)
            items.last().setLabel(LabelColors::allCases[1]);
    }
    lib.assets.set(items);
    auto ratings = lib.editedRatings.get();
    ratings.insert(items[5].id(), 4);
    lib.editedRatings.set(ratings);
    const CatalogSaveModel::Baseline saved = CatalogSaveModel::baseline(savedFrom(lib));

    struct Case {
        const char* name;
        std::function<void(ImageLibrary::Items&, ImageLibrary&)> change;
        bool differs;
        // The saved annotations whose items are gone are the only ones looked up.
        qsizetype lookups;
        // Only the items out of their saved place are looked for among the saved ids.
        qsizetype setLookups;
    };
    const QList<Case> cases {
        { "as saved", {}, false, 0, 0 },
        { "a label taken off", [](ImageLibrary::Items& l, ImageLibrary&) { l[20].setLabel(std::nullopt); },
            true, 0, 0 },
        { "a label put on",
            [](ImageLibrary::Items& l, ImageLibrary&) { l[21].setLabel(LabelColors::allCases[2]); }, true,
            0, 0 },
        { "a rating undone",
            [](ImageLibrary::Items& l, ImageLibrary& library) {
                auto edits = library.editedRatings.get();
                edits.remove(l[5].id());
                library.editedRatings.set(edits);
            },
            true, 0, 0 },
        { "an unlabelled item gone", [](ImageLibrary::Items& l, ImageLibrary&) { l.removeAt(7); }, true, 0,
            count - 8 },
        { "a labelled item gone", [](ImageLibrary::Items& l, ImageLibrary&) { l.removeAt(30); }, true, 1,
            count - 31 },
        { "two items swapped", [](ImageLibrary::Items& l, ImageLibrary&) { l.swapItemsAt(30, 31); }, true, 0,
            2 },
    };
    for (const Case& c : cases) {
        ImageLibrary now;
        ImageLibrary::Items changed = items;
        now.editedRatings.set(ratings);
        if (c.change)
            c.change(changed, now);
        now.assets.set(changed);
        CatalogChangeTracker tracker;
        tracker.reset(saved);
        EXPECT_EQ(tracker.update(now), c.differs) << c.name;
        EXPECT_EQ(CatalogChangeTracker::compareAll(now, saved), c.differs) << c.name;
        EXPECT_EQ(tracker.fullComparisons(), 1) << c.name;
        EXPECT_EQ(tracker.indexLookups(), c.lookups) << c.name;
        EXPECT_EQ(tracker.savedSetLookups(), c.setLookups) << c.name;
        EXPECT_GE(tracker.comparedItems(), count / 10) << c.name;
    }
}

TEST(CatalogChangeTrackerTest, ASortComparesOnlyTheItemsItsListChanged)
{
    // Enough items that the places are read on several threads.
    const int count = int(CatalogChangeTracker::kComparedPerThread) * 3 + 7;
    ImageLibrary lib;
    ImageLibrary::Items items;
    for (int i = 0; i < count; ++i)
        items.append(test::picture(QStringLiteral("p%1.jpg").arg(i)));
    lib.assets.set(items);
    CatalogChangeTracker tracker;
    tracker.reset(CatalogSaveModel::baseline(savedFrom(lib)));
    ASSERT_FALSE(tracker.update(lib));
    const qsizetype afterOpening = tracker.comparedItems();

    // Every item moved, none changed: the order is what differs.
    lib.assets.set(ImageLibrary::Items(items.crbegin(), items.crend()));
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), afterOpening);
    lib.assets.set(items);
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), afterOpening);

    // Moved again, with two of them changed on the way and one put in the
    // place of another: only those are compared, and the labels count.
    ImageLibrary::Items moved(items.crbegin(), items.crend());
    moved[10].setLabel(LabelColors::allCases[1]);
    moved[count - 1].setLabel(LabelColors::allCases[2]);
    moved[20] = test::picture(QStringLiteral("new.jpg"));
    lib.assets.set(moved);
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), afterOpening + 4);
    EXPECT_TRUE(CatalogChangeTracker::compareAll(lib, tracker.baseline()));

    // Back in the saved order with the labels gone and the item back: nothing differs.
    lib.assets.set(items);
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_FALSE(CatalogChangeTracker::compareAll(lib, tracker.baseline()));
}

TEST(CatalogChangeTrackerTest, ASortComparesNoItemUnlessItsListChangedAnotherWayToo)
{
    const int count = int(CatalogChangeTracker::kComparedPerThread) * 3 + 7;
    ImageLibrary lib;
    ImageLibrary::Items items;
    for (int i = 0; i < count; ++i)
        items.append(test::picture(QStringLiteral("p%1.jpg").arg(i, 6, 10, QLatin1Char('0'))));
    lib.assets.set(items);
    CatalogChangeTracker tracker;
    tracker.reset(CatalogSaveModel::baseline(savedFrom(lib)));
    ASSERT_FALSE(tracker.update(lib));
    const qsizetype afterOpening = tracker.comparedItems();
    auto sortByName = [&](bool ascending) {
        lib.setSort(SortField::name, ascending);
        return test::waitUntil([&] { return lib.sortsBeingApplied() == 0; });
    };

    // A sort only reorders the list the tracker saw: nothing is compared.
    // Nor when the sort is undone and done again.
    const OrderSnapshot saved = lib.orderSnapshot();
    ASSERT_TRUE(sortByName(false));
    ASSERT_TRUE(lib.lastReordering());
    EXPECT_EQ(lib.assets->first().id(), items.last().id());
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), afterOpening);
    const OrderSnapshot sorted = lib.orderSnapshot();
    lib.undoOrder(saved);
    EXPECT_FALSE(tracker.update(lib));
    lib.undoOrder(sorted);
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), afterOpening);
    ASSERT_TRUE(sortByName(true));
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), afterOpening);

    // An item labelled before sorts the tracker did not see, the last of
    // which puts the saved order back.
    ImageLibrary::Items labelled = lib.assets.get();
    labelled[5].setLabel(LabelColors::allCases[1]);
    lib.assets.set(labelled);
    ASSERT_TRUE(sortByName(false));
    ASSERT_TRUE(sortByName(true));
    ASSERT_TRUE(lib.lastReordering());
    EXPECT_TRUE(tracker.update(lib));
    EXPECT_EQ(tracker.comparedItems(), afterOpening + 1);
    EXPECT_TRUE(CatalogChangeTracker::compareAll(lib, tracker.baseline()));

    // One labelled after a sort, before the tracker looks: the note is gone.
    ASSERT_TRUE(sortByName(false));
    ASSERT_TRUE(sortByName(true));
    labelled = lib.assets.get();
    labelled[5].setLabel(std::nullopt);
    labelled[9].setLabel(LabelColors::allCases[2]);
    lib.assets.set(labelled);
    EXPECT_FALSE(lib.lastReordering());
    EXPECT_TRUE(tracker.update(lib));
    labelled[9].setLabel(std::nullopt);
    lib.assets.set(labelled);
    EXPECT_FALSE(tracker.update(lib)) << "back as saved";
    EXPECT_FALSE(CatalogChangeTracker::compareAll(lib, tracker.baseline()));
}

TEST(CatalogChangeTrackerTest, ASaveStartsFromWhatTheTrackerSawWithoutComparingEverything)
{
    ImageLibrary lib;
    lib.assets.set({ test::picture(QStringLiteral("a.jpg")), test::picture(QStringLiteral("b.jpg")),
        test::picture(QStringLiteral("c.jpg")) });
    const QUuid a = lib.assets->at(0).id();
    const QUuid b = lib.assets->at(1).id();
    CatalogChangeTracker tracker;
    tracker.reset(CatalogSaveModel::baseline(savedFrom(lib)));
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.fullComparisons(), 1);

    lib.setRating(3, { a });
    EXPECT_TRUE(tracker.update(lib));
    // Saved at this moment; while it is written, the second item is rated.
    const CatalogChangeTracker::Moment saved = tracker.moment(lib);
    const CatalogData written = savedFrom(lib);
    lib.setRating(2, { b });
    tracker.resetToSaved(CatalogSaveModel::baseline(written), saved);
    EXPECT_TRUE(tracker.update(lib)) << "the rating made during the write";
    lib.setRating(std::nullopt, { b });
    EXPECT_FALSE(tracker.update(lib));
    lib.setRating(std::nullopt, { a });
    EXPECT_TRUE(tracker.update(lib)) << "the saved rating taken away";
    EXPECT_EQ(tracker.fullComparisons(), 1);

    // A plain reset compares everything once.
    tracker.reset(CatalogSaveModel::baseline(savedFrom(lib)));
    EXPECT_FALSE(tracker.update(lib));
    EXPECT_EQ(tracker.fullComparisons(), 2);
}

} // namespace
