#include "FindItems.h"

#include "capture/CaptureMoments.h"
#include "find/FindIndex.h"
#include "find/FindRecords.h"
#include "library/EditSnapshot.h"
#include "library/LibraryServices.h"
#include "library/SortKeys.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace vt {
namespace {

ImageAsset item(int n, const QString& title, const QString& clock = QStringLiteral("2019:06:15 10:00:00"))
{
    return test::findItem(QStringLiteral("/Photos/Trip %1/IMG_%2.JPG").arg(n % 2).arg(n),
        [&](AssetMetadata&, ExtendedMetadata& e) {
            e.setTitle(title);
            e.setKeywords({ QStringLiteral("Lake"), QStringLiteral("Café") });
            e.setModel(QStringLiteral("EOS R5"));
            e.setCaptureClock(clock);
        });
}

QList<ImageAsset> someItems(int count)
{
    QList<ImageAsset> items;
    for (int n = 0; n < count; ++n)
        items << item(n, QStringLiteral("Title %1").arg(n % 3));
    return items;
}

// Entry i gives the texts and the capture date that a record made whole from
// items[i] holds, in both foldings, key by key.
void expectAsMade(
    const FindIndex& index, const QList<ImageAsset>& items, const EditSnapshot& edits, qsizetype every = 1)
{
    ASSERT_EQ(index.size(), items.size());
    for (qsizetype i = 0; i < items.size(); i += every) {
        const FindRecord whole = FindRecords::build(items[i], edits, {}, false);
        FindRecord kept;
        kept.parts = 0;
        index.fill(kept, i, FindRecord::textParts);
        index.fill(kept, i, FindRecord::captureDate);
        for (int key = 0; key < FindRecord::kTextKeyCount; ++key)
            for (const bool caseKept : { false, true })
                EXPECT_EQ(kept.textList(key, caseKept), whole.textList(key, caseKept))
                    << "item " << i << " key " << FindRecord::textKeyName(key).toStdString();
        EXPECT_EQ(kept.dateOf(FindRecord::date), whole.dateOf(FindRecord::date)) << "item " << i;
    }
}

class FindIndexTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(FindIndexTest, ItemsThatStayTheSameAreNotMadeAgainWhereverTheyMove)
{
    const QList<ImageAsset> items = someItems(6);
    FindIndex index;
    index.update(items, EditSnapshot::noEdits());
    EXPECT_EQ(index.entriesMade(), 6u);
    expectAsMade(index, items, EditSnapshot::noEdits());

