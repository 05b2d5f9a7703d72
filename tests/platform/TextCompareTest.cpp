#include "platform/TextCompare.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(TextCompareTest, CanonicalEquivalence)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    EXPECT_TRUE(TextCompare::canonicalEqual(composed, decomposed));
    EXPECT_EQ(TextCompare::canonicalHash(composed), TextCompare::canonicalHash(decomposed));
    EXPECT_FALSE(TextCompare::canonicalEqual(QStringLiteral("cafe"), QStringLiteral("Cafe")));
    EXPECT_FALSE(TextCompare::canonicalEqual(composed, QStringLiteral("Cafe")));
    // Compatibility forms are not canonical equivalents.
    EXPECT_FALSE(TextCompare::canonicalEqual(QStringLiteral("\ufb01"), QStringLiteral("fi")));
}

TEST(TextCompareTest, LocalizedStandardOrder)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        { "IMG_9.jpg", "IMG_10.jpg", -1 },
        { "img_2.jpg", "IMG_10.jpg", -1 },
        { "photo", "PHOTO", 0 },
        { "", "a", -1 },
        { "b", "a", 1 },
        { "a2b", "a10a", -1 },
    };
    for (const auto& c : cases) {
        const int result = TextCompare::localizedStandard(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

} // namespace
} // namespace vt
