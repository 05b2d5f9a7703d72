#include "find/GPSQuery.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using FindQuery::GPSQuery;

TEST(GPSQueryTest, ReadsTheWaysACoordinateIsWritten)
{
    const auto read = [](const char* text, bool needHemisphere = false, bool comma = false) {
        return GPSQuery::parse(QString::fromUtf8(text), needHemisphere, comma);
    };
    EXPECT_EQ(read("48°51′24″N"), (GPSQuery { QChar(u'n'), { "48", "51", "24" } }));
    EXPECT_EQ(read("N48.85"), (GPSQuery { QChar(u'n'), { "48.85" } }));
    EXPECT_EQ(read("48.85N"), (GPSQuery { QChar(u'n'), { "48.85" } }));
    EXPECT_EQ(read("48.85 N"), (GPSQuery { QChar(u'n'), { "48.85" } }));
    // A sign tells the side as a hemisphere does, and never beside one.
    EXPECT_EQ(read("-33.9"), (GPSQuery { std::nullopt, { "33.9" }, true }));
    EXPECT_EQ(read("-33.9", true), (GPSQuery { std::nullopt, { "33.9" }, true }));
    EXPECT_EQ(read("-33 54", true), (GPSQuery { std::nullopt, { "33", "54" }, true }));
    EXPECT_EQ(read("-33.9S"), std::nullopt);
    EXPECT_EQ(read("33 -54"), std::nullopt);
    EXPECT_EQ(read("-"), std::nullopt);
    EXPECT_EQ(read("--33"), std::nullopt);
    EXPECT_EQ(read("33.9"), (GPSQuery { std::nullopt, { "33.9" } }));
    EXPECT_EQ(read("33.9", true), std::nullopt);
    EXPECT_EQ(read("W"), (GPSQuery { QChar(u'w'), {} }));
    EXPECT_EQ(read("W", true), std::nullopt);
    EXPECT_EQ(read("N48 2E"), std::nullopt);
    EXPECT_EQ(read("1 2 3 4"), std::nullopt);
    EXPECT_EQ(read(".5"), std::nullopt);
    EXPECT_EQ(read("1.2.3"), std::nullopt);
    EXPECT_EQ(read("north"), std::nullopt);
    EXPECT_EQ(read("48,8566", false, true), (GPSQuery { std::nullopt, { "48.8566" } }));
    EXPECT_EQ(read("48,85,3", false, true), (GPSQuery { std::nullopt, { "48", "85", "3" } }));
    EXPECT_EQ(read("48,8566", false, false), (GPSQuery { std::nullopt, { "48", "8566" } }));
}

TEST(GPSQueryTest, TheTypedPrecisionIsTheTolerance)
{
    struct Case {
        const char* query;
        double value;
        bool isLat;
        bool expected;
    };
    const Case cases[] = {
        { "48.85", 48.8542, true, true },
        { "48.85", -48.859, false, true },
        { "48.85", 48.86, true, false },
        { "48.85N", -48.85, true, false },
        { "48.850", 48.8509, true, true },
        { "48.850", 48.851, true, false },
        { "48.8566", 48.85669, true, true },
        { "48.8566", 48.8567, true, false },
        // Typed decimals beyond the sixth are not told apart.
        { "48.85661234", 48.856612, true, true },
        { "48.85661299", 48.8566121, true, true },
        { "48.85661299", 48.8566139, true, false },
        { "48", 48.0, true, true },
        { "48", 48.999, true, true },
        { "48", 49.0, true, false },
        { "48 51", 48 + 51 / 60.0, true, true },
        { "48 51", 48 + 51 / 60.0 + 59.99 / 3600, true, true },
        { "48 51", 48 + 52 / 60.0 + 0.1 / 3600, true, false },
        { "48 51 24", 48 + 51 / 60.0 + 23.5 / 3600, true, true },
        { "48 51 24", 48 + 51 / 60.0 + 24.9 / 3600, true, true },
        { "48 51 24", 48 + 51 / 60.0 + 25.1 / 3600, true, false },
        { "48 51 24.5", 48 + 51 / 60.0 + 24.55 / 3600, true, true },
        { "48 51 24.5", 48 + 51 / 60.0 + 24.61 / 3600, true, false },
        { "48.5 30", 48.5, true, false },
        { "N", 0.0, true, true },
        { "S", 0.0, true, false },
        { "E", 0.0, false, true },
        { "W", -0.1, false, true },
        { "N", 10.0, false, false }, // a latitude letter fits only latitudes
        // A sign fits either coordinate below zero.
        { "-33.9", -33.9249, true, true },
        { "-33.9", -33.95, false, true },
        { "-33.9", 33.9249, true, false },
        { "-33.9", -33.89, true, false },
        { "-0", 0.0, true, false },
        { "-0", -0.5, false, true },
    };
    for (const Case& c : cases) {
        const std::optional<GPSQuery> query = GPSQuery::parse(QString::fromUtf8(c.query), false, false);
        ASSERT_TRUE(query) << c.query;
        EXPECT_EQ(query->matches(c.value, c.isLat), c.expected) << c.query << " at " << c.value;
    }
}

} // namespace
} // namespace vt
