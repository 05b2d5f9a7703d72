#include "library/ExtendedMetadata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vt {
namespace {

using namespace ExtendedFieldTypes;

const QString precomposed = QStringLiteral("Caf\u00e9");
const QString decomposed = QStringLiteral("Cafe\u0301");

void fill(Text& field, int n)
{
    field = QStringLiteral("text %1").arg(n);
}
void fill(Integer& field, int n)
{
    field = n;
}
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

template <class T> void alter(std::optional<T>& field)
{
    field.reset();
}
void alter(List& field)
{
    field.append(QStringLiteral("extra"));
}

// Every field set to a value of its own.
ExtendedMetadata fullRecord()
{
    ExtendedMetadata record;
    int n = 0;
#define VT_FILL(type, name) fill(record.name, ++n);
    VT_EXTENDED_METADATA_FIELDS(VT_FILL)
#undef VT_FILL
    return record;
}

TEST(ExtendedMetadataTest, EmptyRecordEncodesToTheSixEmptyLists)
{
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
    EXPECT_EQ(encoded.toDictionary().size(), 116);
    EXPECT_TRUE(encoded.value("captureDate").isDate());
    EXPECT_TRUE(encoded.value("rawDates").isDictionary());
    EXPECT_TRUE(encoded.value("latitude").isReal());
    EXPECT_TRUE(encoded.value("focalLength35mm").isInteger());
    EXPECT_TRUE(encoded.value("gpsManual").isBool());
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
#define VT_CHECK(type, name)                                                                                 \
    {                                                                                                        \
        ExtendedMetadata changed = full;                                                                     \
        alter(changed.name);                                                                                 \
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
    EXPECT_EQ(decoded->latitude, 48.0);
}

TEST(ExtendedMetadataTest, EqualityCases)
{
    ExtendedMetadata a;
    a.keywords = { "sea", "sun" };
    ExtendedMetadata b = a;
    b.keywords = { "sun", "sea" };
    EXPECT_NE(a, b) << "list order counts";

    ExtendedMetadata follow;
    follow.gpsTrustChoice = QStringLiteral("follow");
    EXPECT_NE(follow, ExtendedMetadata());

    ExtendedMetadata utc;
    utc.captureClockIsUTC = true;
    EXPECT_NE(utc, ExtendedMetadata());

    ExtendedMetadata close;
    close.latitude = 0.1;
    ExtendedMetadata closer = close;
    closer.latitude = 0.1000000001;
    EXPECT_NE(close, closer) << "reals compare exactly";

    ExtendedMetadata empty;
    ExtendedMetadata emptyText;
    emptyText.title = QString();
    EXPECT_NE(empty, emptyText) << "absent differs from the empty text";
}

TEST(ExtendedMetadataTest, RawDatesCompareAsAnUnorderedMap)
{
    const PlistValue::Dictionary base = ExtendedMetadata().toPlist().toDictionary();
    PlistValue::Dictionary first = base;
    PlistValue::Dictionary second = base;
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
    a.caption = precomposed;
    a.keywords = { precomposed };
    a.rawDates = QMap<QString, QString> { { precomposed, precomposed } };
    ShownPlace place;
    place.city = precomposed;
    a.locationShown = QList<ShownPlace> { place };

    ExtendedMetadata b;
    b.caption = decomposed;
    b.keywords = { decomposed };
    b.rawDates = QMap<QString, QString> { { decomposed, decomposed } };
    place.city = decomposed;
    b.locationShown = QList<ShownPlace> { place };

    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    b.caption = QStringLiteral("cafe\u0301");
    EXPECT_NE(a, b) << "case still counts";
}

TEST(ExtendedMetadataTest, ARecordHoldingNaNEqualsItself)
{
    ExtendedMetadata record;
    record.latitude = std::numeric_limits<double>::quiet_NaN();
    record.captureDate = PlistDate { std::numeric_limits<double>::quiet_NaN() };
    const ExtendedMetadata copy = record;
    EXPECT_EQ(record, copy);
    EXPECT_EQ(qHash(record), qHash(copy));

    ExtendedMetadata number = record;
    number.latitude = 1.0;
    EXPECT_NE(record, number);

    const auto decoded = ExtendedMetadata::fromPlist(record.toPlist());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::isnan(*decoded->latitude));
    EXPECT_EQ(*decoded, record);
}

TEST(ExtendedMetadataTest, NegativeZeroEqualsZeroAndHashesAlike)
{
    ExtendedMetadata a;
    a.altitude = 0.0;
    ExtendedMetadata b;
    b.altitude = -0.0;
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
    ExtendedMetadata::forEachField([&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        const QString key = QString::fromLatin1(ExtendedMetadata::keyOf(number));
        EXPECT_TRUE(encoded.contains(key)) << key.toStdString();
        EXPECT_EQ(ExtendedMetadata::fieldNamed(key), number) << key.toStdString();
        EXPECT_EQ(int(number), visited++) << "declaration order";
        copied.set<number>(full.get<number>());
    });
    EXPECT_EQ(copied, full);
    EXPECT_FALSE(ExtendedMetadata::fieldNamed(u"futureField"));
    EXPECT_FALSE(ExtendedMetadata::fieldNamed(u"Make")) << "keys are exact";

    ExtendedMetadata one;
    ExtendedMetadata::withField(ExtendedField::iso, [&](auto field) {
        constexpr ExtendedField number = decltype(field)::value;
        if constexpr (std::is_same_v<typename ExtendedFieldInfo<number>::Type, Integer>)
            one.set<number>(400);
        else
            ADD_FAILURE() << ExtendedMetadata::keyOf(number);
    });
    EXPECT_EQ(one.iso, 400);
}

} // namespace
} // namespace vt
