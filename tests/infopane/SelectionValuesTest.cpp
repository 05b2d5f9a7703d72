/*
 * Checks SelectionValues, which works out what the info pane's rows show for a selection in one
 * walk, against a plain reference in perRow that goes over the items separately for each row. A
 * walk is built from fields, a selection, edits and a library, driven by finish() or by repeated
 * advance() calls, and read with row() once it has ended. CountedRows supplies rows that count
 * their own formatting, so that tests can pin the amount of work as well as the results. The later
 * tests cover values remembered between walks and the release of the edit tables after a walk.
 */
#include "infopane/SelectionValues.h"

#include "capture/GPSTrust.h"
#include "infopane/InfoPaneColumns.h"
#include "infopane/InfoPaneListTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vt {
namespace {

using Fill = std::function<void(ExtendedMetadata&)>;
using Row = SelectionValues::Row;

// The size is written after test::picture() has built the asset, and the lambda dereferences the
// metadata without a check, so this helper relies on picture() giving the asset a record. Items
// that need to lack one are built directly instead.
ImageAsset item(const QString& name, const Fill& fill = {}, MediaKind kind = MediaKind::image,
    qint64 size = 1200000, std::optional<LabelColor> label = std::nullopt)
{
    ImageAsset asset = test::picture(name, fill, label, kind);
    asset.updateMetadata([size](std::optional<AssetMetadata>& m) { m->sizeBytes = size; });
    return asset;
}

// Each row's own walk over the items, as the pane worked every row out before
// one walk served them all.
namespace perRow {

// An empty string is folded into no value, so an item whose text is empty and an item without the
// text count as equal when rows are compared.
std::optional<QString> valueOf(const InfoField& field, const ImageAsset& item, const ImageLibrary& library)
{
    std::optional<QString> v = field.value(item, library);
    return v && v->isEmpty() ? std::nullopt : v;
}

// Decides visibility in a fixed order: hideIf wins over everything, a field without conditions is
// then shown, and a field with a condition needs at least one item. The conditions are
// alternatives for each item, so a selection passes when some items qualify by kind and the rest
// by onlyIf.
bool shows(const InfoField& field, const QList<ImageAsset>& items)
{
    // std::all_of is true for an empty range, so without the isEmpty() test every field that has a
    // hideIf would vanish when nothing is selected.
    if (field.hideIf && !items.isEmpty()
        && std::all_of(items.begin(), items.end(), [&](const ImageAsset& i) { return field.hideIf(i); }))
        return false;
    if (!field.onlyKinds && !field.onlyIf)
        return true;
    if (items.isEmpty())
        return false;
    auto kindOK
        = [&](const ImageAsset& i) { return field.onlyKinds && field.onlyKinds->contains(i.mediaKind()); };
    // This covers a field that has onlyKinds but no onlyIf. The return below it is false for such
    // a field, because it first asks for onlyIf.
    if (field.onlyKinds && std::all_of(items.begin(), items.end(), kindOK))
        return true;
    return field.onlyIf && std::all_of(items.begin(), items.end(), [&](const ImageAsset& i) {
        return kindOK(i) || field.onlyIf(i);
    });
}

// Gives one text for the whole selection. A dash stands for no items, for items that differ and
// for a value that is absent throughout, so the result alone does not tell these apart. A field
// without a value function gets the longer row of dashes even when nothing is selected.
QString text(const InfoField& field, const QList<ImageAsset>& items, const ImageLibrary& library)
{
    if (!field.value)
        return QStringLiteral("----------");
    if (items.isEmpty())
        return QStringLiteral("-");
    // Sizes are compared by their formatted text, and only at the two extremes: if the smallest
    // and the largest read the same, the sizes between them do too. With 1190000, 1200000 and
    // 1210000 bytes both ends read 1.2 MB, so that is the row's text although no two sizes are
    // equal.
    if (field.columnID == QLatin1String("size")) {
        std::optional<qsizetype> smallest, largest;
        bool missing = false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // An item without metadata counts as size 0 and so as missing. It never becomes
            // smallest or largest, which is why the comparisons below may dereference metadata()
            // unchecked.
            const qint64 size = items[i].metadata() ? items[i].metadata()->sizeBytes : 0;
            if (size <= 0) {
                missing = true;
                continue;
            }
            if (!smallest || size < items[*smallest].metadata()->sizeBytes)
                smallest = i;
            if (!largest || size > items[*largest].metadata()->sizeBytes)
                largest = i;
        }
        // No item has a usable size, so there are no extremes to compare and the first item's own
        // text stands for the selection.
        if (!smallest)
            return valueOf(field, items[0], library).value_or(QStringLiteral("-"));
        const std::optional<QString> a = valueOf(field, items[*smallest], library);
        // One missing size is enough for a dash, even if the known sizes all read alike. The test
        // for an absent text comes before the comparison so that two absent texts don't count as
        // agreement and get dereferenced below.
        if (missing || !a || a != valueOf(field, items[*largest], library))
            return QStringLiteral("-");
        return *a;
    }
    // The first item is the yardstick, and the optionals themselves are compared. An item without
    // a value therefore differs from one that has a value, while a selection without any values
    // runs through the loop and ends in the dash at the bottom.
    const std::optional<QString> first = valueOf(field, items[0], library);
    for (const ImageAsset& item : items) {
        if (valueOf(field, item, library) != first)
            return QStringLiteral("-");
    }
    return first.value_or(QStringLiteral("-"));
}

// Compares what read() gives for each item with what it gives for the first. On an empty list the
// predicate never runs, so items[0] is not touched.
template <class Read> bool allSame(const QList<ImageAsset>& items, Read read)
{
    return std::all_of(
        items.begin(), items.end(), [&](const ImageAsset& i) { return read(i) == read(items[0]); });
}

// Builds the expected Row for one field. The text is filled in before the early return, so it is
// there for hidden rows and for an empty selection. Everything after that return may use items[0],
// and parts that don't belong to the field's style keep their defaults.
Row row(const InfoField& field, const QList<ImageAsset>& items, const EditSnapshot& edits,
    const ImageLibrary& library)
{
    Row row;
    row.shown = shows(field, items);
    if (field.style == FieldStyle::scalar || field.style == FieldStyle::paragraph)
        row.text = text(field, items, library);
    if (!row.shown || items.isEmpty())
        return row;
    InfoPaneModel::CommonValue& common = row.common;
    switch (field.style) {
    case FieldStyle::swatch:
        if (allSame(items, [&](const ImageAsset& i) {
                const auto swatch = field.swatch(i, library);
                return swatch ? swatch->text : QStringLiteral("<none>");
            }))
            row.swatch = field.swatch(items[0], library);
        break;
    case FieldStyle::captionEdit:
        // A missing caption reads as an empty one, so an item with no caption and an item with a
        // cleared caption are not mixed. The text is emptied when mixed, so the first item's
        // caption can't pass for a shared one.
        common.mixed
            = !allSame(items, [&](const ImageAsset& i) { return edits.caption(i).value_or(QString()); });
        common.text = common.mixed ? QString() : edits.caption(items[0]).value_or(QString());
        break;
    case FieldStyle::textEdit: {
        auto read = [&](const ImageAsset& i) { return edits.text(*field.editField, i).value_or(QString()); };
        common.mixed = !allSame(items, read);
        common.text = common.mixed ? QString() : read(items[0]);
        break;
    }
    case FieldStyle::listEdit: {
        // Lists are compared whole, including their order: the keywords sea, boat and boat, sea
        // count as mixed.
        auto read = [&](const ImageAsset& i) { return edits.list(*field.editField, i); };
        common.mixed = !allSame(items, read);
        common.list = common.mixed ? QStringList() : read(items[0]);
        break;
    }
    case FieldStyle::placesEdit: {
        auto read = [&](const ImageAsset& i) { return edits.shown(i); };
        common.mixed = !allSame(items, read);
        common.places = common.mixed ? QList<ShownPlace>() : read(items[0]);
        break;
    }
    case FieldStyle::ratingEdit: {
        // Unlike the other editor rows, the rating is read through the library and not from the
        // snapshot. A test that passes edited ratings has to set them in both places for the two
        // walks to agree.
        auto read = [&](const ImageAsset& i) { return library.effectiveRating(i); };
        common.mixed = !allSame(items, read);
        common.rating = common.mixed ? std::nullopt : read(items[0]);
        break;
    }
    default:
        break;
    }
    return row;
}

} // namespace perRow

