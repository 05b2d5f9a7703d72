/*
 * Checks the small record of a column's id and width as a value and in its property list form.
 * Equality and hashing must agree on both fields, and encoding followed by decoding must give the
 * same record back, alone or in a list. Decoding is strict about the two keys and their types.
 */
#include "library/ListColumnSpec.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vt {
namespace {

TEST(ListColumnSpecTest, EqualityAndHashCoverBothFields)
{
    const ListColumnSpec a { QStringLiteral("name"), 220 };
    EXPECT_EQ(a, (ListColumnSpec { QStringLiteral("name"), 220 }));
    EXPECT_NE(a, (ListColumnSpec { QStringLiteral("name"), 221 }));
    EXPECT_NE(a, (ListColumnSpec { QStringLiteral("size"), 220 }));
    // Equal records must hash alike under the same seed or QSet would keep both. Unequal hashes
    // are not demanded, since collisions are allowed.
    EXPECT_EQ(qHash(a, 7), qHash(ListColumnSpec { QStringLiteral("name"), 220 }, 7));
    // The second element repeats the first and the third differs in width alone, so two remain.
    const QSet<ListColumnSpec> set { a, { QStringLiteral("name"), 220 }, { QStringLiteral("name"), 90 } };
    EXPECT_EQ(set.size(), 2);
}

TEST(ListColumnSpecTest, CodingUsesIdAndWidth)
{
    const ListColumnSpec spec { QStringLiteral("captureDate"), 189.5 };
    const PlistValue coded = spec.toPlist();
    ASSERT_TRUE(coded.isDictionary());
    // Exactly two keys: a field added to the stored form has to be accounted for here.
    EXPECT_EQ(coded.toDictionary().size(), 2);
    EXPECT_EQ(coded.value(QStringLiteral("id")), PlistValue(QStringLiteral("captureDate")));
    EXPECT_EQ(coded.value(QStringLiteral("width")), PlistValue(189.5));
    const Decoded<ListColumnSpec> decoded = ListColumnSpec::fromPlist(coded);
    ASSERT_TRUE(decoded.ok()) << decoded.errorText().toStdString();
    EXPECT_EQ(decoded.value(), spec);
    // The record also codes inside lists, as the catalog stores the columns.
    QList<ListColumnSpec> columns;
    // Decoding fills the list passed in and returns something that tests false on success.
    EXPECT_FALSE(Coding::decode(Coding::encode(QList<ListColumnSpec> { spec, spec }), columns));
    EXPECT_EQ(columns, (QList<ListColumnSpec> { spec, spec }));
}

TEST(ListColumnSpecTest, DecodingNeedsBothKeys)
{
    using D = PlistValue::Dictionary;
    // An integer width is read as a number; extra keys are ignored.
    const Decoded<ListColumnSpec> withInteger
        = ListColumnSpec::fromPlist(D { { "id", "name" }, { "width", 220 }, { "other", true } });
    ASSERT_TRUE(withInteger.ok());
    EXPECT_EQ(withInteger.value(), (ListColumnSpec { QStringLiteral("name"), 220 }));
    EXPECT_FALSE(ListColumnSpec::fromPlist(D { { "id", "name" } }).ok());
    EXPECT_FALSE(ListColumnSpec::fromPlist(D { { "width", 220 } }).ok());
    // Types are not converted: a number as id or the text "220" as width fails the whole record.
    EXPECT_FALSE(ListColumnSpec::fromPlist(D { { "id", 3 }, { "width", 220 } }).ok());
    EXPECT_FALSE(ListColumnSpec::fromPlist(D { { "id", "name" }, { "width", "220" } }).ok());
    EXPECT_FALSE(ListColumnSpec::fromPlist(PlistValue(QStringLiteral("name"))).ok());
}

} // namespace
} // namespace vt