    // The same list again, a copy of it, and its items in another order.
    const QList<ImageAsset> copy(items.begin(), items.end());
    const QList<ImageAsset> reversed(items.rbegin(), items.rend());
    for (const QList<ImageAsset>* list : { &items, &copy, &reversed }) {
        index.update(*list, EditSnapshot::noEdits());
        EXPECT_EQ(index.entriesMade(), 6u);
        expectAsMade(index, *list, EditSnapshot::noEdits());
    }
    EXPECT_EQ(index.datesMade(), 6u);
}

// Many entries at once are made in parts beside each other, each part with
// texts of its own, which then join the index's.
TEST_F(FindIndexTest, EntriesMadeInPartsHoldWhatTheirItemsHold)
{
    QList<ImageAsset> items;
    for (int n = 0; n < 20000; ++n)
        items << item(
            n, QStringLiteral("Title %1").arg(n % 7), QStringLiteral("%1:06:15 10:00:00").arg(2000 + n % 20));
    FindIndex index;
    index.update(items, EditSnapshot::noEdits());
    EXPECT_EQ(index.entriesMade(), 20000u);
    // Shared texts are held once for all parts: the names, the titles, two
    // folders, two keywords and the camera, in their foldings.
    EXPECT_EQ(index.texts().size(), 20000u + 7 + 2 + 2 + 1);
    expectAsMade(index, items, EditSnapshot::noEdits(), 7);
    // Every item read again.
    for (ImageAsset& each : items)
        each.setMetadata(each.metadata());
    index.update(items, EditSnapshot::noEdits());
    EXPECT_EQ(index.entriesMade(), 40000u);
    expectAsMade(index, items, EditSnapshot::noEdits(), 7);
}

// The index keeps each item's date itself: the process's cache of moments,
// which a million items would fill to its bound, is left as it was.
TEST_F(FindIndexTest, EntriesKeepTheirDatesWithoutCachingTheMoments)
{
    QList<ImageAsset> items;
    for (int n = 0; n < 500; ++n)
        items << item(n, QStringLiteral("Title"),
            QStringLiteral("2019:06:%1 10:%2:%3").arg(n % 28 + 1).arg(n / 60 % 60).arg(n % 60));
    const std::size_t cached = CaptureMoments::cachedCount();
    FindIndex index;
    index.update(items, EditSnapshot::noEdits());
    EXPECT_EQ(CaptureMoments::cachedCount(), cached);
    EXPECT_EQ(index.datesMade(), 500u);
    expectAsMade(index, items, EditSnapshot::noEdits(), 13);
}

// Each change makes again the entry of the item it touches and no other; what
// the entries then hold is what records made whole hold.
TEST_F(FindIndexTest, AChangeMakesOnlyTheEntriesOfTheItemsItTouches)
{
    using Change = std::function<void(QList<ImageAsset>&, EditSnapshot&)>;
    const struct {
        const char* name;
        Change change;
        std::uint64_t made;
    } cases[] = {
        { "a new record read from the file",
            [](QList<ImageAsset>& items, EditSnapshot&) {
                items[2].updateMetadata([](std::optional<AssetMetadata>& m) {
                    m->extendedMetadata.edit().setTitle(QStringLiteral("Sunrise"));
                });
            },
            1 },
        { "the same record read again",
            [](QList<ImageAsset>& items, EditSnapshot&) { items[2].setMetadata(items[2].metadata()); }, 1 },
        { "another kind",
            [](QList<ImageAsset>& items, EditSnapshot&) { items[1].setMediaKind(MediaKind::audio); }, 1 },
        { "an unsaved title",
            [](QList<ImageAsset>& items, EditSnapshot& edits) {
                edits.texts[MetaField::title][items[3].id()] = QStringLiteral("Dawn");
            },
            1 },
        { "unsaved keywords of two items",
            [](QList<ImageAsset>& items, EditSnapshot& edits) {
                edits.lists[MetaField::keywords][items[0].id()] = { QStringLiteral("tent") };
                edits.lists[MetaField::keywords][items[4].id()] = {};
            },
            2 },
        { "an unsaved caption",
            [](QList<ImageAsset>& items, EditSnapshot& edits) {
                edits.captions[items[5].id()] = QStringLiteral("By the water");
            },
            1 },
        { "an unsaved place shown",
            [](QList<ImageAsset>& items, EditSnapshot& edits) {
                ShownPlace place;
                place.city = QStringLiteral("Oslo");
                edits.places[items[1].id()] = { place };
            },
            1 },
        { "a rating, an orientation and a label (read anew by each run)",
            [](QList<ImageAsset>& items, EditSnapshot& edits) {
                edits.ratings[items[0].id()] = 4;
                edits.orientations[items[1].id()] = 6;
                items[2].setLabel(LabelColor::red);
            },
            0 },
        { "an item added",
            [](QList<ImageAsset>& items, EditSnapshot&) { items.insert(3, item(9, QStringLiteral("New"))); },
            1 },
        { "an item removed", [](QList<ImageAsset>& items, EditSnapshot&) { items.removeAt(2); }, 0 },
    };
    for (const auto& c : cases) {
        QList<ImageAsset> items = someItems(6);
        EditSnapshot edits;
        // Edits that stay as they are cost nothing either.
        edits.texts[MetaField::headline][items[5].id()] = QStringLiteral("Kept");
        FindIndex index;
        index.update(items, edits);
        c.change(items, edits);
        index.update(items, edits);
        EXPECT_EQ(index.entriesMade(), 6 + c.made) << c.name;
        expectAsMade(index, items, edits);
    }

    // An edit taken back makes its item's entry again, from the file's value.
    QList<ImageAsset> items = someItems(3);
    EditSnapshot edits;
    edits.texts[MetaField::title][items[1].id()] = QStringLiteral("Dawn");
    FindIndex index;
    index.update(items, edits);
    index.update(items, EditSnapshot::noEdits());
    EXPECT_EQ(index.entriesMade(), 4u);
    expectAsMade(index, items, EditSnapshot::noEdits());
}

TEST_F(FindIndexTest, CaptureDatesAreWorkedOutAgainWhenTheyMayHaveMoved)
{
    std::atomic<std::uint64_t> version { 1 };
    LibraryServices services;
    services.captureMomentsVersion = [&] { return version.load(); };
    FindIndex index(services);
    const QList<ImageAsset> items = someItems(4);
    index.update(items, EditSnapshot::noEdits());
    index.update(items, EditSnapshot::noEdits());
    EXPECT_EQ(index.datesMade(), 4u);
    // New time-zone data or GPS trust: every date again, no text.
    version = 2;
    index.update(items, EditSnapshot::noEdits());
    EXPECT_EQ(index.datesMade(), 8u);
    EXPECT_EQ(index.entriesMade(), 4u);
    expectAsMade(index, items, EditSnapshot::noEdits());
}

// Entries made again leave their texts behind; the index lets them go
// rather than growing with every edit.
TEST_F(FindIndexTest, TextsNoEntryHoldsAreLetGo)
{
    QList<ImageAsset> items = someItems(50);
    FindIndex index;
    EditSnapshot edits;
    index.update(items, edits);
    const std::size_t texts = index.texts().size();
    // A new title each time: one text more each time, were none let go.
    constexpr int kRounds = 10000;
    for (int round = 0; round < kRounds; ++round) {
        edits.texts[MetaField::title][items[7].id()] = QStringLiteral("Title of round %1").arg(round);
        index.update(items, edits);
    }
    EXPECT_EQ(index.entriesMade(), 50u + kRounds);
    EXPECT_LT(index.texts().size(), texts + kRounds / 2);
    expectAsMade(index, items, edits);
}

// The application's moments, counted as they are worked out.
class CountedMoments {
public:
    CountedMoments()
        : m_services(CaptureMoments::libraryServices())
    {
        LibraryServices& services = m_services;
        services.captureMomentOnce = [this, once = services.captureMomentOnce](const ExtendedMetadata* m) {
            ++worked;
            return once(m);
        };
    }
    const LibraryServices& services() const { return m_services; }

