/*
 * Checks the layer that turns values into property list values and back. Coding::decode returns an
 * error text on failure and nothing on success, so EXPECT_FALSE around it means that the value was
 * read. RecordWriter and RecordReader build on this for whole records, which the tests exercise
 * through two small types defined here. Those types show the pattern a record follows: the same
 * keys in toPlist and fromPlist, with finish turning the fields read into a result or an error.
 */
#include "platform/Coding.h"

#include "library/FileIdentityCoding.h"
#include "library/LabelColor.h"
#include "library/MetaField.h"

#include <gtest/gtest.h>

#include <limits>

namespace vt {
namespace {

// Nothing is converted between kinds: a value of another kind is an error even where a conversion
// looks obvious, such as "7" to 7 or 1 to true.
TEST(CodingTest, ReadsEachTypeOnlyFromItsOwnKind)
{
    QString text;
    EXPECT_FALSE(Coding::decode(PlistValue("abc"), text));
    EXPECT_EQ(text, QStringLiteral("abc"));
    EXPECT_TRUE(Coding::decode(PlistValue(5), text));

    qint64 integer = 0;
    EXPECT_FALSE(Coding::decode(PlistValue(-7), integer));
    EXPECT_EQ(integer, -7);
    EXPECT_TRUE(Coding::decode(PlistValue(2.0), integer)) << "a real is not an integer";
    EXPECT_TRUE(Coding::decode(PlistValue(true), integer)) << "a boolean is not an integer";
    EXPECT_TRUE(Coding::decode(PlistValue("7"), integer));

    bool flag = false;
    EXPECT_FALSE(Coding::decode(PlistValue(true), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(Coding::decode(PlistValue(1), flag)) << "an integer is not a boolean";

    PlistDate date;
    EXPECT_FALSE(Coding::decode(PlistValue(PlistDate { 12.25 }), date));
    EXPECT_EQ(date.secondsSince2001, 12.25);
    EXPECT_TRUE(Coding::decode(PlistValue(12.25), date)) << "a real is not a date";
}

TEST(CodingTest, RealsAcceptIntegersThatADoubleHoldsExactly)
{
    double real = 0;
    EXPECT_FALSE(Coding::decode(PlistValue(0.1), real));
    EXPECT_EQ(real, 0.1);
    EXPECT_FALSE(Coding::decode(PlistValue(48), real));
    EXPECT_EQ(real, 48.0);
    // A double has 53 bits of precision, so 2^53 is held exactly while 2^53 + 1 has no double of
    // its own. It is refused rather than silently changed.
    EXPECT_FALSE(Coding::decode(PlistValue(qint64(1) << 53), real));
    EXPECT_TRUE(Coding::decode(PlistValue((qint64(1) << 53) + 1), real)) << "would be rounded";
    EXPECT_TRUE(Coding::decode(PlistValue("0.1"), real));
    EXPECT_TRUE(Coding::decode(PlistValue(false), real));
}

TEST(CodingTest, IntegerRanges)
{
    qint64 signedValue = 0;
    // The largest quint64 is beyond the range of qint64 and has to fail instead of wrapping to -1.
    // The reverse, -1 into an unsigned target, fails below for the same reason.
    EXPECT_TRUE(Coding::decode(PlistValue(std::numeric_limits<quint64>::max()), signedValue));

    quint64 unsignedValue = 0;
    EXPECT_FALSE(Coding::decode(PlistValue(std::numeric_limits<quint64>::max()), unsignedValue));
    EXPECT_EQ(unsignedValue, std::numeric_limits<quint64>::max());
    EXPECT_TRUE(Coding::decode(PlistValue(-1), unsignedValue));
    EXPECT_EQ(
        Coding::encode(std::numeric_limits<quint64>::max()).toUInt64(), std::numeric_limits<quint64>::max());
}

TEST(CodingTest, ListsAndMapsFailOnAnyWrongElement)
{
    QStringList list;
    EXPECT_FALSE(Coding::decode(PlistValue(PlistValue::Array { "a", "b" }), list));
    EXPECT_EQ(list, (QStringList { "a", "b" }));
    // The first element is valid and the second is not. The target must not end up with just the
    // "a".
    EXPECT_TRUE(Coding::decode(PlistValue(PlistValue::Array { "a", 2 }), list));
    EXPECT_EQ(list, (QStringList { "a", "b" })) << "a failed decode leaves the target alone";
    EXPECT_TRUE(Coding::decode(PlistValue("a"), list));

    QMap<QString, QString> map;
    EXPECT_FALSE(Coding::decode(PlistValue(PlistValue::Dictionary { { "k", "v" } }), map));
    EXPECT_EQ(map.value("k"), QStringLiteral("v"));
    EXPECT_TRUE(Coding::decode(PlistValue(PlistValue::Dictionary { { "k", 1 } }), map));
    EXPECT_TRUE(Coding::decode(PlistValue(PlistValue::Array {}), map));
}

// A minimal record with one required field and one optional. A plain member makes its key
// required, while std::optional lets the key be missing.
struct Sample {
    qint64 count = 0;
    std::optional<QString> note;

    PlistValue toPlist() const
    {
        Coding::RecordWriter writer;
        writer.field(QStringLiteral("count"), count);
        writer.field(QStringLiteral("note"), note);
        return writer.result();
    }
    // The field calls return nothing that is checked here; a missing key or a wrong type comes out
    // through finish, which then gives an error in place of the sample.
    static Decoded<Sample> fromPlist(const PlistValue& stored)
    {
        Coding::RecordReader reader(stored, "Sample");
        Sample sample;
        reader.field(QStringLiteral("count"), sample.count);
        reader.field(QStringLiteral("note"), sample.note);
        return reader.finish(std::move(sample));
    }
};

TEST(CodingTest, RecordsLeaveOutAbsentOptionalsAndNameTheFailingKey)
{
    EXPECT_EQ((Sample { 3, std::nullopt }.toPlist()), PlistValue(PlistValue::Dictionary { { "count", 3 } }));

    const auto missing = Sample::fromPlist(PlistValue::Dictionary { { "note", "n" } });
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.errorText().contains("count")) << missing.errorText().toStdString();

    // An optional may be absent, but if its key is there the value must have the right type. A
    // wrong one is an error and is not treated as absent.
    const auto wrong = Sample::fromPlist(PlistValue::Dictionary { { "count", 1 }, { "note", 2 } });
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.errorText().contains("note")) << wrong.errorText().toStdString();

    EXPECT_FALSE(Sample::fromPlist(PlistValue(PlistValue::Array {})));

    const auto extra = Sample::fromPlist(PlistValue::Dictionary { { "count", 1 }, { "other", true } });
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->count, 1);
    EXPECT_FALSE(extra->note);

