/*
 * Checks that a row's declared inputs cover what the row reads. Draw fills one Recipe at random,
 * then redraws a copy while leaving the declared inputs alone. Both become items, and shown()
 * turns what the row gives for each into text, which must be equal. The second test trusts
 * differing() to confirm that a drawn pair agrees in the declared inputs, and the first test
 * checks differing() itself against hand-made changes.
 */
#include "infopane/ValueInputs.h"

#include "infopane/InfoPaneColumns.h"
#include "infopane/InfoPaneListTexts.h"
#include "infopane/SelectionValues.h"
#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRandomGenerator>

namespace vt {
namespace {

using F = ExtendedField;
using I = ValueInputs;

// An item made from its parts, so that a copy can change any one of them.
struct Recipe {
    QString extension = QStringLiteral("jpg");
    MediaKind kind = MediaKind::image;
    QString type = QStringLiteral("JPEG image");
    std::optional<QString> contentType;
    qint64 width = 4000;
    qint64 height = 3000;
    qint64 size = 1200000;
    std::optional<qint64> xmp;
    std::optional<LabelColor> label;
    ExtendedMetadata ext;

    // Makes a new id on each call, so two items from equal recipes have different ids and must
    // still differ in no input.
    ImageAsset item() const
    {
        ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/item.") + extension, extension,
            std::nullopt, std::nullopt, kind);
        AssetMetadata record;
        record.sizeBytes = size;
        record.typeDescription = type;
        record.contentTypeID = contentType;
        record.pixelWidth = width;
        record.pixelHeight = height;
        record.xmpPacketBytes = xmp;
        record.extendedMetadata = ext;
        asset.setMetadata(record);
        asset.setLabel(label);
        return asset;
    }
};

// Returns a reference into the pool. Callers pass a temporary list that dies at the end of the
// full expression, so the value has to be copied within that expression. The pool must not be
// empty, since index 0 can be drawn from it.
template <class T> const T& pick(QRandomGenerator& random, const QList<T>& pool)
{
    return pool[random.bounded(int(pool.size()))];
}

// Values from small pools that hold the ones formatting treats apart (a drone
// maker, a placeholder caption, trust words, colour models, 0 and -0 ...).
template <class T> T pooled(QRandomGenerator& random);
// The template declared above has no body, so a record field of a type without a specialization
// here fails to build instead of being left undrawn.
template <> QString pooled<QString>(QRandomGenerator& random)
{
    return pick<QString>(random,
        { "Canon", "DJI FC3170", "default", "trust", "dontTrust", "follow", "Gray", "CMYK", "HD9.01.01.60.00",
            "N", " " });
}
template <> qint64 pooled<qint64>(QRandomGenerator& random)
{
    return pick<qint64>(random, { 0, 1, 2, 3, 6, 8, 100 });
}
template <> double pooled<double>(QRandomGenerator& random)
{
    // 0.0 and -0.0 are equal under == but can print differently, so both are in the pool.
    return pick<double>(random, { 0.0, -0.0, 2.8, 1.0 / 250, 35.0, -12.5, 1e6 });
}
template <> bool pooled<bool>(QRandomGenerator& random)
{
    return pick<bool>(random, { false, true });
}
template <> PlistDate pooled<PlistDate>(QRandomGenerator& random)
{
    return pick<PlistDate>(random, { PlistDate { 0 }, PlistDate { 7e8 }, PlistDate { 7.5e8 + 0.25 } });
}
template <> QMap<QString, QString> pooled<QMap<QString, QString>>(QRandomGenerator& random)
{
    // Both maps have the same key, so a row that reads only the value is still told apart.
    return pick<QMap<QString, QString>>(random, { { { "a", "b" } }, { { "a", "c" } } });
}
template <> QStringList pooled<QStringList>(QRandomGenerator& random)
{
    // The last two lists hold the same words in two orders, so a row whose text depends on the
    // order shows it.
    return pick<QStringList>(random, { { "sea" }, { "sea", "boat" }, { "boat", "sea" } });
}
template <> QList<ShownPlace> pooled<QList<ShownPlace>>(QRandomGenerator& random)
{
    ShownPlace berlin;
    berlin.city = QStringLiteral("Berlin");
    ShownPlace oslo = berlin;
    oslo.city = QStringLiteral("Oslo");
    // shown() prints the origin beside the place's text, so the places differ in both.
    oslo.origin = 1;
    return pick<QList<ShownPlace>>(random, { { berlin }, { oslo }, { berlin, oslo } });
}

// Draws items: every part of one from the pools, a field absent one time in three.
class Draw {
public:
    // A fixed seed gives the same sequence on each run, so a failure can be repeated. Adding or
    // removing a single draw changes the items drawn after it.
    explicit Draw(quint32 seed)
        : m_random(seed)
    {
    }

