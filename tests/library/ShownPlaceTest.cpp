/*
 * Checks a place made of five optional texts and an optional origin number: when it counts as
 * empty, how it compares and hashes, how it is written to a property list and read back, and how a
 * list of places becomes one line of text. The line running through the tests is that the origin
 * is part of a place's identity and of its stored form but is not text, so it neither fills a
 * place nor appears in the shown line. A missing text and an empty text look alike on screen yet
 * remain different values.
 */
#include "library/ShownPlace.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Leaves the province and the country code unset. Passing {} gives no text at all, while QString()
// gives a text that is present but empty, a difference some tests rely on.
ShownPlace place(std::optional<QString> city, std::optional<QString> country = {},
    std::optional<QString> sublocation = {}, std::optional<qint64> origin = {})
{
    ShownPlace p;
    p.city = std::move(city);
    p.countryName = std::move(country);
    p.sublocation = std::move(sublocation);
    p.origin = origin;
    return p;
}

TEST(ShownPlaceTest, OriginAloneIsEmptyAndStoredUnderOneKey)
{
    ShownPlace p;
    p.origin = 2;
    EXPECT_TRUE(p.isEmpty());
    EXPECT_EQ(p.toPlist(), PlistValue(PlistValue::Dictionary { { "origin", 2 } }));
    EXPECT_TRUE(ShownPlace().isEmpty());
    EXPECT_EQ(ShownPlace().toPlist(), PlistValue(PlistValue::Dictionary {}));
}

TEST(ShownPlaceTest, EmptinessCountsOnlyTextParts)
{
    EXPECT_TRUE(place(QString()).isEmpty());
    EXPECT_FALSE(place(QStringLiteral(" ")).isEmpty()) << "spaces count as text";
    ShownPlace code;
    code.countryCode = QStringLiteral("FR");
    EXPECT_FALSE(code.isEmpty());
}

TEST(ShownPlaceTest, OriginTakesPartInEqualityAndHash)
{
    // An origin of 0 is a value and must not be taken for none.
    const ShownPlace fromFile = place(QStringLiteral("Lyon"), QStringLiteral("France"), {}, 0);
    const ShownPlace typed = place(QStringLiteral("Lyon"), QStringLiteral("France"));
    EXPECT_NE(fromFile, typed);
    EXPECT_NE(qHash(fromFile), qHash(typed));

    const ShownPlace blank = place(QString());
    EXPECT_NE(blank, ShownPlace());
    EXPECT_NE(qHash(blank), qHash(ShownPlace())) << "none hashes apart from the empty text";

    // The same letter written as one code point and as e with a combining accent. The two places
    // are equal, so their hashes must be equal too, or a hash table would hold both.
    EXPECT_EQ(place(QStringLiteral("Montr\u00e9al")), place(QStringLiteral("Montre\u0301al")));
    EXPECT_EQ(qHash(place(QStringLiteral("Montr\u00e9al"))), qHash(place(QStringLiteral("Montre\u0301al"))));
}

TEST(ShownPlaceTest, RoundTripsAndRefusesWrongTypes)
{
    ShownPlace full;
    full.city = QStringLiteral("Lyon");
    full.provinceState = QStringLiteral("Rhône");
    full.countryName = QStringLiteral("France");
    full.countryCode = QStringLiteral("FR");
    full.sublocation = QStringLiteral("Vieux Lyon");
    full.origin = 3;
    const PlistValue stored = full.toPlist();
    // The keys come out in alphabetical order, not in the order in which the fields were set.
    EXPECT_EQ(stored.toDictionary().keys(),
        (QStringList { "city", "countryCode", "countryName", "origin", "provinceState", "sublocation" }));
    const auto decoded = ShownPlace::fromPlist(stored);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, full);

    for (const PlistValue& wrong : {
             // A number as the city, a text as the origin, a real number as the origin, and a
             // value that is no dictionary: each fails the whole decoding. An unknown key, tried
             // below, is ignored.
             PlistValue(PlistValue::Dictionary { { "city", 1 } }),
             PlistValue(PlistValue::Dictionary { { "origin", "0" } }),
             PlistValue(PlistValue::Dictionary { { "origin", 0.0 } }),
             PlistValue("Lyon"),
         })
        EXPECT_FALSE(ShownPlace::fromPlist(wrong));
    const auto extra = ShownPlace::fromPlist(PlistValue::Dictionary { { "id", "x" }, { "city", "A" } });
    ASSERT_TRUE(extra);
    EXPECT_EQ(*extra, place(QStringLiteral("A")));
}

TEST(ShownPlaceTest, DisplayText)
{
    ShownPlace full;
    full.city = QStringLiteral("C");
    full.provinceState = QStringLiteral("P");
    full.countryName = QStringLiteral("N");
    full.countryCode = QStringLiteral("K");
    full.sublocation = QStringLiteral("S");

    struct Case {
        QList<ShownPlace> places;
        QString text;
    };
    // Parts run from sublocation to country code with a comma between them, and places are
    // separated by semicolons. Places without text drop out without leaving a separator, so the
    // three places that include one "Nice" give just "Nice".
    const Case cases[] = {
        { {}, QString() },
        { { full }, QStringLiteral("S, C, P, N, K") },
        { { place(QStringLiteral("Lyon"), QStringLiteral("France")),
              place(QStringLiteral("Paris"), {}, QStringLiteral("Louvre")) },
            QStringLiteral("Lyon, France; Louvre, Paris") },
        { { place(QString()), ShownPlace(), place(QStringLiteral("Nice"), QString()) },
            QStringLiteral("Nice") },
        { { place(QString()) }, QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownPlace::displayText(c.places), c.text);
}

TEST(ShownPlaceTest, PartsTable)
{
    const auto& parts = ShownPlace::parts();
    const char* members[] = { "City", "ProvinceState", "CountryName", "CountryCode", "Sublocation" };
    const char* labels[] = { "City", "State/Province", "Country", "ISO Country Code", "Sublocation" };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_STREQ(parts[i].member, members[i]);
        EXPECT_STREQ(parts[i].label, labels[i]);
    }
    ShownPlace p;
    // Each key is a pointer to a member, so a write through the table lands in the field itself.
    // Index 1 is the province and 4 the sublocation.
    p.*parts[1].key = QStringLiteral("Bavaria");
    EXPECT_EQ(p.provinceState, QStringLiteral("Bavaria"));
    p.*parts[4].key = QStringLiteral("Old Town");
    EXPECT_EQ(p.sublocation, QStringLiteral("Old Town"));
}

} // namespace
} // namespace vt