    QList<Sample> nested;
    // The second dictionary lacks count. Elements are numbered from 0, so the error begins with
    // "element 1", and one bad element fails the whole list.
    const auto why = Coding::decode(PlistValue(PlistValue::Array { PlistValue::Dictionary { { "count", 1 } },
                                        PlistValue::Dictionary {} }),
        nested);
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->startsWith("element 1")) << why->toStdString();
}

// A record made of types coded outside their own definition, as an item record is.
struct Tile {
    std::optional<LabelColor> label;
    std::optional<FileIdentity> identity;
    std::optional<QList<MetaField>> pending;

    // The fields are written the same way whether they hold an enumeration, a nested record or a
    // list of enumerations. The coding for each is found from the type of the member.
    PlistValue toPlist() const
    {
        Coding::RecordWriter writer;
        writer.field(QStringLiteral("label"), label);
        writer.field(QStringLiteral("identity"), identity);
        writer.field(QStringLiteral("pending"), pending);
        return writer.result();
    }
    static Decoded<Tile> fromPlist(const PlistValue& stored)
    {
        Coding::RecordReader reader(stored, "Tile");
        Tile tile;
        reader.field(QStringLiteral("label"), tile.label);
        reader.field(QStringLiteral("identity"), tile.identity);
        reader.field(QStringLiteral("pending"), tile.pending);
        return reader.finish(std::move(tile));
    }
};

TEST(CodingTest, RecordsNestEnumerationsAndPlatformRecords)
{
    Tile tile;
    tile.label = LabelColor::grey;
    tile.identity = FileIdentity { QStringLiteral("V"), 42 };
    tile.pending = QList<MetaField> { MetaField::caption, MetaField::keywords };
    const PlistValue stored = tile.toPlist();
    // Pins the stored form, which data already written depends on: a label is stored as a number,
    // 9 for grey, a metadata field as its name and the identity as a nested dictionary.
    EXPECT_EQ(stored,
        PlistValue(PlistValue::Dictionary { { "label", 9 },
            { "identity", PlistValue::Dictionary { { "volumeID", "V" }, { "fileID", 42 } } },
            { "pending", PlistValue::Array { "caption", "keywords" } } }));
    const auto decoded = Tile::fromPlist(stored);
    ASSERT_TRUE(decoded) << decoded.errorText().toStdString();
    EXPECT_EQ(decoded->label, LabelColor::grey);
    EXPECT_EQ(decoded->identity, tile.identity);
    EXPECT_EQ(decoded->pending, tile.pending);

    // No key is required, because all three members are optional, so even an empty dictionary is a
    // valid record.
    EXPECT_FALSE(Tile::fromPlist(PlistValue::Dictionary {}).value().label);
    EXPECT_FALSE(Tile::fromPlist(PlistValue::Dictionary { { "label", "3" } }));
    // The type is right, but no label has the number 0. A number or name outside the enumeration
    // fails the record, as "later" does below.
    EXPECT_FALSE(Tile::fromPlist(PlistValue::Dictionary { { "label", 0 } }));
    EXPECT_FALSE(
        Tile::fromPlist(PlistValue::Dictionary { { "pending", PlistValue::Array { "caption", "later" } } }));
}

} // namespace
} // namespace vt