    template <class T> const T& from(const QList<T>& pool) { return pick(m_random, pool); }
    bool absent() { return m_random.bounded(3) == 0; }

    // The overload is chosen by the field's type: an optional is absent when reset, a string list
    // when empty.
    template <class T> void value(std::optional<T>& out)
    {
        if (absent())
            out.reset();
        else
            out = pooled<T>(m_random);
    }
    // The pool has no empty list, so an empty result comes only from absent().
    void value(QStringList& out) { out = absent() ? QStringList() : pooled<QStringList>(m_random); }
    template <class T> static bool isEmpty(const std::optional<T>& value) { return !value; }
    static bool isEmpty(const QStringList& value) { return value.isEmpty(); }

    // Every field of the record drawn anew but those kept (a guarded one while its guard holds a value).
    void fields(ExtendedMetadata& ext, const I& keep)
    {
        // Guards are judged by the record as it was before this pass. Judged by ext, a guard
        // already overwritten in the loop could free or keep the wrong field.
        const ExtendedMetadata before = ext;
        ExtendedMetadata::forEachField([&](auto constant) {
            constexpr ExtendedField field = decltype(constant)::value;
            if (keep.reads(field, before))
                return;
            // The type depends on the field, which is why the loop hands over a constant whose
            // type carries it. For a field read by presence alone, the draw repeats until presence
            // matches: if the old field is set, an empty draw gives true != false and is drawn
            // again. ext.has(field) still tells the old state, as the field is set only after the
            // loop.
            typename ExtendedFieldInfo<field>::Type value;
            // A field of which only its presence is read keeps it, with another value.
            do
                this->value(value);
            while (keep.hasPresence(field) && isEmpty(value) != !ext.has(field));
            ext.set<field>(std::move(value));
        });
    }