class SelectionValuesTest : public ::testing::Test {
protected:
    // Sizes and numbers are formatted by locale, and the tests compare literal texts such as 1.2
    // MB, so the default locale is pinned before each test instead of being taken from the
    // machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    ImageLibrary library;
};

// For every row of the pane and a table of selections: what the one walk gives
// is what each row's own walk gave.
TEST_F(SelectionValuesTest, OneWalkGivesWhatEachRowsOwnWalkGave)
{
    // The common base for most of the items. It carries coordinates together with a choice not to
    // trust them, which is what the untrustedGPS column of the table below depends on.
    const Fill full = [](ExtendedMetadata& e) {
        e.setMake(QStringLiteral("Northwind"));
        e.setModel(QStringLiteral("NW-7"));
        e.setIso(200);
        e.setAperture(2.8);
        e.setTitle(QStringLiteral("Harbour"));
        e.setCaption(QStringLiteral("Boats at dawn"));
        e.setKeywords({ "sea", "boat" });
        e.setPeople({ "Sam" });
        e.setRating(3);
        e.setLatitude(52.5);
        e.setLongitude(13.4);
        e.setGpsTrustChoice(QStringLiteral("dontTrust"));
        ShownPlace place;
        place.city = QStringLiteral("Berlin");
        e.setLocationShown(QList<ShownPlace> { place });
    };
    // Runs the base first and the extra step second, so the extra step can overwrite what the base
    // has set. Both functions are copied into the returned lambda, since the parameter is gone by
    // the time it is called.
    auto with = [&full](const Fill& more) {
        return [full, more](ExtendedMetadata& e) {
            full(e);
            more(e);
        };
    };
    // These three differ in size only, by amounts that vanish in the formatted text, and share a
    // label that the other items don't have.
    const ImageAsset a = item("a.jpg", full, MediaKind::image, 1200000, LabelColor::red);
    const ImageAsset b = item("b.jpg", full, MediaKind::image, 1210000, LabelColor::red);
    const ImageAsset c = item("c.jpg", full, MediaKind::image, 1190000, LabelColor::red);
    const ImageAsset otherMake
        = item("d.jpg", with([](ExtendedMetadata& e) { e.setMake(QStringLiteral("Eastwind")); }));
    const ImageAsset reordered = item("e.jpg", with([](ExtendedMetadata& e) {
        e.setKeywords({ "boat", "sea" });
    }));
    const ImageAsset unrated = item("f.jpg", with([](ExtendedMetadata& e) { e.setRating(std::nullopt); }));
    const ImageAsset moved = item("g.jpg", with([](ExtendedMetadata& e) {
        ShownPlace place;
        place.city = QStringLiteral("Potsdam");
        e.setLocationShown(QList<ShownPlace> { place });
    }));
    const ImageAsset large = item("h.jpg", full, MediaKind::image, 5000000);
    const ImageAsset emptyA = item("i.jpg");
    const ImageAsset emptyB = item("j.png");
    // Built without the helper so that it has no metadata at all, which leads the size row into
    // its branch for missing sizes.
    ImageAsset noRecord(QUuid::createUuid(), QStringLiteral("/photos/k.jpg"), QStringLiteral("jpg"));
    const ImageAsset movie = item("l.mov", {}, MediaKind::video);
    const ImageAsset song = item("m.mp3", {}, MediaKind::audio);
    const ImageAsset gif = item("n.gif", [](ExtendedMetadata& e) { e.setAnimationFrames(12); });

    // Unsaved edits that make b and c agree with a, or differ from it.
    EditSnapshot edits;
    // Each edit replaces the file's value for one item when compared with a. The caption of
    // otherMake and the keywords and rating of the next two come out equal to a's. The trailing
    // space in a title and in a caption makes those differ, since nothing is trimmed, and the
    // empty list of places differs from a's Berlin.
    edits.captions[otherMake.id()] = QStringLiteral("Boats at dawn");
    edits.texts[MetaField::title][reordered.id()] = QStringLiteral("Harbour ");
    edits.lists[MetaField::keywords][reordered.id()] = QStringList { "sea", "boat" };
    edits.ratings[unrated.id()] = 3;
    edits.captions[unrated.id()] = QStringLiteral("Boats at dawn ");
    edits.places[moved.id()] = {};

    struct Case {
        const char* name;
        QList<ImageAsset> items;
        // Expected from allGPSUntrusted(). It is true only where the selection has items and all
        // of them carry the untrusted coordinates: adding emptyA to a is enough to turn it false.
        bool untrustedGPS;
    };
    const Case cases[] = {
        { "nothing selected", {}, false },
        { "one item", { a }, true },
        { "all the same", { a, b, c }, true },
        { "one differs in every way", { a, b, otherMake, reordered, unrated, moved }, true },
        { "far apart in size", { a, large }, true },
        { "empty fields", { emptyA, emptyB }, false },
        { "without a record", { noRecord, emptyA }, false },
        { "kinds", { movie, song, gif }, false },
        { "animated", { gif, gif }, false },
        { "videos", { movie, movie }, false },
        { "some untrusted", { a, emptyA }, false },
    };
    // The reference walk asks the library for the rating, while the walk under test is also handed
    // the snapshot. Both have to hold the same ratings, or unrated would count as 3 in one and as
    // unrated in the other.
    library.editedRatings.set(edits.ratings);
    // Taken once and used for both sides of the date comparison, so that the clock moving on
    // between two calls can't make them differ.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = QTimeZone::utc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionValues values(
            SelectionValues::paneFields(), SelectedItems(c.items), edits, library, now, zone);
        // row() gives nothing until the walk has ended, so it has to be run to its end before the
        // loop below reads it.
        values.finish();
        for (const InfoField* field : SelectionValues::paneFields()) {
            SCOPED_TRACE(field->label.toStdString());
            const Row* got = values.row(*field);
            // An assertion that ends the test, because the lines below dereference the pointer.
            ASSERT_NE(got, nullptr);
            const Row want = perRow::row(*field, c.items, edits, library);
            EXPECT_EQ(got->shown, want.shown);
            // For a hidden row the reference stops early and leaves its values at their defaults,
            // so only the visibility can be compared.
            if (!want.shown)
                continue;
            if (field->style == FieldStyle::scalar || field->style == FieldStyle::paragraph) {
                EXPECT_EQ(got->text, want.text);
            }
            EXPECT_EQ(got->swatch.has_value(), want.swatch.has_value());
            // The check above records a failure but carries on, so both swatches have to be
            // present before their texts are read.
            if (got->swatch && want.swatch) {
                EXPECT_EQ(got->swatch->text, want.swatch->text);
            }
            EXPECT_EQ(got->common.mixed, want.common.mixed);
            EXPECT_EQ(got->common.text, want.common.text);
            EXPECT_EQ(got->common.list, want.common.list);
            EXPECT_EQ(got->common.places, want.common.places);
            EXPECT_EQ(got->common.rating, want.common.rating);
            // The reference has no date of its own. The expected block comes straight from
            // InfoPaneModel, with the same time and zone that the walk was given.
            if (field->style == FieldStyle::dateBlock) {
                EXPECT_EQ(
                    got->date, InfoPaneModel::dateBlock(field->dateKind, SelectedItems(c.items), now, zone));
            }
        }
        EXPECT_EQ(values.allGPSUntrusted(), c.untrustedGPS);
    }

    // What a few rows read, written out.
    auto shown = [&](const QList<ImageAsset>& items, const char* label) {
        // The walk lives only as long as this call, and the row pointer belongs to it, so the
        // lambda hands back a copy of the Row. A label that no pane field has gives a default Row.
        SelectionValues values(
            SelectionValues::paneFields(), SelectedItems(items), edits, library, now, zone);
        values.finish();
        for (const InfoField* field : SelectionValues::paneFields())
            if (field->label == QLatin1String(label))
                return *values.row(*field);
        return Row();
    };
    EXPECT_EQ(shown({ a, b, c }, "Make").text, QStringLiteral("Northwind"));
    EXPECT_EQ(shown({ a, b, c }, "File Size").text, QStringLiteral("1.2 MB"));
    EXPECT_EQ(shown({ a, large }, "File Size").text, QStringLiteral("-"));
    EXPECT_EQ(shown({ a, otherMake }, "Make").text, QStringLiteral("-"));
    EXPECT_EQ(shown({ a, reordered }, "Keywords").common.list, QStringList({ "sea", "boat" }));
    EXPECT_TRUE(shown({ a, reordered }, "Title").common.mixed);
    EXPECT_EQ(shown({ a, unrated }, "Rating").common.rating, 3);
    EXPECT_TRUE(shown({ a, moved }, "Location Shown").common.mixed);
    EXPECT_EQ(shown({ a, otherMake }, "Description").common.text, QStringLiteral("Boats at dawn"));
    EXPECT_TRUE(shown({ a, unrated }, "Description").common.mixed);
    // Two items without a title both read as empty text, which is agreement and not a mix.
    EXPECT_FALSE(shown({ emptyA, emptyB }, "Title").common.mixed);
    // Seeing the row shown for two videos proves that the label exists, so the false on the next
    // line comes from the kinds of the items and not from a label that wasn't found.
    EXPECT_TRUE(shown({ movie, movie }, "Video Codec").shown);
    EXPECT_FALSE(shown({ a, b }, "Video Codec").shown);
}

