/*
 * Checks the record of extended photo metadata, whose fields come from one macro list and can be
 * reached by name, by number or by visiting them all. The fill functions give each field a value
 * made from its position, so a mixed-up field shows as a wrong value. The tests then cover the
 * property list form, equality and hashing, setting and clearing fields in any order, and the
 * independence of copies that may share their values. Because the macro list and forEachField
 * drive the wide tests, a new field is taken in by them, though the fixed counts have to follow.
 */
#include "library/ExtendedMetadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace vt {
namespace {

using namespace ExtendedFieldTypes;

// The same word in two Unicode spellings, one with a single accented character and one with a
// plain e and a combining accent. They differ as code units but are canonically equivalent.
const QString precomposed = QStringLiteral("Caf\u00e9");
const QString decomposed = QStringLiteral("Cafe\u0301");

// One overload per field type, chosen by the type the macro list or ExtendedFieldInfo gives. A new
// field type needs an overload here before the tests compile.
void fill(Text& field, int n)
{
    field = QStringLiteral("text %1").arg(n);
}
void fill(Integer& field, int n)
{
    field = n;
}
// The added half keeps the value from being a whole number and is exact in binary, so it can be
// compared without a tolerance.
void fill(Real& field, int n)
{
    field = n + 0.5;
}
void fill(Flag& field, int)
{
    field = true;
}
void fill(Date& field, int n)
{
    field = PlistDate { n * 1000.125 };
}
void fill(TextMap& field, int n)
{
    field = QMap<QString, QString> { { QStringLiteral("EXIF:DateTimeOriginal"),
                                         QStringLiteral("2024:01:%1").arg(n) },
        { QStringLiteral("MakerNotes:TimeZone"), QStringLiteral("+01:00") } };
}
void fill(Texts& field, int n)
{
    field = QStringList { QStringLiteral("place %1").arg(n), QStringLiteral("second") };
}
// The second place is left empty to check that a place without any values keeps its position in
// the list. An origin of 0 is a set value and has to be written.
void fill(Places& field, int n)
{
    ShownPlace place;
    place.city = QStringLiteral("City %1").arg(n);
    place.origin = 0;
    field = QList<ShownPlace> { place, ShownPlace {} };
}
void fill(List& field, int n)
{
    field = QStringList { QStringLiteral("entry %1").arg(n), QStringLiteral("other") };
}

// Produces a value that differs from the one fill gave. For an optional field, taking the value
// away is enough, because the full record has them all set.
template <class T> void alter(std::optional<T>& field)
{
    field.reset();
}
// A plain list is not an optional and cannot be reset, so it is changed by adding an entry.
void alter(List& field)
{
    field.append(QStringLiteral("extra"));
}

// Every field set to a value of its own.
ExtendedMetadata fullRecord()
{
    ExtendedMetadata record;
    int n = 0;
// Expanded once per field in the macro list. The counter goes up before each use, so the first
// field gets 1 and the field numbered i gets i + 1. Code below that rebuilds the same values
// relies on this.
#define VT_FILL(type, name)                                                                                  \
    {                                                                                                        \
        type value;                                                                                          \
        fill(value, ++n);                                                                                    \
        record.set<ExtendedField::name>(value);                                                              \
    }
    VT_EXTENDED_METADATA_FIELDS(VT_FILL)
#undef VT_FILL
    return record;
}

TEST(ExtendedMetadataTest, EmptyRecordEncodesToTheSixEmptyLists)
{
    // Absent optionals are left out, but the six plain lists are written even when empty.
    const PlistValue encoded = ExtendedMetadata().toPlist();
    ASSERT_TRUE(encoded.isDictionary());
    const PlistValue::Dictionary expected {
        { "keywords", PlistValue::Array {} },
        { "creator", PlistValue::Array {} },
        { "people", PlistValue::Array {} },
        { "supplementalCategories", PlistValue::Array {} },
        { "scenes", PlistValue::Array {} },
        { "subjectCodes", PlistValue::Array {} },
    };
    EXPECT_EQ(encoded, PlistValue(expected));

    const auto decoded = ExtendedMetadata::fromPlist(expected);
    ASSERT_TRUE(decoded) << decoded.errorText().toStdString();
    EXPECT_EQ(*decoded, ExtendedMetadata());
}

TEST(ExtendedMetadataTest, EveryListKeyIsRequired)
{
    EXPECT_FALSE(ExtendedMetadata::fromPlist(PlistValue::Dictionary {}));
    const PlistValue::Dictionary complete = ExtendedMetadata().toPlist().toDictionary();
    // The keys of an empty record are exactly the required ones. Taking each away in turn has to
    // fail and name the missing key, rather than read as an empty list.
    for (const QString& key : complete.keys()) {
        PlistValue::Dictionary lacking = complete;
        lacking.remove(key);
        const auto decoded = ExtendedMetadata::fromPlist(lacking);
        ASSERT_FALSE(decoded) << key.toStdString();
        EXPECT_TRUE(decoded.errorText().contains(key)) << decoded.errorText().toStdString();
    }
}

TEST(ExtendedMetadataTest, FullRecordRoundTripsWithEveryKey)
{
    const ExtendedMetadata full = fullRecord();
    const PlistValue encoded = full.toPlist();
    // The number of fields in the macro list, one key each. It changes whenever a field is added
    // or removed, as does the count in the next test.
    EXPECT_EQ(encoded.toDictionary().size(), 116);
    EXPECT_TRUE(encoded.value("captureDate").isDate());
    EXPECT_TRUE(encoded.value("rawDates").isDictionary());
    EXPECT_TRUE(encoded.value("latitude").isReal());
    EXPECT_TRUE(encoded.value("focalLength35mm").isInteger());
    EXPECT_TRUE(encoded.value("gpsManual").isBool());
    // locationShown is the 108th field in the list, so fill was called with 108 for it. Moving
    // fields about changes this number.
    EXPECT_EQ(encoded.value("locationShown"),
        PlistValue(PlistValue::Array {
            PlistValue::Dictionary { { "city", "City 108" }, { "origin", 0 } }, PlistValue::Dictionary {} }));

    const auto decoded = ExtendedMetadata::fromPlist(encoded);
    ASSERT_TRUE(decoded) << decoded.errorText().toStdString();
    EXPECT_EQ(*decoded, full);
    EXPECT_EQ(qHash(*decoded), qHash(full));
    EXPECT_EQ(decoded->toPlist(), encoded) << "reals and dates pass through unchanged";
}

TEST(ExtendedMetadataTest, EveryFieldTakesPartInEqualityAndHashing)
{
    const ExtendedMetadata full = fullRecord();
    int checked = 0;
// Alters one field of a copy and expects equality, hash and stored form to notice. The field's
// name is added to the message, since all failures come from the same expansion.
#define VT_CHECK(type, name)                                                                                 \
    {                                                                                                        \
        ExtendedMetadata changed = full;                                                                     \
        auto value = changed.get<ExtendedField::name>();                                                     \
        alter(value);                                                                                        \
        changed.set<ExtendedField::name>(value);                                                             \
        EXPECT_NE(changed, full) << #name;                                                                   \
        EXPECT_NE(qHash(changed), qHash(full)) << #name;                                                     \
        EXPECT_NE(changed.toPlist(), full.toPlist()) << #name;                                               \
        ++checked;                                                                                           \
    }
    VT_EXTENDED_METADATA_FIELDS(VT_CHECK)
#undef VT_CHECK
    EXPECT_EQ(checked, 116);
}

TEST(ExtendedMetadataTest, WrongTypesFailTheWholeRecord)
{
    struct Case {
        const char* key;
        PlistValue value;
    };
    // Covers wrong kinds at the top level and deeper down: a number inside the raw dates, a number
    // in a list of texts and a text as the origin of a place. The largest quint64 is an integer
    // and is refused all the same.
    const Case cases[] = {
        { "latitude", "48.1" },
        { "iso", 100.0 },
        { "iso", true },
        { "iso", PlistValue(std::numeric_limits<quint64>::max()) },
        { "videoPlayable", 1 },
        { "captureDate", 12.5 },
        { "rawDates", PlistValue::Array {} },
        { "rawDates", PlistValue::Dictionary { { "EXIF:DateTimeOriginal", 3 } } },
        { "keywords", "sunset" },
        { "keywords", PlistValue::Array { "sunset", 3 } },
        { "locationCreatedEntries", PlistValue::Dictionary {} },
        { "locationShown", PlistValue::Array { PlistValue::Dictionary { { "origin", "0" } } } },
        { "gpsTrustChoice", PlistValue(false) },
    };
    // Starts from an empty but complete record, so the wrong value is the one reason for the
    // failure.
    const PlistValue::Dictionary base = ExtendedMetadata().toPlist().toDictionary();
    for (const Case& c : cases) {
        PlistValue::Dictionary stored = base;
        stored.insert(c.key, c.value);
        const auto decoded = ExtendedMetadata::fromPlist(stored);
        ASSERT_FALSE(decoded) << c.key;
        EXPECT_TRUE(decoded.errorText().contains(c.key)) << decoded.errorText().toStdString();
    }
}

TEST(ExtendedMetadataTest, IntegerInARealFieldIsReadAsThatReal)
{
    PlistValue::Dictionary stored = ExtendedMetadata().toPlist().toDictionary();
    stored.insert("latitude", 48);
    stored.insert("unknownKey", "ignored");
    const auto decoded = ExtendedMetadata::fromPlist(stored);
    ASSERT_TRUE(decoded) << decoded.errorText().toStdString();
    EXPECT_EQ(decoded->latitude(), 48.0);
}

TEST(ExtendedMetadataTest, EqualityCases)
{
    // Both records hold the same two keywords, in a different order.
    ExtendedMetadata a;
    a.setKeywords({ "sea", "sun" });
    ExtendedMetadata b = a;
    b.setKeywords({ "sun", "sea" });
    EXPECT_NE(a, b) << "list order counts";

    ExtendedMetadata follow;
    follow.setGpsTrustChoice(QStringLiteral("follow"));
    EXPECT_NE(follow, ExtendedMetadata());

    ExtendedMetadata utc;
    utc.setCaptureClockIsUTC(true);
    EXPECT_NE(utc, ExtendedMetadata());

    ExtendedMetadata close;
    close.setLatitude(0.1);
    ExtendedMetadata closer = close;
    // Differs from the other latitude by 1e-10, far less than a tolerance for positions would let
    // through.
    closer.setLatitude(0.1000000001);
    EXPECT_NE(close, closer) << "reals compare exactly";

    ExtendedMetadata empty;
    ExtendedMetadata emptyText;
    // The optional now holds a text, even though that text is a null QString, so the field counts
    // as present.
    emptyText.setTitle(QString());
    EXPECT_NE(empty, emptyText) << "absent differs from the empty text";
}

TEST(ExtendedMetadataTest, RawDatesCompareAsAnUnorderedMap)
{
    const PlistValue::Dictionary base = ExtendedMetadata().toPlist().toDictionary();
    PlistValue::Dictionary first = base;
    PlistValue::Dictionary second = base;
    // The same two entries are inserted in opposite orders. Neither equality nor the hash may
    // depend on the order in which they were stored.
    PlistValue::Dictionary forward;
    forward.insert("EXIF:DateTimeOriginal", "2020:01:01 10:00:00");
    forward.insert("MakerNotes:TimeZone", "+02:00");
    PlistValue::Dictionary backward;
    backward.insert("MakerNotes:TimeZone", "+02:00");
    backward.insert("EXIF:DateTimeOriginal", "2020:01:01 10:00:00");
    first.insert("rawDates", forward);
    second.insert("rawDates", backward);
    const auto a = ExtendedMetadata::fromPlist(first);
    const auto b = ExtendedMetadata::fromPlist(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(qHash(*a), qHash(*b));
}

TEST(ExtendedMetadataTest, TextsCompareUnderCanonicalEquivalence)
{
    ExtendedMetadata a;
    a.setCaption(precomposed);
    a.setKeywords({ precomposed });
    // The accented text is used as the map's key as well as its value, so keys have to be compared
    // canonically too.
    a.setRawDates(QMap<QString, QString> { { precomposed, precomposed } });
    ShownPlace place;
    place.city = precomposed;
    a.setLocationShown(QList<ShownPlace> { place });

    ExtendedMetadata b;
    b.setCaption(decomposed);
    b.setKeywords({ decomposed });
    b.setRawDates(QMap<QString, QString> { { decomposed, decomposed } });
    place.city = decomposed;
    b.setLocationShown(QList<ShownPlace> { place });

    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    // Differs from the other caption by its small c alone, with the same accent, so the result can
    // come only from the case.
    b.setCaption(QStringLiteral("cafe\u0301"));
    EXPECT_NE(a, b) << "case still counts";
}

TEST(ExtendedMetadataTest, ARecordHoldingNaNEqualsItself)
{
    ExtendedMetadata record;
    // NaN is unequal to itself under the usual comparison of doubles. With that, an unchanged
    // record would look changed every time, so the record has to treat two NaNs as equal.
    record.setLatitude(std::numeric_limits<double>::quiet_NaN());
    record.setCaptureDate(PlistDate { std::numeric_limits<double>::quiet_NaN() });
    const ExtendedMetadata copy = record;
    EXPECT_EQ(record, copy);
    EXPECT_EQ(qHash(record), qHash(copy));

    ExtendedMetadata number = record;
    // The capture date remains NaN in both records, so the difference comes from the latitude
    // alone.
    number.setLatitude(1.0);
    EXPECT_NE(record, number);

    const auto decoded = ExtendedMetadata::fromPlist(record.toPlist());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::isnan(*decoded->latitude()));
    EXPECT_EQ(*decoded, record);
}

TEST(ExtendedMetadataTest, NegativeZeroEqualsZeroAndHashesAlike)
{
    ExtendedMetadata a;
    a.setAltitude(0.0);
    ExtendedMetadata b;
    // Zero and negative zero compare equal but have different bits. A hash taken from the raw bits
    // would break the rule that equal records hash alike.
    b.setAltitude(-0.0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(ExtendedMetadataTest, FieldsByNumberMatchTheNamedFields)
{
    const ExtendedMetadata full = fullRecord();
    const PlistValue::Dictionary encoded = full.toPlist().toDictionary();
    ExtendedMetadata copied;
    int visited = 0;
    // The visitor gets an object whose type carries the field's number. This makes the number a
    // constant, as the template arguments of get and set require, while each call may still use
    // another value type.
    ExtendedMetadata::forEachField([&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        const QString key = QString::fromLatin1(ExtendedMetadata::keyOf(number));
        EXPECT_TRUE(encoded.contains(key)) << key.toStdString();
        EXPECT_EQ(ExtendedMetadata::fieldNamed(key), number) << key.toStdString();
        // Numbers must run from 0 without gaps, in the order of the macro list. The rebuilding of
        // values from number + 1 depends on it.
        EXPECT_EQ(int(number), visited++) << "declaration order";
        copied.set<number>(full.get<number>());
    });
    EXPECT_EQ(copied, full);
    EXPECT_FALSE(ExtendedMetadata::fieldNamed(u"futureField"));
    EXPECT_FALSE(ExtendedMetadata::fieldNamed(u"Make")) << "keys are exact";

    ExtendedMetadata one;
    ExtendedMetadata::withField(ExtendedField::iso, [&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        // The visitor has to compile for fields of every type, although just the one for iso runs.
        // Without if constexpr, setting 400 would not compile for a text or a list.
        if constexpr (std::is_same_v<typename ExtendedFieldInfo<number>::Type, Integer>)
            one.set<number>(400);
        else
            ADD_FAILURE() << ExtendedMetadata::keyOf(number);
    });
    EXPECT_EQ(one.iso(), 400);
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// Gives the value fullRecord has for this field when n is the field's number plus 1, because the
// numbers start at 0 and its counter at 1.
template <ExtendedField F> typename ExtendedFieldInfo<F>::Type valueOf(int n)
{
    typename ExtendedFieldInfo<F>::Type value;
    fill(value, n);
    return value;
}

// Every field of a record read back by number equals the one of another record.
void expectSameFields(const ExtendedMetadata& actual, const ExtendedMetadata& expected, const char* context)
{
    // Compares through get and has instead of the record's own equality, so a fault there cannot
    // hide a wrong field, and the message names the field concerned.
    ExtendedMetadata::forEachField([&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        EXPECT_TRUE(actual.get<number>() == expected.get<number>())
            << context << ": " << ExtendedMetadata::keyOf(number);
        EXPECT_EQ(actual.has(number), expected.has(number))
            << context << ": " << ExtendedMetadata::keyOf(number);
    });
}

TEST(ExtendedMetadataTest, FieldsSetInAnyOrderReadBackAndCompareEqual)
{
    const ExtendedMetadata inOrder = fullRecord();
    for (const unsigned seed : { 1u, 7u, 42u }) {
        // Holds each field number from 0 to fieldCount - 1 once and is then shuffled. The fixed
        // seeds repeat the same orders on each run with the same standard library, so a failure
        // can be reproduced.
        std::vector<int> order(ExtendedMetadata::fieldCount);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        ExtendedMetadata shuffled;
        for (const int i : order) {
            // Here the number is known only at run time. withField turns it into the typed form
            // that set needs.
            ExtendedMetadata::withField(ExtendedField(i), [&](auto field) {
                constexpr ExtendedField number = decltype(field)::value;
                // The same value as in fullRecord, whatever the position in the shuffled order, so
                // the two records have to end up equal.
                shuffled.set<number>(valueOf<number>(int(number) + 1));
            });
        }
        expectSameFields(shuffled, inOrder, "shuffled");
        EXPECT_EQ(shuffled, inOrder);
        EXPECT_EQ(qHash(shuffled), qHash(inOrder));
        EXPECT_EQ(shuffled.toPlist(), inOrder.toPlist());
    }

    ExtendedMetadata forward;
    forward.setMake(QStringLiteral("Maker"));
    forward.setIso(200);
    forward.setKeywords({ QStringLiteral("sea") });
    // False is a present value, so both records hold this field.
    forward.setGpsManual(false);
    ExtendedMetadata backward;
    backward.setGpsManual(false);
    backward.setKeywords({ QStringLiteral("sea") });
    backward.setIso(200);
    backward.setMake(QStringLiteral("Maker"));
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(qHash(forward), qHash(backward));
}

TEST(ExtendedMetadataTest, EveryFieldAloneRoundTripsThroughSetAndGet)
{
    ExtendedMetadata::forEachField([&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        const char* key = ExtendedMetadata::keyOf(number);
        const auto value = valueOf<number>(int(number) + 1);
        ExtendedMetadata record;
        // Each field gets a record of its own, so a value written to a wrong place cannot be
        // covered by that field's own value.
        record.set<number>(value);
        EXPECT_TRUE(record.get<number>() == value) << key;
        EXPECT_TRUE(record.has(number)) << key;
        // Counts by visiting, which would reveal a second field marked as present by the same set.
        int present = 0;
        record.forEachPresent([&](auto) { ++present; });
        EXPECT_EQ(present, 1) << key;
        EXPECT_NE(record, ExtendedMetadata()) << key;

        const auto decoded = ExtendedMetadata::fromPlist(record.toPlist());
        ASSERT_TRUE(decoded) << key;
        EXPECT_EQ(*decoded, record) << key;

        // An empty value clears the field: no value for an optional, an empty list for a plain
        // list. Afterwards nothing may remain that equality or the hash could see.
        record.set<number>({});
        EXPECT_FALSE(record.has(number)) << key;
        EXPECT_TRUE(record.get<number>() == typename ExtendedFieldInfo<number>::Type {}) << key;
        EXPECT_EQ(record, ExtendedMetadata()) << key;
        EXPECT_EQ(qHash(record), qHash(ExtendedMetadata())) << key;
    });
}

// The full record without one field, built without ever clearing a field.
ExtendedMetadata fullRecordWithout(ExtendedField left)
{
    ExtendedMetadata record;
    ExtendedMetadata::forEachField([&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        if (number != left)
            record.set<number>(valueOf<number>(int(number) + 1));
    });
    return record;
}

TEST(ExtendedMetadataTest, ClearingOneFieldLeavesItsNeighbours)
{
    const ExtendedMetadata full = fullRecord();
    ExtendedMetadata::forEachField([&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        const char* key = ExtendedMetadata::keyOf(number);
        // Built without clearing anything, so it shows what the record should look like and does
        // not depend on the operation under test.
        const ExtendedMetadata expected = fullRecordWithout(number);

        // Once on a copy that shares the original's values, once on a record of its own.
        ExtendedMetadata shared = full;
        // Clearing must first part this copy from the values it shares with full. The check at the
        // end of the test would show a change that went through to full.
        shared.set<number>({});
        expectSameFields(shared, expected, key);
        EXPECT_EQ(shared, expected) << key;
        ExtendedMetadata own = fullRecord();
        own.set<number>({});
        expectSameFields(own, expected, key);

        // Puts the value back into the gap. The neighbours have to keep their values when a field
        // is added among them as well as when one is removed.
        own.set<number>(full.get<number>());
        EXPECT_EQ(own, full) << key << " set again";
    });
    EXPECT_EQ(full, fullRecord()) << "the shared original is unchanged";
}

TEST(ExtendedMetadataTest, OverwritingAFieldKeepsTheOthers)
{
    ExtendedMetadata record;
    record.setMake(QStringLiteral("Maker"));
    record.setIso(100);
    record.setLens(QStringLiteral("Wide"));
    record.setLatitude(48.5);
    record.setKeywords({ QStringLiteral("sea") });

    ExtendedMetadata copy = record;
    // The original is changed first, while the copy may still share its values, and then the copy.
    // Each must show the new values afterwards and keep its untouched make and latitude.
    for (ExtendedMetadata* target : { &record, &copy }) {
        target->setLens(QStringLiteral("Long"));
        target->setIso(800);
        target->setKeywords({ QStringLiteral("sun"), QStringLiteral("sand") });
        EXPECT_EQ(target->make(), QStringLiteral("Maker"));
        EXPECT_EQ(target->lens(), QStringLiteral("Long"));
        EXPECT_EQ(target->iso(), 800);
        EXPECT_EQ(target->latitude(), 48.5);
        EXPECT_EQ(target->keywords(), QStringList({ QStringLiteral("sun"), QStringLiteral("sand") }));
        // A field that was not set stays absent and does not pick up the value of a neighbour.
        EXPECT_FALSE(target->model());
    }
    EXPECT_EQ(record, copy);
}

TEST(ExtendedMetadataTest, ChangingACopyLeavesTheOriginal)
{
    ExtendedMetadata original;
    original.setMake(QStringLiteral("Maker"));
    original.setAperture(2.8);
    original.setKeywords({ QStringLiteral("sea") });
    // Two witnesses of the state before the change: a copy, which could itself be altered through
    // shared values, and the encoded form, which is a separate value.
    const ExtendedMetadata before = original;
    const PlistValue encodedBefore = original.toPlist();

    // Overwrites one field, adds one and clears two, so that each kind of change is tried on a
    // record that shares its values.
    ExtendedMetadata changed = original;
    changed.setMake(QStringLiteral("Other"));
    changed.setModel(QStringLiteral("Body"));
    changed.setAperture(std::nullopt);
    changed.setKeywords({});
    EXPECT_EQ(original.make(), QStringLiteral("Maker"));
    EXPECT_FALSE(original.model());
    EXPECT_EQ(original.aperture(), 2.8);
    EXPECT_EQ(original.keywords(), QStringList { QStringLiteral("sea") });
    EXPECT_EQ(original.toPlist(), encodedBefore);
    EXPECT_EQ(original, before);
    EXPECT_NE(changed, original);

    // And the other way round: the copy keeps what it had when the original changes.
    const ExtendedMetadata copy = changed;
    changed.setModel(std::nullopt);
    changed.setMake(std::nullopt);
    EXPECT_EQ(copy.make(), QStringLiteral("Other"));
    EXPECT_EQ(copy.model(), QStringLiteral("Body"));
    // The aperture and the keywords were cleared before, so removing the make and the model leaves
    // nothing set.
    EXPECT_EQ(changed, ExtendedMetadata());
}

TEST(ExtendedMetadataTest, AnEmptyListIsAbsentAndStillWritten)
{
    ExtendedMetadata record;
    record.setPeople({ QStringLiteral("Ann") });
    // Setting an empty list removes the field. A plain list therefore has no state of being
    // present but empty, yet its key is still written because reading requires it.
    record.setPeople({});
    EXPECT_FALSE(record.has(ExtendedField::people));
    EXPECT_EQ(record, ExtendedMetadata());
    EXPECT_EQ(record.toPlist(), ExtendedMetadata().toPlist());
    EXPECT_EQ(record.toPlist().value("people"), PlistValue(PlistValue::Array {}));

    ExtendedMetadata emptyTexts;
    // This list is an optional, so an empty list and no list are different states, and equality
    // keeps them apart.
    emptyTexts.setLocationCreatedEntries(QStringList());
    EXPECT_TRUE(emptyTexts.has(ExtendedField::locationCreatedEntries))
        << "an optional list may be present and empty";
    EXPECT_NE(emptyTexts, ExtendedMetadata());
}

TEST(ExtendedMetadataTest, ForEachPresentVisitsThePresentFieldsInOrder)
{
    ExtendedMetadata record;
    record.setGpsManual(true);
    record.setMake(QStringLiteral("Maker"));
    record.setKeywords({ QStringLiteral("sea") });
    record.setLatitude(1.0);
    std::vector<ExtendedField> visited;
    record.forEachPresent([&](auto field) { visited.push_back(decltype(field)::value); });
    // The order is that of the field numbers, not the one in which the fields were set above,
    // where gpsManual came first.
    const std::vector<ExtendedField> expected { ExtendedField::make, ExtendedField::latitude,
        ExtendedField::keywords, ExtendedField::gpsManual };
    EXPECT_EQ(visited, expected);
}

} // namespace
} // namespace vt