    // Every part of the item drawn anew but those kept.
    void recipe(Recipe& r, const I& keep)
    {
        // A set bit in keep.facts leaves that part alone. With an empty I() no bit is set and the
        // whole recipe is drawn. Extension, kind and type are drawn apart from each other, so a
        // jpg can come out as audio, and a row that names one of them but reads another is caught.
        if (!(keep.facts & I::extension))
            r.extension = from<QString>({ "jpg", "png", "gif", "mov", "mp3", "pdf" });
        if (!(keep.facts & I::kind))
            r.kind = from<MediaKind>({ MediaKind::image, MediaKind::video, MediaKind::audio });
        if (!(keep.facts & I::type))
            r.type = from<QString>({ "JPEG image", "GIF image", "" });
        if (!(keep.facts & I::contentType))
            value(r.contentType);
        // One bit covers both sides, so width and height are kept together or drawn together.
        if (!(keep.facts & I::pixelSize)) {
            r.width = from<qint64>({ 4000, 3000, 0 });
            r.height = from<qint64>({ 3000, 4000, 1 });
        }
        if (!(keep.facts & I::sizeBytes))
            r.size = from<qint64>({ 1200000, 4000, 0 });
        if (!(keep.facts & I::annotationsSize))
            value(r.xmp);
        // There is no pooled() for label colours, so absence is simply one of the three pool
        // entries.
        if (!(keep.facts & I::label))
            r.label = from<std::optional<LabelColor>>({ std::nullopt, LabelColor::red, LabelColor::blue });
        fields(r.ext, keep);
    }

private:
    QRandomGenerator m_random;
};

// Everything a row shows of one item, as text.
QStringList shown(const InfoField& field, const ImageAsset& item, const ImageLibrary& library,
    const InfoPaneColumns::Source& columns)
{
    const EditSnapshot& edits = EditSnapshot::noEdits();
    QStringList out;
    // Visibility comes first, as 0 or 1, or -1 where the row has no such test. Two items with
    // equal text therefore still compare unequal when only one of them is shown.
    out << QString::number(field.hideIf ? field.hideIf(item) : -1)
        << QString::number(field.onlyIf ? field.onlyIf(item) : -1)
        << QString::number(field.onlyKinds ? field.onlyKinds->contains(item.mediaKind()) : -1);
    switch (field.style) {
    case FieldStyle::scalar:
    case FieldStyle::paragraph:
        // The marker keeps a missing value apart from an empty text.
        if (field.value)
            out << field.valueWith(columns, item, library).value_or(QStringLiteral("<none>"));
        break;
    case FieldStyle::swatch:
        // A missing swatch adds nothing, so the lists differ in length and compare unequal.
        if (const auto swatch = field.swatch(item, library))
            out << swatch->text << swatch->colour.name();
        break;
    case FieldStyle::captionEdit:
        out << edits.caption(item).value_or(QStringLiteral("<none>"));
        break;
    case FieldStyle::textEdit:
        out << edits.text(*field.editField, item).value_or(QStringLiteral("<none>"));
        break;
    case FieldStyle::listEdit:
        out << edits.list(*field.editField, item);
        break;
    case FieldStyle::placesEdit:
        for (const ShownPlace& place : edits.shown(item))
            out << ShownPlace::displayText({ place }) << QString::number(place.origin.value_or(-1));
        break;
    case FieldStyle::ratingEdit:
        // -9 stands for no rating, because -1 is itself a rating: the one a rejected item gets.
        out << QString::number(edits.rating(item).value_or(-9));
        break;
    // A further style whose rows name inputs needs its own case above. Without one, just the
    // visibility would be compared, so the test fails here instead.
    default:
        ADD_FAILURE() << "a row of style " << int(field.style) << " names its inputs";
    }
    return out;
}

class ValueInputsTest : public ::testing::Test {
protected:
    // Texts that follow the default locale come out the same on every machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    ImageLibrary library;
};

// The inputs two items differ in, and only those; texts and reals compare
// exactly, and an item without a record differs in all it would hold.
TEST_F(ValueInputsTest, TheInputsTwoItemsDifferIn)
{
    // The duration is asked about by presence only: a change from 3 to 4 counts for nothing, its
    // removal counts.
    const I asked = I::of({ F::make, F::aperture, F::keywords, F::latitude }, I::kind | I::label | I::type)
                        .whetherPresent({ F::duration });
    Recipe base;
    base.ext.setDuration(3.0);
    // One precomposed letter here; a case below spells it as a plain o and a combining accent. The
    // two look alike but have different code units, so they count as different texts.
    base.ext.setMake(QStringLiteral("Can\u00F3n"));
    base.ext.setAperture(0.0);
    base.ext.setKeywords({ "sea" });
    const ImageAsset a = base.item();

    struct Case {
        const char* name;
        std::function<void(Recipe&)> change;
        I differ;
    };
    const Case cases[] = {
        { "nothing", [](Recipe&) {}, I() },
        { "a field not asked about", [](Recipe& r) { r.ext.setModel(QStringLiteral("R5")); }, I() },
        { "a fact not asked about", [](Recipe& r) { r.size = 5; }, I() },
        { "a text", [](Recipe& r) { r.ext.setMake(QStringLiteral("Nikon")); }, I::of({ F::make }) },
        { "a text the same under canonical equivalence",
            [](Recipe& r) { r.ext.setMake(QStringLiteral("Cano\u0301n")); }, I::of({ F::make }) },
        { "a real of the other sign of zero", [](Recipe& r) { r.ext.setAperture(-0.0); },
            I::of({ F::aperture }) },
        { "a list in another order",
            [](Recipe& r) {
                r.ext.setKeywords({ "sea", "boat" });
            },
            I::of({ F::keywords }) },
        { "a field only one holds", [](Recipe& r) { r.ext.setLatitude(52.5); }, I::of({ F::latitude }) },
        { "a field neither holds", [](Recipe& r) { r.ext.setLongitude(std::nullopt); }, I() },
        { "the kind and the label",
            [](Recipe& r) {
                r.kind = MediaKind::video;
                r.label = LabelColor::red;
            },
            I::of({}, I::kind | I::label) },
        { "the type", [](Recipe& r) { r.type = QStringLiteral("HEIF image"); }, I::of({}, I::type) },
        { "another value of a field of which its presence is read", [](Recipe& r) { r.ext.setDuration(4.0); },
            I() },
        { "a field of which its presence is read gone", [](Recipe& r) { r.ext.setDuration(std::nullopt); },
            I().whetherPresent({ F::duration }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so changes do not add up from case to case.
        Recipe changed = base;
        c.change(changed);
        const I got = asked.differing(a, changed.item());
        EXPECT_EQ(got.fields, c.differ.fields);
        EXPECT_EQ(got.presence, c.differ.presence);
        EXPECT_EQ(got.facts, c.differ.facts);
    }

    // A field read while another holds a value is compared only then; where
    // other inputs read it outright, always.
    const I guarded = I::of({ F::caption }).readWhilePresent(F::make, F::caption);
    // Neither item has a caption here, so the guarded inputs skip the make although it differs.
    // Reading the make outright as well overrides the guard.
    I outright = guarded;
    outright |= I::of({ F::make });
    Recipe other = base;
    other.ext.setMake(QStringLiteral("Nikon"));
    EXPECT_TRUE(guarded.differing(a, other.item()).isEmpty());
    EXPECT_EQ(outright.differing(a, other.item()).fields, I::of({ F::make }).fields);
    Recipe captioned = base;
    captioned.ext.setCaption(QStringLiteral("default"));
    Recipe otherCaptioned = other;
    otherCaptioned.ext.setCaption(QStringLiteral("default"));
    // Both captions are equal, so the guard holds on both sides and only the make is reported.
    EXPECT_EQ(guarded.differing(captioned.item(), otherCaptioned.item()).fields, I::of({ F::make }).fields);
    // The caption is reported because one item lacks it; the makes are equal.
    EXPECT_EQ(guarded.differing(a, captioned.item()).fields, I::of({ F::caption }).fields);
    // Merging equal guarded inputs must keep the guard, not turn the make into an outright read.
    I both = guarded;
    both |= guarded;
    EXPECT_TRUE(both.differing(a, other.item()).isEmpty());

    // Without a record: every field and every fact of the record asked about.
    const ImageAsset bare(QUuid::createUuid(), QStringLiteral("/photos/item.jpg"), QStringLiteral("jpg"));
    // Latitude is reported too, although the first item has none either. Of the three facts only
    // the type is reported, because kind and label belong to the asset and not to its record.
    const I got = asked.differing(a, bare);
    EXPECT_EQ(got.fields, asked.fields);
    EXPECT_EQ(got.presence, asked.presence);
    EXPECT_EQ(got.facts, quint32(I::type));
    // Copies of one record differ in nothing.
    EXPECT_TRUE(asked.differing(a, a).isEmpty());
}

// For every row that names its inputs, in the pane's texts and the list's: an
// item that keeps the row's inputs and has everything else drawn anew shows
// the same in the row, and is shown or hidden alike. A row reading a field it
// does not name shows another text for one of the draws.
TEST_F(ValueInputsTest, WhatARowDoesNotReadNeverChangesWhatItShows)
{
    // Counts rows that really were tried. If few rows named inputs, the loops would pass without
    // checking much. A row counts once in each of the two passes.
    int rows = 0;
    for (const bool listTexts : { false, true }) {
        SCOPED_TRACE(listTexts ? "the list's texts" : "the pane's own texts");
        const InfoPaneColumns::Source columns
            = listTexts ? InfoPaneColumns::listTexts() : InfoPaneColumns::Source();
        // Made anew in each pass, so both kinds of text start from the same sequence. Within a
        // pass the rows share it, so what a row is tried with depends on the rows before it.
        Draw draw(20240601);
        for (const InfoField* field : SelectionValues::paneFields()) {
            if (!field->inputs)
                continue;
            SCOPED_TRACE(field->label.toStdString());
            ++rows;
            const I& inputs = *field->inputs;
            for (int trial = 0; trial < 100; ++trial) {
                Recipe base;
                // Empty inputs keep nothing, so the first item is wholly random; the copy then
                // changes only what the row does not name.
                draw.recipe(base, I());
                Recipe other = base;
                draw.recipe(other, inputs);
                const ImageAsset a = base.item();
                const ImageAsset b = other.item();
                // If Draw failed to keep a declared input, a different text would prove nothing
                // about the row, so the test stops here.
                ASSERT_TRUE(inputs.differing(a, b).isEmpty());
                const QStringList x = shown(*field, a, library, columns);
                const QStringList y = shown(*field, b, library, columns);
                if (x != y) {
                    ADD_FAILURE() << "shows " << x.join(u'|').toStdString() << " and "
                                  << y.join(u'|').toStdString();
                    // One failure for a row is enough; the remaining rows are still tried.
                    break;
                }
            }
        }
    }
    EXPECT_GT(rows, 100);
}

} // namespace
} // namespace vt