// A walk cut into slices, however small, gives what one walk at once gives.
TEST_F(SelectionValuesTest, AWalkInSlicesGivesTheSameValues)
{
    QList<ImageAsset> items;
    for (int i = 0; i < 200; ++i)
        items.append(item(QStringLiteral("%1.jpg").arg(i), [i](ExtendedMetadata& e) {
            e.setMake(QStringLiteral("Northwind"));
            // The model changes at item 150, inside the fifth slice of 32 (items 128 to 159), so a
            // difference has to be carried over slice borders. The make and the keywords agree to
            // the end, which keeps the walk going through all 200 items.
            e.setModel(i < 150 ? QStringLiteral("NW-7") : QStringLiteral("NW-8"));
            e.setKeywords({ "sea" });
        }));
    SelectionValues whole(SelectionValues::paneFields(), SelectedItems(items), EditSnapshot(), library);
    whole.finish();

    SelectionValues sliced(SelectionValues::paneFields(), SelectedItems(items), EditSnapshot(), library);
    // Counts the call in progress, hence the start at 1. The callback answers false each time, so
    // a call stops after 32 items. Six calls end unfinished at 32, 64 and so on up to 192, and the
    // seventh takes the last 8 and returns true, which leaves the count at 7.
    int slices = 1;
    while (!sliced.advance([] { return false; })) {
        // Every slice takes items in, and ends before the last one.
        EXPECT_EQ(sliced.itemsWalked(), 32 * slices);
        // Even a row whose items have already been found to differ is not given out before the
        // walk as a whole has ended.
        EXPECT_EQ(sliced.row(*SelectionValues::paneFields().first()), nullptr);
        ++slices;
    }
    EXPECT_EQ(slices, 7);
    for (const InfoField* field : SelectionValues::paneFields()) {
        SCOPED_TRACE(field->label.toStdString());
        EXPECT_EQ(sliced.row(*field)->shown, whole.row(*field)->shown);
        EXPECT_EQ(sliced.row(*field)->text, whole.row(*field)->text);
        EXPECT_EQ(sliced.row(*field)->common.list, whole.row(*field)->common.list);
        EXPECT_EQ(sliced.row(*field)->common.mixed, whole.row(*field)->common.mixed);
    }
}

