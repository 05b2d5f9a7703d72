#include "library/MetaField.h"
#include "library/MetaFieldSet.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(MetaFieldTest, CasesInOrderWithTheirNames)
{
    const auto& all = MetaFields::allCases();
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all.front(), MetaField::label);
    EXPECT_EQ(all.back(), MetaField::gpsTrust);
    EXPECT_EQ(MetaFields::rawValue(MetaField::contactStateProvince), QStringLiteral("contactStateProvince"));
    EXPECT_EQ(MetaFields::rawValue(MetaField::isoCountryCode), QStringLiteral("isoCountryCode"));
    QSet<QString> raws;
    for (MetaField field : all) {
        raws.insert(MetaFields::rawValue(field));
        EXPECT_EQ(MetaFields::fromRawValue(MetaFields::rawValue(field)), field);
    }
    EXPECT_EQ(raws.size(), 40);
    // The list fields come in their own order.
    EXPECT_EQ(all[32], MetaField::keywords);
    EXPECT_EQ(all[33], MetaField::people);
    EXPECT_EQ(all[34], MetaField::creator);
}

TEST(MetaFieldTest, RawValuesMatchExactly)
{
    EXPECT_FALSE(MetaFields::fromRawValue(QStringLiteral("Title")));
    EXPECT_FALSE(MetaFields::fromRawValue(QStringLiteral(" title")));
    EXPECT_FALSE(MetaFields::fromRawValue(QStringLiteral("contactcity")));
    EXPECT_FALSE(MetaFields::fromRawValue(QString()));
    EXPECT_EQ(MetaFields::fromRawValue(QStringLiteral("contactCity")), MetaField::contactCity);
}

TEST(MetaFieldTest, PathsReachTheSameNamedFieldOnly)
{
    // A record whose every text and list tells its own field name.
    ExtendedMetadata record;
    ExtendedMetadata::forEachField([&](auto number) {
        using Type = typename ExtendedFieldInfo<decltype(number)::value>::Type;
        const QString key = QString::fromLatin1(ExtendedMetadata::keyOf(decltype(number)::value));
        if constexpr (std::is_same_v<Type, ExtendedFieldTypes::Text>)
            record.set<decltype(number)::value>(key);
        else if constexpr (std::is_same_v<Type, ExtendedFieldTypes::List>)
            record.set<decltype(number)::value>(QStringList { key });
    });
    int texts = 0;
    int lists = 0;
    for (MetaField field : MetaFields::allCases()) {
        const QString raw = MetaFields::rawValue(field);
        const auto textPath = MetaFields::textKeyPath(field);
        const auto listPath = MetaFields::listKeyPath(field);
        EXPECT_FALSE(textPath && listPath) << raw.toStdString();
        if (textPath) {
            ++texts;
            EXPECT_EQ((record.*textPath)(), raw) << raw.toStdString();
        }
        if (listPath) {
            ++lists;
            EXPECT_EQ((record.*listPath)(), QStringList { raw }) << raw.toStdString();
        }
    }
    EXPECT_EQ(texts, 28);
    EXPECT_EQ(lists, 6);

    for (MetaField special : { MetaField::label, MetaField::rating, MetaField::caption,
             MetaField::orientation, MetaField::locationShown, MetaField::gpsTrust }) {
        EXPECT_TRUE(MetaFields::textKeyPath(special) == nullptr);
        EXPECT_TRUE(MetaFields::listKeyPath(special) == nullptr);
    }
    EXPECT_TRUE(MetaFields::textKeyPath(MetaField::keywords) == nullptr);
    EXPECT_TRUE(MetaFields::listKeyPath(MetaField::title) == nullptr);
}

TEST(MetaFieldTest, CodedAsItsRawValue)
{
    EXPECT_EQ(Coding::encode(MetaField::subjectCodes), PlistValue("subjectCodes"));
    MetaField field = MetaField::label;
    EXPECT_FALSE(Coding::decode(PlistValue("gpsTrust"), field));
    EXPECT_EQ(field, MetaField::gpsTrust);
    EXPECT_TRUE(Coding::decode(PlistValue("futureField"), field));
    EXPECT_TRUE(Coding::decode(PlistValue(3), field));

    const MetaFieldSet set { MetaField::caption, MetaField::keywords, MetaField::gpsTrust };
    const QList<MetaField> list(set.begin(), set.end());
    QList<MetaField> decoded;
    ASSERT_FALSE(Coding::decode(Coding::encode(list), decoded));
    EXPECT_EQ(MetaFieldSet(decoded.begin(), decoded.end()), set);
}

TEST(MetaFieldTest, FieldSetsHoldEveryCaseAndWalkThemInOrder)
{
    MetaFieldSet all(MetaFields::allCases().begin(), MetaFields::allCases().end());
    EXPECT_EQ(all.size(), MetaFields::count);
    EXPECT_EQ(all.values(), QList<MetaField>(MetaFields::allCases().begin(), MetaFields::allCases().end()));

    MetaFieldSet set { MetaField::gpsTrust, MetaField::label, MetaField::keywords };
    EXPECT_EQ(
        set.values(), (QList<MetaField> { MetaField::label, MetaField::keywords, MetaField::gpsTrust }));
    EXPECT_TRUE(set.remove(MetaField::label));
    EXPECT_FALSE(set.remove(MetaField::label));
    EXPECT_FALSE(set.contains(MetaField::label));
    EXPECT_TRUE(set.contains(MetaField::gpsTrust));
    EXPECT_EQ(set, (MetaFieldSet { MetaField::keywords, MetaField::gpsTrust }));
    EXPECT_TRUE(set.intersects(MetaFieldSet { MetaField::keywords }));
    EXPECT_FALSE(set.intersects(MetaFieldSet { MetaField::rating }));
    set -= MetaFieldSet { MetaField::keywords, MetaField::rating };
    EXPECT_EQ(set, MetaFieldSet { MetaField::gpsTrust });
    set.remove(MetaField::gpsTrust);
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.begin(), set.end());
}

} // namespace
} // namespace vt
