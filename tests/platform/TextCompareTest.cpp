/*
 * Checks two ways of comparing texts: canonical equality, which overlooks just how an accent is
 * encoded, and the order for file names, which also overlooks case and ranks runs of digits by
 * their value. That order comes in three forms: a direct comparison, the collator's sort keys, and
 * keys as plain bytes. The last test compares the three over all pairs of a long list of names, so
 * that sorting by stored keys gives the same result as sorting by comparison.
 */
#include "platform/TextCompare.h"

#include <gtest/gtest.h>

#include <vector>

namespace vt {
namespace {

TEST(TextCompareTest, CanonicalEquivalence)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    EXPECT_TRUE(TextCompare::canonicalEqual(composed, decomposed));
    // Equal texts need equal hashes, or a hash lookup with one form would miss an entry stored
    // under the other.
    EXPECT_EQ(TextCompare::canonicalHash(composed), TextCompare::canonicalHash(decomposed));
    EXPECT_FALSE(TextCompare::canonicalEqual(QStringLiteral("cafe"), QStringLiteral("Cafe")));
    EXPECT_FALSE(TextCompare::canonicalEqual(composed, QStringLiteral("Cafe")));
    // Compatibility forms are not canonical equivalents.
    EXPECT_FALSE(TextCompare::canonicalEqual(QStringLiteral("\ufb01"), QStringLiteral("fi")));
}

TEST(TextCompareTest, LocalizedStandardOrder)
{
    // Character by character "IMG_10" would come before "IMG_9", as '1' is below '9'; by value 9
    // is below 10. In "a2b" and "a10a" the numbers decide before the last letters are reached.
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
        // Only the sign of the result counts: 5 becomes 1, -3 becomes -1 and 0 stays 0.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// Names of every kind a file can have: digits, case, accents composed and
// decomposed, punctuation, other scripts, equal names and the empty name.
QStringList variedNames()
{
    // The two long numbers after "photo" do not fit 64 bits, so an order that parsed digits into
    // an integer would go wrong on them.
    const QStringList names = { "", "a", "A", "\u00e1", "a\u0301", "\u00c1", "b", "B", "IMG_2", "IMG_10",
        "img_10", "IMG_010", "IMG_0010", "IMG_2.jpg", "IMG_2 (2).jpg", "IMG_2 (10).jpg", "IMG_2", "\u00c4",
        "ae", "\u00e6", "Zo\u00eb", "zoe", "ZOE", "\u00e9.jpg", "e.jpg", "E.JPG", "2", "10", "1.5", "1,5",
        "-", "_", " ", "a b", "ab", "a-b", "a_b", "\u00df", "ss", "\ufb01", "fi", "12", "\u0661\u0662",
        "\u6f22\u5b57", "\u304b\u306a", "\u30ab\u30ca", "\u0451", "\u0435", "photo99999999999999999999",
        "photo100000000000000000000", "\U0001F600.png", "x\u0301y", ".hidden", "name.", "Caf\u00e9",
        "Cafe\u0301" };
    return names;
}

TEST(TextCompareTest, KeyBytesOrderAsTheCollatorComparesAndAsItsKeys)
{
    QStringList names = variedNames();
    // And short random names from letters that collate in many ways.
    const QString pool = QStringLiteral("aA\u00e1\u00c1bB09_ -.\u00e9\u00c9zZ\u00df1x\u0301");
    // A fixed seed gives the same 300 names in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps around by definition.
    std::uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        QString name;
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits, as the low bits of such a generator repeat after few steps. The
        // remainder by 7 gives lengths from 0 to 6, so empty names occur too.
        for (std::uint32_t n = (seed >> 16) % 7; n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            name += pool[qsizetype((seed >> 16) % std::uint32_t(pool.size()))];
        }
        names.append(name);
    }
    // One entry per name in the order of `names`, so that an index stands for the same name in all
    // three containers.
    std::vector<QByteArray> bytes;
    std::vector<QCollatorSortKey> keys;
    for (const QString& name : names) {
        bytes.push_back(TextCompare::localizedStandardKeyBytes(name));
        keys.push_back(TextCompare::localizedStandardKey(name));
    }
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    int differing = 0;
    // Each pair is taken in both directions and each name also with itself, so a disagreement in
    // one direction alone is found.
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = 0; j < names.size(); ++j) {
            const int byBytes
                = sign(TextCompare::compareKeyBytes(bytes[std::size_t(i)], bytes[std::size_t(j)]));
            const int byCollator = sign(TextCompare::localizedStandard(names[i], names[j]));
            const int byKeys = sign(keys[std::size_t(i)].compare(keys[std::size_t(j)]));
            // The count goes up on a mismatch only, as && leaves the right side out otherwise. The
            // first ten are printed; the total still reaches the check after the loops.
            if ((byBytes != byCollator || byBytes != byKeys) && ++differing <= 10)
                ADD_FAILURE() << qPrintable(names[i]) << " vs " << qPrintable(names[j]) << ": " << byBytes
                              << " " << byCollator << " " << byKeys;
        }
    }
    EXPECT_EQ(differing, 0);
    // Canonical equivalents and names differing only in case collate alike.
    EXPECT_EQ(
        TextCompare::compareKeyBytes(TextCompare::localizedStandardKeyBytes(QStringLiteral("Caf\u00e9")),
            TextCompare::localizedStandardKeyBytes(QStringLiteral("cafe\u0301"))),
        0);
    EXPECT_LT(TextCompare::compareKeyBytes(TextCompare::localizedStandardKeyBytes(QStringLiteral("IMG_2")),
                  TextCompare::localizedStandardKeyBytes(QStringLiteral("IMG_10"))),
        0);
}

} // namespace
} // namespace vt
