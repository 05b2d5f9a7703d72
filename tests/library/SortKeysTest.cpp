/*
 * Compares the bulk sort of ItemOrder with orders worked out by hand or by a plain stable sort,
 * over text, number, date, drive, orientation and capture time keys. Keys come from an item's
 * metadata, from an EditSnapshot that overrides it, or from functions in LibraryServices, which
 * the tests replace with ones that count their calls. Long lists are used so that work is split
 * over threads and parts, which must not change the result. Equal keys keep the list's order in
 * both directions. Name and capture keys are kept between sorts, and the counters show when they
 * are made anew.
 */
#include "library/SortKeys.h"
#include "library/ImageLibrary.h"
#include "library/ItemOrder.h"
#include "library/LibraryServices.h"
#include "library/SortKeysAhead.h"

#include "library/LibraryFixtures.h"
#include "platform/TextCompare.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace vt {
namespace {

using test::namesOf;
using test::picture;
using test::unread;
using Items = ImageLibrary::Items;

QStringList sortedNames(const Items& items, SortField field, bool ascending, const EditSnapshot& edits = {},
    const LibraryServices& services = {})
{
    return namesOf(ItemOrder::sorted(items, field, ascending, edits, services));
}

// The one-pair test and the bulk sort must agree on every pair.
void expectConsistent(
    const Items& items, SortField field, const EditSnapshot& edits = {}, const LibraryServices& services = {})
{
    // Looks at neighbours in the sorted result and asks whether the later one belongs before the
    // earlier one, which must be false. Equal neighbours pass too, since the test answers false
    // for them either way round. A list with fewer than two items is not compared at all.
    for (bool ascending : { true, false }) {
        const Items result = ItemOrder::sorted(items, field, ascending, edits, services);
        const auto test = ItemOrder::inOrder(items, field, ascending, edits, services);
        for (qsizetype i = 0; i + 1 < result.size(); ++i)
            EXPECT_FALSE(test(result[i + 1], result[i])) << SortFields::rawValue(field).toStdString();
    }
}

TEST(SortKeysTest, TextKindMissingFirstAscendingLastDescendingAndStable)
{
    // The caption of d is a single space and counts as missing, so b and d have equal keys. They
    // stand as b, d at the front going up and as b, d at the end going down: the direction turns
    // the comparison round but not the order of equals.
    const Items items {
        picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& m) { m.setCaption(QStringLiteral("beta")); }),
        picture(QStringLiteral("b.jpg")),
        picture(QStringLiteral("c.jpg"), [](ExtendedMetadata& m) { m.setCaption(QStringLiteral("Alpha")); }),
        picture(QStringLiteral("d.jpg"), [](ExtendedMetadata& m) { m.setCaption(QStringLiteral(" ")); }),
    };
    EXPECT_EQ(
        sortedNames(items, SortField::caption, true), (QStringList { "b.jpg", "d.jpg", "c.jpg", "a.jpg" }));
    EXPECT_EQ(
        sortedNames(items, SortField::caption, false), (QStringList { "a.jpg", "c.jpg", "b.jpg", "d.jpg" }));

    // An unsaved empty caption equals a missing one; an edit wins over the file.
    EditSnapshot edits;
    // The empty edit hides "beta", so a joins d among the missing ones and comes first as the
    // earlier of the two in the list. The edit "zulu" moves b from the front to the end.
    edits.captions.insert(items[0].id(), QString());
    edits.captions.insert(items[1].id(), QStringLiteral("zulu"));
    EXPECT_EQ(sortedNames(items, SortField::caption, true, edits),
        (QStringList { "a.jpg", "d.jpg", "c.jpg", "b.jpg" }));
    expectConsistent(items, SortField::caption, edits);
}

TEST(SortKeysTest, NamesCompareDigitsByValue)
{
    // By characters "IMG_10" would come before "IMG_9"; here the digits are read as the numbers 1,
    // 9 and 10. The lower case of img_1 does not set it apart from the others.
    const Items items { picture(QStringLiteral("IMG_10.jpg")), picture(QStringLiteral("IMG_9.jpg")),
        picture(QStringLiteral("img_1.jpg")) };
    EXPECT_EQ(
        sortedNames(items, SortField::name, true), (QStringList { "img_1.jpg", "IMG_9.jpg", "IMG_10.jpg" }));
    expectConsistent(items, SortField::name);
}

// The order by name as the collator compares the names one pair at a time.
QStringList collatorOrder(const Items& items, bool ascending)
{
    Items expected = items;
    std::stable_sort(expected.begin(), expected.end(), [&](const ImageAsset& a, const ImageAsset& b) {
        // The folder is left out of the comparison, so equal names in different folders count as
        // equal and depend on the stable sort for their order.
        const int c
            = TextCompare::localizedStandard(QFileInfo(a.path()).fileName(), QFileInfo(b.path()).fileName());
        // Going down turns the comparison round and does not reverse the finished list, which
        // would also reverse the runs of equal names.
        return ascending ? c < 0 : c > 0;
    });
    // Paths and not names are compared by the tests, because the folder tells apart items whose
    // names are equal.
    QStringList paths;
    for (const ImageAsset& asset : expected)
        paths.append(asset.path());
    return paths;
}

QStringList pathsOf(const Items& items)
{
    QStringList paths;
    for (const ImageAsset& asset : items)
        paths.append(asset.path());
    return paths;
}