// Rows leave the walk once their items differ: a walk of rows that all differ
// early ends early.
TEST_F(SelectionValuesTest, TheWalkEndsOnceEveryRowIsSettled)
{
    const InfoField* make = nullptr;
    const InfoField* title = nullptr;
    for (const InfoField* field : SelectionValues::paneFields()) {
        if (field->label == QLatin1String("Make"))
            make = field;
        if (field->label == QLatin1String("Title"))
            title = field;
    }
    ASSERT_TRUE(make && title);
    QList<ImageAsset> items;
    for (int i = 0; i < 1000; ++i)
        items.append(item(QStringLiteral("%1.jpg").arg(i), [i](ExtendedMetadata& e) {
            // The makes run 0, 1, 2 and so on, and the titles 0, 1, 2, 0. Both rows therefore
            // differ at the second item, and the walk stops after 2 of 1000 items.
            e.setMake(QString::number(i));
            e.setTitle(QString::number(i % 3));
        }));
    // Only these two fields are handed in. One further row whose items agree would keep the walk
    // going to the last item.
    SelectionValues values({ make, title }, SelectedItems(items), EditSnapshot(), library);
    values.finish();
    EXPECT_EQ(values.itemsWalked(), 2);
    EXPECT_EQ(values.row(*make)->text, QStringLiteral("-"));
    EXPECT_TRUE(values.row(*title)->common.mixed);
}