    std::atomic<int> worked { 0 };

private:
    LibraryServices m_services;
};

// Local clocks alone, with their offset, with digits past the second, and none.
QList<ImageAsset> variedMoments(int count, int from)
{
    QList<ImageAsset> items;
    for (int n = from; n < from + count; ++n)
        items << test::findItem(
            QStringLiteral("/Photos/M/IMG_%1.JPG").arg(n), [n](AssetMetadata&, ExtendedMetadata& e) {
                if (n % 7 == 6)
                    return;
                e.setCaptureClock(QStringLiteral("2019:06:15 10:%1:%2")
                                      .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                                      .arg(n % 60, 2, 10, QLatin1Char('0')));
                e.setCaptureSource(CaptureMoment::kExifOriginal);
                if (n % 3 == 1)
                    e.setCaptureOffset(n % 2 ? QStringLiteral("+02:00") : QStringLiteral("-09:30"));
                if (n % 5 == 2)
                    e.setCaptureSubseconds(QStringLiteral("999"));
            });
    return items;
}

TEST_F(FindIndexTest, EachItemsMomentIsWorkedOutOnceForTheFindAndTheSort)
{
    CountedMoments moments;
    const LibraryServices& services = moments.services();
    const int count = 400;

    // The sort first, as at opening: the find takes its dates from the sort's moments.
    const QList<ImageAsset> sorted = variedMoments(count, 0);
    SortKeys::momentKeys(sorted, services);
    const int records = moments.worked.load();
    EXPECT_GT(records, count / 2);
    FindIndex index(services);
    index.update(sorted, EditSnapshot::noEdits());
    EXPECT_EQ(moments.worked.load(), records);
    EXPECT_EQ(index.datesMade(), std::uint64_t(count));
    expectAsMade(index, sorted, EditSnapshot::noEdits());

    // The find first: the sort finds them.
    const QList<ImageAsset> found = variedMoments(count, count);
    FindIndex other(services);
    other.update(found, EditSnapshot::noEdits());
    EXPECT_EQ(moments.worked.load(), 2 * records);
    SortKeys::momentKeys(found, services);
    EXPECT_EQ(moments.worked.load(), 2 * records);
    expectAsMade(other, found, EditSnapshot::noEdits());
}

} // namespace
} // namespace vt