TEST(SortKeysTest, NamesSortAsTheCollatorComparesThem)
{
    // Names of many kinds, many of them equal (in other folders, or in other
    // case): equal names keep their order in both directions.
    const QStringList names = { "IMG_2.jpg", "IMG_10.jpg", "img_10.jpg", "IMG_010.jpg", "\u00e9t\u00e9.png",
        "e\u0301te\u0301.png", "Ete.png", "", "a b.jpg", "a-b.jpg", "ab.jpg", "\u00df.jpg", "ss.jpg",
        "Zo\u00eb.heic", "zoe.heic", "\u6f22\u5b57.jpg", "1.jpg", "01.jpg", "photo99999999999999999999.jpg",
        "photo100000000000000000000.jpg", ".hidden", "name." };
    // A fixed seed, so that each run sorts the same list and a failure can be repeated.
    std::mt19937 random(3);
    Items items;
    // Enough items for the keys to be made on several threads.
    for (int i = 0; i < 20000; ++i) {
        QString name = names[qsizetype(random() % std::uint32_t(names.size()))];
        // Of the names above, "IMG_2.jpg" is the one with a 2 in it. About half of its uses become
        // names such as "IMG_731.jpg", which adds many different numbers to a list that otherwise
        // consists of repeats.
        if (random() % 2)
            name.replace(QStringLiteral("2"), QString::number(random() % 1000));
        items.append(ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/%1/").arg(random() % 50) + name,
            ImageAsset::extensionOf(name)));
    }
    for (const bool ascending : { true, false }) {
        const QStringList expected = collatorOrder(items, ascending);
        EXPECT_EQ(pathsOf(ItemOrder::sorted(items, SortField::name, ascending, {})), expected);
        // Again with the keys the items now keep.
        EXPECT_EQ(pathsOf(ItemOrder::sorted(items, SortField::name, ascending, {})), expected);
    }
    // The pair test runs on the first 500 items, as the whole order has been compared with the
    // collator's already.
    expectConsistent(Items(items.begin(), items.begin() + 500), SortField::name);
}