// Rows handed in that count the items they format.
struct CountedRows {
    // Calls of each row's value function, by label. The functions hold a pointer to this object,
    // so it must stay where it is once add() has been called.
    QHash<QString, int> formatted;
    QList<InfoField> fields;

    // Without inputs a row gives the walk nothing to compare, so each item gets formatted. Without
    // a column its text is not remembered from one walk to the next. The default column makes a
    // row that can be remembered.
    void add(const QString& label, std::optional<ValueInputs> inputs,
        std::function<std::optional<QString>(const ExtendedMetadata&)> read,
        std::optional<QString> columnID = QStringLiteral("details"))
    {
        InfoField f;
        f.label = label;
        f.columnID = std::move(columnID);
        f.inputs = std::move(inputs);
        f.value = [this, label, read](const ImageAsset& item, const ImageLibrary&) -> std::optional<QString> {
            // Counted before the value is read, so an item that turns out to have no text still
            // counts as formatted. That is why a Lens row without any lens is expected to count 1.
            ++formatted[label];
            return item.extendedMetadata() ? read(*item.extendedMetadata()) : std::nullopt;
        };
        fields.append(f);
    }
    // The pointers lead into fields, so this must be called after the last add(): a further append
    // may move the list's elements.
    QList<const InfoField*> handedIn() const
    {
        QList<const InfoField*> list;
        for (const InfoField& f : fields)
            list.append(&f);
        return list;
    }
    // An unknown label falls back to the first row, so at least one row must have been added.
    const InfoField& operator[](const QString& label) const
    {
        for (const InfoField& f : fields)
            if (f.label == label)
                return f;
        return fields.first();
    }
};

// Over a selection whose items agree in what a row reads, the row formats the
// first item only, however many items there are; an item that differs in an
// input is formatted, and ends the walk of the row when its text differs. A
// row that names no inputs formats every item.
TEST_F(SelectionValuesTest, ARowFormatsOnlyTheItemsWhoseInputsDifferFromTheFirst)
{
    CountedRows rows;
    // Upper case lets different raw makes end in one text, which separates items whose input
    // differs from items whose text differs.
    auto upper = [](const ExtendedMetadata& e) {
        return e.make() ? std::optional(e.make()->toUpper()) : std::nullopt;
    };
    // This row and the next one read the same value and differ only in naming their input, so the
    // gap between their counts is what the named input saves.
    rows.add("Make", ValueInputs::of({ ExtendedField::make }), upper);
    rows.add("Make (all read)", std::nullopt, upper);
    rows.add("ISO", ValueInputs::of({ ExtendedField::iso }), [](const ExtendedMetadata& e) {
        return e.iso() ? std::optional(QString::number(*e.iso())) : std::nullopt;
    });
    rows.add(
        "Lens", ValueInputs::of({ ExtendedField::lens }), [](const ExtendedMetadata& e) { return e.lens(); });

    constexpr int n = 5000;
    struct Case {
        const char* name;
        std::function<void(int, ExtendedMetadata&)> fill;
        QHash<QString, int> formatted;
        QHash<QString, QString> text;
    };
    const Case cases[] = {
        { "all agree, the dates differ",
            [](int i, ExtendedMetadata& e) {
                e.setMake(QStringLiteral("Canon"));
                e.setIso(200);
                // Every item has another date, but no row names the date as an input, so it must
                // not cause any formatting.
                e.setCaptureDate(PlistDate { 7e8 + i });
            },
            { { "Make", 1 }, { "Make (all read)", n }, { "ISO", 1 }, { "Lens", 1 } },
            { { "Make", "CANON" }, { "ISO", "200" }, { "Lens", "-" } } },
        { "three raw makes of one text",
            [](int i, ExtendedMetadata& e) {
                // Items 10, 20 and 30 differ from the first in the raw make and are formatted,
                // which gives 1 + 3 = 4. Items 10 and 20 share a spelling and are still formatted
                // once each, because inputs are compared with the first item only. All of them
                // read CANON, so the row keeps its text.
                e.setMake(i == 10 || i == 20 ? QStringLiteral("canon")
                        : i == 30            ? QStringLiteral("CANON")
                                             : QStringLiteral("Canon"));
                e.setIso(200);
            },
            { { "Make", 4 }, { "Make (all read)", n }, { "ISO", 1 }, { "Lens", 1 } },
            { { "Make", "CANON" }, { "ISO", "200" } } },
        { "one item of another ISO",
            [](int i, ExtendedMetadata& e) {
                e.setMake(QStringLiteral("Canon"));
                // Item 4000 is the only one formatted besides the first. Its text is 400 against
                // 200, so the row ends as a dash with a count of 2.
                e.setIso(i == 4000 ? 400 : 200);
            },
            { { "Make", 1 }, { "Make (all read)", n }, { "ISO", 2 }, { "Lens", 1 } },
            { { "Make", "CANON" }, { "ISO", "-" } } },
        { "a lens from the middle on",
            [](int i, ExtendedMetadata& e) {
                e.setMake(QStringLiteral("Canon"));
                // The first 2500 items have no lens, like item 0. Item 2500 is formatted, differs
                // and takes the row out of the walk, so the count is 2 although 2499 more items
                // have a lens too.
                if (i >= n / 2)
                    e.setLens(QStringLiteral("RF 35"));
            },
            { { "Make", 1 }, { "Make (all read)", n }, { "ISO", 1 }, { "Lens", 2 } }, { { "Lens", "-" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ImageAsset> items;
        for (int i = 0; i < n; ++i)
            items.append(item(QStringLiteral("%1.jpg").arg(i), [&](ExtendedMetadata& e) { c.fill(i, e); }));
        // The rows are shared by all the cases, so the counts of the case before have to go first.
        rows.formatted.clear();
        SelectionValues values(rows.handedIn(), SelectedItems(items), EditSnapshot(), library);
        values.finish();
        // The items are read where they are, not copied.
        EXPECT_TRUE(values.selected().items.isSharedWith(items));
        // The whole table is compared, so a row that formats too much or too little fails even if
        // its text comes out right.
        EXPECT_EQ(rows.formatted, c.formatted);
        for (auto it = c.text.cbegin(); it != c.text.cend(); ++it)
            EXPECT_EQ(values.row(rows[it.key()])->text, it.value()) << it.key().toStdString();
    }
}

// A selection large enough to be compared with its first item on several
// threads gives what each row's own walk gives, with a difference in any block,
// and still formats only the items that differ.
TEST_F(SelectionValuesTest, ALargeSelectionComparedAheadGivesWhatEachRowsOwnWalkGives)
{
    CountedRows rows;
    rows.add(
        "Lens", ValueInputs::of({ ExtendedField::lens }), [](const ExtendedMetadata& e) { return e.lens(); });
    rows.add("ISO", ValueInputs::of({ ExtendedField::iso }), [](const ExtendedMetadata& e) {
        // Dividing by 10 gives ISO 200 and 201 the same text, 20, while 400 reads 40. So there is
        // a difference in the input that leaves the text alone and one that changes it.
        return e.iso() ? std::optional(QString::number(*e.iso() / 10)) : std::nullopt;
    });
    rows.add("Model", ValueInputs::of({ ExtendedField::model }),
        [](const ExtendedMetadata& e) { return e.model(); });
    constexpr int n = 150000;
    QList<ImageAsset> items;
    for (int i = 0; i < n; ++i)
        items.append(item(QStringLiteral("%1.jpg").arg(i), [i](ExtendedMetadata& e) {
            // The model already differs at the second item, so this row is settled at once while
            // the other two have to be followed far into the selection.
            e.setModel(QString::number(i % 3));
            // Of one text in the block compared first, of another in the third.
            if (i != 20000 && i != 140000)
                e.setIso(200);
            else
                e.setIso(i == 20000 ? 201 : 400);
            // The only lens sits in between the two odd ISO values, so the rows find their
            // differences in different parts of the selection.
            if (i == 100000)
                e.setLens(QStringLiteral("RF 35"));
        }));
    SelectionValues values(rows.handedIn(), SelectedItems(items), EditSnapshot(), library);
    values.finish();
    // The counts have to be read before the comparison loop below, because perRow::text() calls
    // the same counting functions for the items again.
    EXPECT_EQ(rows.formatted.value(QStringLiteral("Lens")), 2);
    // The first item, item 20000 with another ISO but the same text, and item 140000, whose text
    // differs and settles the row.
    EXPECT_EQ(rows.formatted.value(QStringLiteral("ISO")), 1 + 1 + 1);
    EXPECT_EQ(values.row(rows["ISO"])->text, QStringLiteral("-"));
    for (const InfoField& field : rows.fields)
        EXPECT_EQ(values.row(field)->text, perRow::text(field, items, library)) << field.label.toStdString();
}

// The pane's own rows over many items that agree in everything but their
// dates, with the list's texts as the window installs them: each row that
// reads a list column formats one or two items.
TEST_F(SelectionValuesTest, ThePanesRowsOverItemsThatAgreeFormatAFewItemsEach)
{
    QHash<QString, int> asked;
    InfoPaneColumns::Source counted = InfoPaneColumns::listTexts();
    // Only the text function of the source is replaced. The wrapper keeps its own copy of the real
    // one and passes each call on, so the rows read what they would read without the counting.
    counted.text = [&asked, listText = InfoPaneColumns::listTexts().text](
                       const QString& key, const ImageAsset& item, const ImageLibrary& library) {
        ++asked[key];
        return listText(key, item, library);
    };
    QList<ImageAsset> items;
    for (int i = 0; i < 3000; ++i)
        items.append(item(QStringLiteral("%1.jpg").arg(i), [i](ExtendedMetadata& e) {
            e.setMake(QStringLiteral("Canon"));
            e.setModel(QStringLiteral("R5"));
            e.setIso(200);
            e.setAperture(2.8);
            e.setColorProfile(QStringLiteral("sRGB IEC61966-2.1"));
            e.setKeywords({ "sea" });
            // The dates are the one thing that varies here, so a list column asked for more often
            // than expected points to a row that formats items which agree in its inputs.
            e.setCaptureDate(PlistDate { 7e8 + i });
        }));
    SelectionValues values(
        SelectionValues::paneFields(), SelectedItems(items), EditSnapshot(), library, std::nullopt, counted);
    values.finish();
    // With no calls counted the loop below would check nothing and pass, so this proves first that
    // the pane's rows do read through the counting source.
    EXPECT_FALSE(asked.isEmpty());
    // The bound of 4 for the size column leaves room for two rows that format two items each. For
    // the other columns, 2 allows the first item and one more.
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        // Each row of the size column formats the smallest and the largest item.
        EXPECT_LE(it.value(), it.key() == QLatin1String("size") ? 4 : 2) << it.key().toStdString();
    }
    for (const InfoField* field : SelectionValues::paneFields()) {
        if (field->label == QLatin1String("Make")) {
            EXPECT_EQ(values.row(*field)->text, QStringLiteral("Canon"));
        }
        if (field->label == QLatin1String("Keywords")) {
            EXPECT_EQ(values.row(*field)->common.list, QStringList { "sea" });
        }
    }
}

// Texts remembered under a key serve every later walk under it: the value rows
// of a list column or of details format nothing again, while a row without
// one is worked out each time. The editor rows' values serve while the edits
// of their kind stay: a rating works out the rating row again, not the title
// row. A change of any part of the key drops them all.
TEST_F(SelectionValuesTest, RememberedTextsServeLaterWalksUntilTheirKeyChanges)
{
    CountedRows rows;
    auto make = [](const ExtendedMetadata& e) { return e.make(); };
    rows.add("Make", ValueInputs::of({ ExtendedField::make }), make);
    rows.add("Make (all read)", std::nullopt, make);
    // The same as the first row apart from the missing column, so a difference between their
    // counts in later walks comes from remembering alone.
    rows.add("Make (not remembered)", ValueInputs::of({ ExtendedField::make }), make, std::nullopt);
    const InfoField rating = InfoField::ratingEditable(QStringLiteral("Rating"));
    const InfoField title = InfoField::textEditable(QStringLiteral("Title"), MetaField::title);
    // Taken after the last add(), since it points into the rows' list. The two editor rows are
    // locals of the test and outlive the walks that use their addresses.
    QList<const InfoField*> handedIn = rows.handedIn();
    handedIn << &rating << &title;

    QList<ImageAsset> items;
    for (int i = 0; i < 100; ++i)
        items.append(item(QStringLiteral("%1.jpg").arg(i), [](ExtendedMetadata& e) { e.setMake("Canon"); }));
    RememberedValues remembered;
    // Covers the catalog, the selection and four counters. The revisions of the edits are kept
    // apart from it, so an edit can outdate one editor row without dropping the other texts.
    const RememberedValues::Key key { &library, QStringLiteral("100-1"), 1, 0, 0, 0 };
    RememberedValues::EditRevisions revisions;
    struct Commons {
        InfoPaneModel::CommonValue rating;
        InfoPaneModel::CommonValue title;
    };
    // Clears the counts first, so they describe the latest walk only. The texts are checked on
    // each walk, whether they were formatted or remembered. The revisions are read at the time of
    // the call, so raising one outside affects the next walk. The editor values are returned as
    // copies because the walk ends with the call.
    auto walk = [&](const RememberedValues::Key& with, const EditSnapshot& edits) {
        rows.formatted.clear();
        SelectionValues values(handedIn, SelectedItems(items), edits, library,
            SelectionValues::Remembering { remembered, with, revisions });
        values.finish();
        EXPECT_EQ(values.row(rows["Make"])->text, QStringLiteral("Canon"));
        EXPECT_EQ(values.row(rows["Make (all read)"])->text, QStringLiteral("Canon"));
        return Commons { values.row(rating)->common, values.row(title)->common };
    };

    walk(key, EditSnapshot());
    EXPECT_EQ(rows.formatted,
        (QHash<QString, int> { { "Make", 1 }, { "Make (all read)", 100 }, { "Make (not remembered)", 1 } }));
    // The two remembered make rows, the rating row and the title row. The row without a column is
    // left out.
    EXPECT_EQ(remembered.size(), 4);

    // A rating of every item: the remembered rows format nothing, and the
    // title row keeps its value, which the edits of these walks would change.
    EditSnapshot rated;
    for (const ImageAsset& i : std::as_const(items)) {
        rated.ratings.insert(i.id(), 4);
        rated.texts[MetaField::title].insert(i.id(), QStringLiteral("Harbour"));
    }
    // Only the ratings are marked as changed. The snapshot also has new titles, but the title row
    // still answers with its remembered empty text, which shows that it was not worked out again.
    ++revisions.ratings;
    Commons common = walk(key, rated);
    EXPECT_FALSE(common.rating.mixed);
    EXPECT_EQ(common.rating.rating, 4);
    EXPECT_EQ(common.title.text, QString());
    EXPECT_EQ(rows.formatted, (QHash<QString, int> { { "Make (not remembered)", 1 } }));
    // Now the titles count as changed too, and the same snapshot gives Harbour.
    ++revisions.texts;
    common = walk(key, rated);
    EXPECT_EQ(common.title.text, QStringLiteral("Harbour"));
    EXPECT_EQ(common.rating.rating, 4);

    auto changed = [&key](const std::function<void(RememberedValues::Key&)>& change) {
        RememberedValues::Key k = key;
        change(k);
        return k;
    };
    // Serves only as another address for the key. The walks themselves still read from library.
    ImageLibrary other;
    const struct {
        const char* name;
        RememberedValues::Key key;
    } changes[] = {
        { "another catalog", changed([&](auto& k) { k.catalog = &other; }) },
        { "another selection", changed([](auto& k) { k.selection = QStringLiteral("100-2"); }) },
        { "new details", changed([](auto& k) { ++k.details; }) },
        { "new units", changed([](auto& k) { ++k.units; }) },
        { "an item turned", changed([](auto& k) { ++k.turns; }) },
        { "a drive's name learned", changed([](auto& k) { ++k.disks; }) },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // Fills the memory under the base key again, since the case before left it under a changed
        // one. The second walk then differs in exactly one part of the key, and its counts of 1
        // and 100 show that nothing was reused.
        walk(key, EditSnapshot());
        walk(change.key, EditSnapshot());
        EXPECT_EQ(rows.formatted.value(QStringLiteral("Make")), 1);
        EXPECT_EQ(rows.formatted.value(QStringLiteral("Make (all read)")), 100);
    }
}

// The pane keeps a finished walk for as long as it shows the walk's rows. Its
// copies of the edits, held that long, would make every later edit copy the
// library's tables.
TEST_F(SelectionValuesTest, AFinishedWalkLetsGoOfItsCopyOfTheEdits)
{
    const ImageAsset photo = item(QStringLiteral("a.jpg"), {});
    // The photo has to be in the library before it is edited, so that the edits go through the
    // library's own tables, which are the ones looked at below.
    library.assets.set({ photo });
    library.setCaption(QStringLiteral("Boats at dawn"), { photo.id() });
    library.setRating(4, { photo.id() });
    const InfoField* caption = nullptr;
    for (const InfoField* field : SelectionValues::paneFields())
        if (field->label == QLatin1String("Description"))
            caption = field;
    ASSERT_TRUE(caption);
    // A walk can end in finish() or in advance(), and the copies have to be released on both ways
    // out.
    for (const bool inSlices : { false, true }) {
        SCOPED_TRACE(inSlices ? "in slices" : "at once");
        SelectionValues values(
            SelectionValues::paneFields(), SelectedItems({ photo }), library.editMaps(), library);
        EXPECT_FALSE(library.editedCaptions->isDetached()); // the walk reads its own copy
        if (inSlices) {
            while (!values.advance([] { return false; })) { }
        } else {
            values.finish();
        }
        // The row keeps its own result, so it can still be read after the edits it came from have
        // been let go.
        EXPECT_EQ(values.row(*caption)->common.text, QStringLiteral("Boats at dawn"));
        // The walk object is still alive here, so it is the end of the walk that released the
        // tables and not its destructor. With the library as sole holder, the next edit can write
        // to them in place.
        EXPECT_TRUE(library.editedCaptions->isDetached());
        EXPECT_TRUE(library.editedRatings->isDetached());
    }
}

} // namespace
} // namespace vt