TEST(SortKeysTest, KeptNameKeysFollowTheItems)
{
    Items items { test::picture(QStringLiteral("b.jpg")), test::picture(QStringLiteral("c.jpg")),
        test::picture(QStringLiteral("a.jpg")) };
    EXPECT_EQ(sortedNames(items, SortField::name, true), (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
    // A changed item (its record copied from a shared one) keeps its name's
    // key; an item replaced for a new path has its own.
    const Items before = items;
    // The copy in before still shares the record, so this change gives item 0 a record of its own.
    // The name is unchanged, and so its key must be as well.
    items[0].setLabel(LabelColors::allCases[2]);
    // Same id, new path: a key looked up by id would still be that of "c.jpg" and would put the
    // item last instead of first.
    items[1] = ImageAsset(items[1].id(), QStringLiteral("/photos/0.jpg"), QStringLiteral("jpg"));
    EXPECT_EQ(sortedNames(items, SortField::name, true), (QStringList { "0.jpg", "a.jpg", "b.jpg" }));
    EXPECT_EQ(items[0].nameSortKey(), TextCompare::localizedStandardKeyBytes(QStringLiteral("b.jpg")));
}

TEST(SortKeysTest, NameKeysMadeFromSeveralThreadsAtOnce)
{
    Items items;
    // No sort has run on these items, so the threads below are the first to ask for their keys.
    for (int i = 0; i < 2000; ++i)
        items.append(test::picture(QStringLiteral("IMG_%1.jpg").arg(i)));
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    // All four threads walk the same items in the same order, so they are likely to ask for one
    // key at about the same time. The thread number is captured by value because the loop goes on
    // changing it; the items and the counter are shared by reference.
    for (int t = 0; t < 4; ++t) {
        // Half the threads ask for a copy of the key, half for the kept key itself.
        threads.emplace_back([&, t] {
            // The expected key is worked out anew from the file name, so a key mixed up between
            // two items would be noticed as well as a damaged one.
            for (const ImageAsset& asset : items) {
                const QByteArray expected
                    = TextCompare::localizedStandardKeyBytes(QFileInfo(asset.path()).fileName());
                if (t % 2 ? asset.keptNameSortKey() != QByteArrayView(expected)
                          : asset.nameSortKey() != expected)
                    ++wrong;
            }
        });
    }
    // The threads refer to locals of this test, so they must have ended before the count is read
    // and the locals go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(SortKeysTest, NumberAndLastKinds)
{
    // Each row fills five items named "0" to "4" after their position, and the expected lists give
    // those names. In the iso row, items 1 and 4 have no value: they come first going up and last
    // going down, as 1, 4 both times. In the rating row, -1 is the rejected item, while -3 counts
    // as unrated and ties with item 4, and 7 sorts as five stars.
    const struct {
        SortField field;
        std::function<void(ExtendedMetadata&)> fills[5];
        QStringList ascending;
        QStringList descending;
    } cases[] = {
        { SortField::iso,
            { [](auto& m) { m.setIso(400); }, [](auto&) {}, [](auto& m) { m.setIso(100); },
                [](auto& m) { m.setIso(3200); }, [](auto&) {} },
            { "1", "4", "2", "0", "3" }, { "3", "0", "2", "1", "4" } },
        // Ratings: rejected, unrated, then stars; out-of-range values clamp.
        { SortField::rating,
            { [](auto& m) { m.setRating(7); }, [](auto& m) { m.setRating(-1); },
                [](auto& m) { m.setRating(-3); }, [](auto& m) { m.setRating(3); }, [](auto&) {} },
            { "1", "2", "4", "3", "0" }, { "0", "3", "2", "4", "1" } },
        // Endless loops (0) come after every count; missing counts first.
        { SortField::loopCount,
            { [](auto& m) { m.setLoopCount(0); }, [](auto& m) { m.setLoopCount(2); }, [](auto&) {},
                [](auto& m) { m.setLoopCount(1); }, [](auto& m) { m.setLoopCount(5); } },
            { "2", "3", "1", "4", "0" }, { "0", "4", "1", "3", "2" } },
        // A NaN is no value: it sorts as missing, never breaking the order.
        { SortField::aperture,
            { [](auto& m) { m.setAperture(2.8); }, [](auto& m) { m.setAperture(std::nan("")); },
                [](auto& m) { m.setAperture(1.4); }, [](auto&) {}, [](auto& m) { m.setAperture(16.0); } },
            { "1", "3", "2", "0", "4" }, { "4", "0", "2", "1", "3" } },
        { SortField::hasAlpha,
            { [](auto& m) { m.setHasAlpha(true); }, [](auto&) {}, [](auto& m) { m.setHasAlpha(false); },
                [](auto&) {}, [](auto& m) { m.setHasAlpha(true); } },
            { "1", "3", "2", "0", "4" }, { "0", "4", "2", "1", "3" } },
    };
    for (const auto& c : cases) {
        Items items;
        // The position serves as the name, which links a fill function to the expected lists.
        for (int i = 0; i < 5; ++i)
            items << picture(QString::number(i), c.fills[i]);
        EXPECT_EQ(sortedNames(items, c.field, true), c.ascending)
            << SortFields::rawValue(c.field).toStdString();
        EXPECT_EQ(sortedNames(items, c.field, false), c.descending)
            << SortFields::rawValue(c.field).toStdString();
        expectConsistent(items, c.field);
    }
}

// A missing date counts as the distant past: first going up, last going down.
// The file dates are the record's; each field reads its own date.
TEST(SortKeysTest, DateKindsWithoutADateSortAsTheDistantPast)
{
    using Fill = std::function<void(AssetMetadata&, PlistDate)>;
    // Turns a setter for the extended metadata into one for the whole record. It copies the
    // extended part, or starts an empty one, sets the date and writes the copy back, so other
    // details of the record survive. The setter is captured by value because the returned function
    // outlives this call. The created and modified dates sit on the record itself and do not need
    // the wrapper.
    const auto detail = [](std::function<void(ExtendedMetadata&, PlistDate)> set) {
        return Fill([set](AssetMetadata& record, PlistDate date) {
            ExtendedMetadata ext = record.extendedMetadata ? *record.extendedMetadata : ExtendedMetadata();
            set(ext, date);
            record.extendedMetadata = ext;
        });
    };
    const struct {
        SortField field;
        Fill fill;
    } cases[] = {
        { SortField::dateCreated, [](AssetMetadata& record, PlistDate date) { record.created = date; } },
        { SortField::dateModified, [](AssetMetadata& record, PlistDate date) { record.modified = date; } },
        { SortField::gpsTimestamp,
            detail([](ExtendedMetadata& m, PlistDate date) { m.setGpsTimestamp(date); }) },
        { SortField::annotated,
            detail([](ExtendedMetadata& m, PlistDate date) { m.setMetadataDate(date); }) },
    };
    // Items 1 and 4 have no date. The -100 matters: if a missing date were read as 0, the two
    // would land between -100 and 200, whereas here they come before it, as 1, 4, 2, 3, 0.
    const std::optional<double> dates[] = { 500.0, std::nullopt, -100.0, 200.0, std::nullopt };
    for (const auto& c : cases) {
        Items items;
        for (int i = 0; i < 5; ++i) {
            ImageAsset item = picture(QString::number(i));
            // An item without a date keeps the fixture's record as it is. For the others the
            // record is copied, changed and set again as a whole.
            if (dates[i]) {
                AssetMetadata record = *item.metadata();
                c.fill(record, PlistDate { *dates[i] });
                item.setMetadata(record);
            }
            items << item;
        }
        EXPECT_EQ(sortedNames(items, c.field, true), (QStringList { "1", "4", "2", "3", "0" }))
            << SortFields::rawValue(c.field).toStdString();
        EXPECT_EQ(sortedNames(items, c.field, false), (QStringList { "0", "3", "2", "1", "4" }))
            << SortFields::rawValue(c.field).toStdString();
        expectConsistent(items, c.field);
    }
}

TEST(SortKeysTest, RatingsAboveFiveSortAsFiveStars)
{
    // After clamping, three of the four have the key 5. The edit to 9 replaces the file's 1 before
    // the clamp, so the last item ranks with "seven" and "five", and these three keep their list
    // order while "four" changes ends.
    const Items items {
        picture(QStringLiteral("seven"), [](ExtendedMetadata& m) { m.setRating(7); }),
        picture(QStringLiteral("five"), [](ExtendedMetadata& m) { m.setRating(5); }),
        picture(QStringLiteral("four"), [](ExtendedMetadata& m) { m.setRating(4); }),
        picture(QStringLiteral("editedNine"), [](ExtendedMetadata& m) { m.setRating(1); }),
    };
    EditSnapshot edits;
    edits.ratings.insert(items[3].id(), 9);
    // Equal keys keep their order in both directions.
    EXPECT_EQ(sortedNames(items, SortField::rating, true, edits),
        (QStringList { "four", "seven", "five", "editedNine" }));
    EXPECT_EQ(sortedNames(items, SortField::rating, false, edits),
        (QStringList { "seven", "five", "editedNine", "four" }));
    expectConsistent(items, SortField::rating, edits);

    // -1 is the one negative value with a key of its own. -3 gets 0, the same key as an unrated
    // item, and 6 and 7 are brought down to 5.
    const struct {
        std::optional<qint64> rating;
        int key;
    } cases[]
        = { { 7, 5 }, { 5, 5 }, { 6, 5 }, { 1, 1 }, { 0, 0 }, { -1, -1 }, { -3, 0 }, { std::nullopt, 0 } };
    // The 999 is there for the failure message alone, to tell a missing rating from the real ones
    // in the table.
    for (const auto& c : cases)
        EXPECT_EQ(SortKeys::sortRating(c.rating), c.key) << c.rating.value_or(999);
}

TEST(SortKeysTest, DriveNamesAreLookedUpOncePerPath)
{
    LibraryServices services;
    // Counts the questions for each path, so that both the number of different paths and the
    // repeats can be checked.
    QHash<QString, int> asked;
    // The drive is the folder under /photos; a second question about a path
    // would get a name that sorts first.
    services.diskName = [&asked](const QString& path) {
        // The entry starts at 0 and is raised before the comparison, so the first question sees 1
        // and goes on to the real name. A second one sees 2 and gets a name that would disturb the
        // expected order.
        if (++asked[path] > 1)
            return QStringLiteral("AAA second answer");
        // Splitting "/photos/Zeta/1.jpg" at the slashes gives an empty part 0, "photos" as part 1
        // and "Zeta" as part 2.
        const QString folder = path.section(QLatin1Char('/'), 2, 2);
        return folder == QLatin1String("none") ? QString() : folder;
    };
    const Items items {
        picture(QStringLiteral("Zeta/1.jpg")),
        picture(QStringLiteral("none/2.jpg")),
        picture(QStringLiteral("alpha/3.jpg")),
        picture(QStringLiteral("Zeta/1.jpg")), // the same file twice
        picture(QStringLiteral("beta/4.jpg")),
    };
    const Items ascending = ItemOrder::sorted(items, SortField::diskName, true, {}, services);
    // The drives in order are the empty name, alpha, beta and then Zeta twice. Ids are compared
    // because items 0 and 3 share a path and could not be told apart by it.
    const QList<QUuid> expected { items[1].id(), items[2].id(), items[4].id(), items[0].id(), items[3].id() };
    QList<QUuid> got;
    for (const ImageAsset& asset : ascending)
        got << asset.id();
    EXPECT_EQ(got, expected);
    // Five items but four paths: the path listed twice is asked about once.
    EXPECT_EQ(asked.size(), 4);
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();

    // Starts the count again. A path this sort asks about would otherwise be on its second
    // question and get the wrong name.
    asked.clear();
    EXPECT_EQ(sortedNames(items, SortField::diskName, false, {}, services),
        (QStringList { "1.jpg", "1.jpg", "4.jpg", "3.jpg", "2.jpg" }));

    // An item that was not handed in has no drive name: the empty text.
    asked.clear();
    // The drive names are tied to the list handed in here. The outsider's own folder would be
    // "Zeta", but the test has no name for it and does not ask for one.
    const auto test = ItemOrder::inOrder(items, SortField::diskName, true, {}, services);
    const ImageAsset outsider = picture(QStringLiteral("Zeta/9.jpg"));
    // The empty name comes before "alpha" and not the other way round. Against item 1, whose drive
    // name is also empty, it is a tie and the answer is false.
    EXPECT_TRUE(test(outsider, items[2]));
    EXPECT_FALSE(test(items[2], outsider));
    EXPECT_FALSE(test(outsider, items[1]));
    EXPECT_FALSE(asked.contains(outsider.path()));
}

TEST(SortKeysTest, OrientationOrderAndMissingLast)
{
    Items items;
    // The values are listed in mixed order, so the result cannot come from the list's own order.
    // The expected order has the four unmirrored orientations first, a quarter turn apart (1, 6,
    // 3, 8), and then the mirrored ones (2, 7, 4, 5).
    for (int value : { 5, 4, 7, 2, 8, 3, 6, 1 })
        items << picture(QString::number(value), [value](ExtendedMetadata& m) { m.setOrientation(value); });
    items << picture(QStringLiteral("none"));
    EXPECT_EQ(sortedNames(items, SortField::orientation, true),
        (QStringList { "1", "6", "3", "8", "2", "7", "4", "5", "none" }));
    // Unlike a missing text or number, a missing orientation stays at the end in both directions.
    EXPECT_EQ(sortedNames(items, SortField::orientation, false).last(), QStringLiteral("none"));
    expectConsistent(items, SortField::orientation);
}

TEST(SortKeysTest, CaptureMomentsFromTheInstalledService)
{
    LibraryServices services;
    // Reads the moment from the item's title, whose parts are the UTC seconds, the local seconds
    // and the subseconds, with "-" for a missing time. An item without a title has no moment. The
    // third part may be absent, as value(2) then gives an empty text.
    services.captureMoment = [](const ExtendedMetadata* m) -> std::optional<CaptureMomentKeys> {
        if (!m || !m->title())
            return std::nullopt;
        const QStringList parts = m->title()->split(QLatin1Char(' '));
        CaptureMomentKeys keys;
        if (parts[0] != QLatin1String("-"))
            keys.utc = parts[0].toLongLong();
        if (parts[1] != QLatin1String("-"))
            keys.local = parts[1].toLongLong();
        keys.subseconds = parts.value(2);
        return keys;
    };
    // Keeps the pointer and not a copy of the text. This works because the titles passed in are
    // literals, which live as long as the program.
    auto at = [](const char* title) {
        return [title](ExtendedMetadata& m) { m.setTitle(QString::fromLatin1(title)); };
    };
    const Items items {
        picture(QStringLiteral("noMoment")),
        picture(QStringLiteral("utc100"), at("100 - ")),
        picture(QStringLiteral("local50"), at("- 50 ")),
        picture(QStringLiteral("utc100.123"), at("100 - 1x23")),
        picture(QStringLiteral("utc100.noDigits"), at("100 - x")),
    };
    // The local time 50 stands in where there is no UTC time and sorts before 100. Among the three
    // items at 100, subseconds without a digit rank with empty ones and keep their list order, and
    // the one with digits follows. The item without a moment is last in this direction and in the
    // other.
    EXPECT_EQ(sortedNames(items, SortField::captureDate, true, {}, services),
        (QStringList { "local50", "utc100", "utc100.noDigits", "utc100.123", "noMoment" }));
    EXPECT_EQ(sortedNames(items, SortField::captureDate, false, {}, services),
        (QStringList { "utc100.123", "utc100", "utc100.noDigits", "local50", "noMoment" }));
    // Without UTC seconds an item has no UTC key, whatever its local time.
    EXPECT_EQ(sortedNames(items, SortField::captureUTC, true, {}, services),
        (QStringList { "utc100", "utc100.noDigits", "utc100.123", "noMoment", "local50" }));
    expectConsistent(items, SortField::captureDate, {}, services);
}

TEST(SortKeysTest, ALargeCatalogGetsEveryItemsOwnCaptureMoment)
{
    // Enough items for the moments to be worked out in parts on several threads.
    LibraryServices services;
    // Atomic because the service may be called from several threads at once.
    std::atomic<int> asked { 0 };
    services.captureMoment = [&asked](const ExtendedMetadata* m) -> std::optional<CaptureMomentKeys> {
        ++asked;
        if (!m || !m->title())
            return std::nullopt;
        CaptureMomentKeys keys;
        keys.utc = m->title()->toLongLong();
        return keys;
    };
    const int count = 30011;
    std::mt19937 random(7);
    Items items;
    std::vector<qint64> moments;
    for (int i = 0; i < count; ++i) {
        const qint64 moment = qint64(random() % 100000);
        // Every 97th item gets no title and so no moment, which spreads such items over the whole
        // list and over any parts it is split into.
        if (i % 97 == 0) {
            items << picture(QStringLiteral("none%1").arg(i));
            continue;
        }
        // Collected for the titled items alone, so that once sorted it lists the moments expected
        // at the front of the result.
        moments.push_back(moment);
        items << picture(QStringLiteral("m%1").arg(i),
            [moment](ExtendedMetadata& m) { m.setTitle(QString::number(moment)); });
    }
    const Items result = ItemOrder::sorted(items, SortField::captureDate, true, {}, services);
    // One question for each item, those without a moment included: no part of the list is worked
    // out twice or left out.
    EXPECT_EQ(asked.load(), count);
    ASSERT_EQ(result.size(), items.size());
    std::sort(moments.begin(), moments.end());
    // Matching moments alone would not notice an item that was lost while another with the same
    // moment came twice. As many different ids as items rules that out.
    QSet<QUuid> seen;
    for (qsizetype i = 0; i < result.size(); ++i) {
        seen.insert(result[i].id());
        const std::optional<QString> title
            = result[i].extendedMetadata() ? result[i].extendedMetadata()->title() : std::nullopt;
        // The positions up to the number of moments hold the dated items, each with the moment
        // that a plain sort of the numbers puts there.
        if (std::size_t(i) < moments.size()) {
            ASSERT_TRUE(title) << i;
            EXPECT_EQ(title->toLongLong(), moments[std::size_t(i)]) << i;
        } else {
            // Items without a moment go last.
            EXPECT_FALSE(title) << i;
        }
    }
    EXPECT_EQ(seen.size(), items.size());
}

// Services that read a moment from the title ("utc local subseconds", "-" for
// none), count the moments worked out, and have a version the test moves.
class KeptMomentServices {
public:
    // The stored functions hold a pointer to this object and use its counters, so they are valid
    // only while it lives. The atomic members make the class impossible to copy, which rules out a
    // copy whose functions would still count in the original.
    KeptMomentServices()
    {
        LibraryServices& services = m_services;
        auto read = [this](const ExtendedMetadata* m) -> std::optional<CaptureMomentKeys> {
            ++asked;
            if (!m || !m->title())
                return std::nullopt;
            const QStringList parts = m->title()->split(QLatin1Char(' '));
            CaptureMomentKeys keys;
            if (parts.value(0, QStringLiteral("-")) != QLatin1String("-"))
                keys.utc = parts[0].toLongLong();
            // A title with a single part has no local time, thanks to the default value; parts[1]
            // is read only when that part exists.
            if (parts.value(1, QStringLiteral("-")) != QLatin1String("-"))
                keys.local = parts[1].toLongLong();
            keys.subseconds = parts.value(2);
            return keys;
        };
        services.captureMoment = read;
        // The same function serves both entries, so asked counts the work no matter which of the
        // two the code under test calls.
        services.captureMomentOnce = read;
        // Read at each call and not fixed here, so raising the version in a test takes effect at
        // the next sort.
        services.captureMomentsVersion = [this] { return version.load(); };
    }
    // Lets a test pass the object itself where the services are expected.
    operator const LibraryServices&() const { return m_services; }

    std::atomic<int> asked { 0 };
    std::atomic<std::uint64_t> version { 1 };

private:
    LibraryServices m_services;
};

ImageAsset withMoment(const QString& name, const QString& moment)
{
    return picture(name, [moment](ExtendedMetadata& m) { m.setTitle(moment); });
}

TEST(SortKeysTest, CaptureKeysAreKeptPerRecordUntilTheRecordOrTheVersionChanges)
{
    KeptMomentServices services;
    Items items;
    // 7919 and 9000 have no common factor, so the moments are the numbers 0 to 8999, each once and
    // in scrambled order. Item 0 gets 0, item 1 gets 7919 and item 2 gets 15838 - 9000 = 6838.
    // That is why m0 comes first below.
    for (int i = 0; i < 9000; ++i)
        items << withMoment(QStringLiteral("m%1").arg(i), QStringLiteral("%1 - ").arg((i * 7919) % 9000));
    // An item without a record has nothing to read a moment from. The service is not asked about
    // it, so the expected count is 9000 for 9001 items.
    items << unread(QStringLiteral("unread.jpg"));
    const int records = 9000;

    const Items first = ItemOrder::sorted(items, SortField::captureDate, true, {}, services);
    EXPECT_EQ(services.asked.load(), records);
    EXPECT_EQ(first.first().path(), QStringLiteral("/photos/m0"));
    EXPECT_EQ(first.last().path(), QStringLiteral("/photos/unread.jpg"));

    // Unchanged records: nothing is worked out again, in either key or direction.
    services.asked = 0;
    EXPECT_EQ(ItemOrder::sorted(items, SortField::captureDate, true, {}, services), first);
    // The result is not needed. The call is made to show that the UTC key and the other direction
    // use what the first sort left behind.
    ItemOrder::sorted(items, SortField::captureUTC, false, {}, services);
    EXPECT_EQ(services.asked.load(), 0);

    // A changed record is worked out alone, and its new moment counts.
    items[5].updateMetadata([](std::optional<AssetMetadata>& record) {
        // -1 is below the smallest moment in the list, so the item must move to the very front.
        // With its old key it would stay in the middle.
        record->extendedMetadata.edit().setTitle(QStringLiteral("-1 - "));
    });
    const Items changed = ItemOrder::sorted(items, SortField::captureDate, true, {}, services);
    EXPECT_EQ(services.asked.load(), 1);
    EXPECT_EQ(changed.first().id(), items[5].id());

    // A new version (other zone data, other GPS trust) works out every record again.
    services.asked = 0;
    ++services.version;
    ItemOrder::sorted(items, SortField::captureDate, true, {}, services);
    EXPECT_EQ(services.asked.load(), records);
    // Two full sets of keys have been made by now. For 9001 items the bound is 2 * 9001 + 4096 =
    // 22098 kept keys.
    EXPECT_LE(SortKeys::keptMomentKeyCount(), std::size_t(2 * items.size() + 4096));
}

TEST(SortKeysTest, KeptCaptureKeysStayWithinTwiceTheLongestList)
{
    KeptMomentServices services;
    Items items;
    for (int i = 0; i < 6000; ++i)
        items << withMoment(QStringLiteral("m%1").arg(i), QString::number(i) + QStringLiteral(" - "));
    // Every round changes every record: the keys of the old records must not pile up.
    for (int round = 0; round < 5; ++round) {
        // The function changes nothing, yet the update counts as a change of the record, as the
        // number of questions below shows: each round works out all 6000 moments again.
        for (ImageAsset& item : items)
            item.updateMetadata([](std::optional<AssetMetadata>&) {});
        services.asked = 0;
        ItemOrder::sorted(items, SortField::captureDate, true, {}, services);
        EXPECT_EQ(services.asked.load(), items.size());
        // Five rounds make 30000 keys, while the bound is 2 * 6000 + 4096 = 16096, so keys of
        // replaced records have to be dropped on the way.
        EXPECT_LE(SortKeys::keptMomentKeyCount(), std::size_t(2 * items.size() + 4096));
    }
}

TEST(SortKeysTest, TheCaptureSortOrdersAsThePlainComparisonOfItsKeys)
{
    KeptMomentServices services;
    // Times with and without UTC, subseconds, equal keys, no moment, no record,
    // and an id listed twice (the later item's moment counts for both).
    const QStringList moments { "100 - ", "- 50 ", "100 - 5", "100 - x", "- 100 25", "", "300 - ", "100 - ",
        "- -", "20 30 ", "100 - 05", "- 7 ", "300 - " };
    Items items;
    // 13 moments and one item without a record make 14 items a copy, 9800 in all. Each kind of key
    // therefore occurs at least 700 times, which puts the order of equals to a hard test.
    for (int copy = 0; copy < 700; ++copy) {
        for (qsizetype i = 0; i < moments.size(); ++i) {
            const QString name = QStringLiteral("%1-%2").arg(copy).arg(i);
            // The empty entry stands for an item that has a record but no title, as opposed to the
            // one below without a record.
            items << (moments[i].isEmpty() ? picture(name) : withMoment(name, moments[i]));
        }
        items << unread(QStringLiteral("unread-%1.jpg").arg(copy));
    }
    // Has the id of item 3, whose moment is "100 - x", and the metadata of item 6, whose moment is
    // "300 - ". Placed at 400 it comes after item 3, so both items with this id are sorted at 300.
    ImageAsset twin(items[3].id(), QStringLiteral("/photos/twin.jpg"), QStringLiteral("jpg"));
    twin.setMetadata(items[6].metadata());
    items.insert(400, twin);
    for (SortField field : { SortField::captureDate, SortField::captureUTC, SortField::captureTime }) {
        for (bool ascending : { true, false }) {
            // The reader is made from the full list, like the sort's own keys, so that the id
            // listed twice is resolved the same way on both sides. Its kind tells before() how the
            // keys are to be compared.
            const SortKeys::Reader reader(items, field, {}, services);
            Items plain = items;
            std::stable_sort(plain.begin(), plain.end(), [&](const ImageAsset& a, const ImageAsset& b) {
                return SortKeys::before(reader(a), reader(b), reader.kind(), ascending);
            });
            const Items result = ItemOrder::sorted(items, field, ascending, {}, services);
            // Stops at the first difference, here and in the loop, as one misplaced item would
            // otherwise fail at thousands of positions.
            ASSERT_EQ(result.size(), plain.size());
            for (qsizetype i = 0; i < result.size(); ++i)
                ASSERT_EQ(result[i].path(), plain[i].path()) << i << " " << ascending;
        }
    }
}

TEST(SortKeysTest, LongListsSortInPartsAsOnePlainStableSortDoes)
{
    KeptMomentServices services;
    // Few distinct moments, so that equal keys meet across the parts, with
    // subseconds, local times only, no moment, no record, and ids listed twice.
    const QStringList moments { "100 - ", "- 50 ", "100 - 5", "- -", "20 30 ", "100 - 05", "- 100 25", "" };
    std::mt19937 random(11);
    // Lengths that split into an odd and an even number of parts.
    for (const int count : { 2 * 16384 + 1, 3 * 16384 + 5, 4 * 16384 + 3 }) {
        Items items;
        for (int i = 0; i < count; ++i) {
            const QString& moment = moments[qsizetype(random() % std::uint32_t(moments.size()))];
            // Only 50 different file names, so each is shared by hundreds of items. The folder
            // holds the item's number, which keeps the paths apart and lets a comparison of paths
            // show whether equal items kept their order.
            const QString name = QStringLiteral("%1.jpg").arg(random() % 50);
            if (i % 101 == 0)
                items << unread(QStringLiteral("u%1/").arg(i) + name);
            else if (moment.isEmpty())
                items << picture(QStringLiteral("p%1/").arg(i) + name,
                    [iso = qint64(random() % 4) * 100](ExtendedMetadata& m) { m.setIso(iso); });
            else
                items << withMoment(QStringLiteral("m%1/").arg(i) + name, moment);
        }
        // Each twin takes the id of one item and the metadata of the next, and goes in at a
        // quarter, a half and three quarters of the list. For 32769 items these places are 8192,
        // 16384 and 24576. They lie behind the items read here, the last of which is at 2932, so
        // an insertion does not shift what a later round reads.
        for (int twin = 1; twin < 4; ++twin) {
            ImageAsset copy(items[twin * 977].id(), QStringLiteral("/photos/twin%1.jpg").arg(twin),
                QStringLiteral("jpg"));
            copy.setMetadata(items[twin * 977 + 1].metadata());
            items.insert(twin * (count / 4), copy);
        }
        for (const bool ascending : { true, false }) {
            // One stable sort over the whole list, with the keys compared pair by pair, gives the
            // order that the sort in parts has to match.
            const SortKeys::Reader reader(items, SortField::captureDate, {}, services);
            Items plain = items;
            std::stable_sort(plain.begin(), plain.end(), [&](const ImageAsset& a, const ImageAsset& b) {
                return SortKeys::before(reader(a), reader(b), reader.kind(), ascending);
            });
            EXPECT_EQ(pathsOf(ItemOrder::sorted(items, SortField::captureDate, ascending, {}, services)),
                pathsOf(plain))
                << count << " " << ascending;
        }
        // True for the first length, 32769, alone.
        if (count < 3 * 16384) {
            // By name, against the collator one pair at a time (costly: one length only).
            for (const bool ascending : { true, false })
                EXPECT_EQ(pathsOf(ItemOrder::sorted(items, SortField::name, ascending, {}, services)),
                    collatorOrder(items, ascending))
                    << count << " " << ascending;
            // By columns of texts, each item's own or one most share, and of
            // numbers some items lack, against the old comparison.
            for (const SortField field : { SortField::pathName, SortField::type, SortField::iso }) {
                // Made once for both directions, as the direction enters only in before().
                const SortKeys::Reader reader(items, field, {}, services);
                for (const bool ascending : { true, false }) {
                    Items plain = items;
                    std::stable_sort(
                        plain.begin(), plain.end(), [&](const ImageAsset& a, const ImageAsset& b) {
                            return SortKeys::before(reader(a), reader(b), reader.kind(), ascending);
                        });
                    EXPECT_EQ(
                        pathsOf(ItemOrder::sorted(items, field, ascending, {}, services)), pathsOf(plain))
                        << SortFields::rawValue(field).toStdString() << " " << ascending;
                }
            }
        }
    }
}

TEST(SortKeysTest, ASortThatMovesNothingGivesTheListItself)
{
    KeptMomentServices services;
    Items items;
    for (int i = 0; i < 2 * 16384 + 5; ++i) {
        // The number is padded to five digits, as in IMG_00007.jpg, and the moment rises with it,
        // so the list is in order both by name and by capture date from the start.
        items << withMoment(
            QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("%1 - ").arg(i));
    }
    // No new list is made, and the order needs no comparison item by item.
    for (const SortField field : { SortField::name, SortField::captureDate, SortField::size }) {
        const Items same = ItemOrder::sorted(items, field, true, {}, services);
        // Checks for the same shared data and not just equal content: a sorted copy with the same
        // items in the same places would fail here.
        EXPECT_TRUE(same.isSharedWith(items)) << SortFields::rawValue(field).toStdString();
        EXPECT_TRUE(ItemOrder::sameOrder(same, items));
    }
    // A sort that moves items gives them in a list of their own.
    const Items reversed = ItemOrder::sorted(items, SortField::name, false, {}, services);
    // The names are all different, so the other direction is a full reversal and the first and
    // last items change places.
    EXPECT_FALSE(reversed.isSharedWith(items));
    EXPECT_FALSE(ItemOrder::sameOrder(reversed, items));
    EXPECT_EQ(reversed.first().id(), items.last().id());
    EXPECT_EQ(reversed.last().id(), items.first().id());
}

TEST(SortKeysTest, CaptureKeysMadeAheadLeaveTheSortNothingToWorkOut)
{
    KeptMomentServices services;
    Items items;
    for (int i = 0; i < 5000; ++i)
        items << withMoment(QStringLiteral("m%1.jpg").arg(i), QString::number(i) + QStringLiteral(" - "));
    // Asks once for each of the 5000 items. Neither the records nor the version change before the
    // sort, so the keys kept here are still good and the sort asks nothing.
    SortKeysAhead::make(items, services);
    EXPECT_EQ(services.asked.load(), items.size());
    services.asked = 0;
    const Items result = ItemOrder::sorted(items, SortField::captureDate, false, {}, services);
    EXPECT_EQ(services.asked.load(), 0);
    EXPECT_EQ(result.first().id(), items.last().id());
}

TEST(SortKeysTest, EditsLabelsFileStatusAndAudioOnlyKeys)
{
    Items items {
        picture(QStringLiteral("grey"), {}, LabelColor::grey),
        picture(QStringLiteral("none")),
        picture(QStringLiteral("red"), {}, LabelColor::red),
        picture(QStringLiteral("blue"), {}, LabelColor::blue),
    };
    // The labels have an order of their own: red, blue, grey, with unlabelled items first. By the
    // alphabet blue would lead.
    EXPECT_EQ(sortedNames(items, SortField::label, true), (QStringList { "none", "red", "blue", "grey" }));

    EditSnapshot edits;
    // Item 3 is both replaced and missing and sorts ahead of item 0, which is missing alone,
    // although item 0 stands earlier in the list; so the two do not tie. The offline item follows,
    // and the one without any state is last.
    edits.changedFiles = { items[3].id() };
    edits.missingFiles = { items[0].id(), items[3].id() };
    edits.fileNotes = { { items[2].id(), FileNote::offline(QStringLiteral("Disk")) } };
    EXPECT_EQ(sortedNames(items, SortField::fileStatus, true, edits),
        (QStringList { "blue", "grey", "red", "none" }));

    const Items media {
        picture(
            QStringLiteral("song.mp3"), [](auto& m) { m.setAudioArtist(QStringLiteral("Zed")); },
            std::nullopt, MediaKind::audio),
        picture(
            QStringLiteral("clip.mov"), [](auto& m) { m.setAudioArtist(QStringLiteral("Abe")); },
            std::nullopt, MediaKind::video),
    };
    // A video's artist tag does not count.
    EXPECT_EQ(sortedNames(media, SortField::artist, true), (QStringList { "clip.mov", "song.mp3" }));
}

TEST(SortKeysTest, KeywordListsKeepTheirStoredOrder)
{
    // Compared as stored, "b" against "a" decides and "ab" comes first. If the keywords were put
    // in order beforehand, "a, b" would come before "a, z" and the result would be the other way
    // round.
    const Items items {
        picture(QStringLiteral("ba"),
            [](auto& m) {
                m.setKeywords(QStringList { "b", "a" });
            }),
        picture(QStringLiteral("ab"),
            [](auto& m) {
                m.setKeywords(QStringList { "a", "z" });
            }),
    };
    EXPECT_EQ(sortedNames(items, SortField::keywords, true), (QStringList { "ab", "ba" }));
    EditSnapshot edits;
    // The edited list replaces the stored one, so the item is now sorted by "c" and falls behind
    // "b".
    edits.lists[MetaField::keywords].insert(items[1].id(), QStringList { "c" });
    EXPECT_EQ(sortedNames(items, SortField::keywords, true, edits), (QStringList { "ba", "ab" }));
}

TEST(SortKeysTest, ShownSizeAndSaturatedDimensions)
{
    // Orientation 6 turns the picture on its side, so the width shown is the stored height of 3000
    // against 4000 for the upright one. The item without metadata has width 0.
    Items items {
        picture(QStringLiteral("turned"), [](auto& m) { m.setOrientation(6); }),
        picture(QStringLiteral("upright")),
        unread(QStringLiteral("unread.jpg")),
    };
    EXPECT_EQ(
        sortedNames(items, SortField::width, true), (QStringList { "unread.jpg", "turned", "upright" }));
    EditSnapshot edits;
    // Orientation 8 also swaps the sides, so both pictures are now 3000 wide. The tie leaves them
    // in list order, which happens to look the same as before.
    edits.orientations.insert(items[1].id(), 8);
    EXPECT_EQ(sortedNames(items, SortField::width, true, edits),
        (QStringList { "unread.jpg", "turned", "upright" }));

    ImageAsset huge = picture(QStringLiteral("huge"));
    huge.updateMetadata([](std::optional<AssetMetadata>& record) {
        // Four times this width does not fit into a qint64. The product has to stop at the
        // maximum, since an overflow could turn the largest picture into one of the smallest keys.
        record->pixelWidth = std::numeric_limits<qint64>::max();
        record->pixelHeight = 4;
    });
    items << huge;
    // Made after the huge item was added, so that its key is among those read.
    const SortKeys::Reader reader(items, SortField::dimensions, {}, LibraryServices {});
    EXPECT_EQ(reader(huge).i, std::numeric_limits<qint64>::max());
    EXPECT_EQ(reader(items[2]).i, 0);
    EXPECT_EQ(sortedNames(items, SortField::dimensions, false).first(), QStringLiteral("huge"));
}

TEST(SortKeysTest, StoredKeysReadBack)
{
    // The number of fields and the first and last names are written out here, so a field added,
    // removed or moved to either end has to be changed in this test too.
    EXPECT_EQ(SortFields::allCases().size(), 102);
    EXPECT_EQ(SortFields::rawValue(SortFields::allCases().first()), QStringLiteral("name"));
    EXPECT_EQ(SortFields::rawValue(SortFields::allCases().last()), QStringLiteral("offsetSource"));
    for (SortField field : SortFields::allCases())
        EXPECT_EQ(SortFields::fromRawValue(SortFields::rawValue(field)), field);
    // The fields for capture time and subseconds both stand for the one sort by capture date,
    // while a field with no part in that, such as size, comes back as it is.
    EXPECT_EQ(SortFields::mergedTimeSort(*SortFields::fromRawValue(QStringLiteral("captureTime"))),
        SortField::captureDate);
    EXPECT_EQ(SortFields::mergedTimeSort(SortField::captureSubseconds), SortField::captureDate);
    EXPECT_EQ(SortFields::mergedTimeSort(SortField::size), SortField::size);
    // Names are matched with their case, so "Name" is as unknown as a made-up word.
    EXPECT_FALSE(SortFields::fromRawValue(QStringLiteral("Name")));
    EXPECT_FALSE(SortFields::fromRawValue(QStringLiteral("bogus")));
}

} // namespace
} // namespace vt
