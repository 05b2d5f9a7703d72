#include "find/FindTexts.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace vt {
namespace {

TEST(FindTextsTest, EachPairOfFoldingsIsKeptOnceUnderOneNumber)
{
    FindTexts texts;
    const FindTexts::Id lake = texts.intern(u"lake", u"Lake");
    EXPECT_EQ(texts.intern(u"lake", u"Lake"), lake);
    // The same folded text with its case kept otherwise, or the other way
    // round, is another text: Match Case tells them apart.
    const FindTexts::Id lower = texts.intern(u"lake", u"lake");
    const FindTexts::Id other = texts.intern(u"lakes", u"Lake");
    EXPECT_NE(lower, lake);
    EXPECT_NE(other, lake);
    EXPECT_NE(other, lower);
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.folded(lake), QStringLiteral("lake"));
    EXPECT_EQ(texts.caseKept(lake), QStringLiteral("Lake"));
    EXPECT_EQ(texts.caseKept(lower), QStringLiteral("lake"));
    EXPECT_EQ(texts.folded(other), QStringLiteral("lakes"));
    EXPECT_EQ(texts.caseKept(other), QStringLiteral("Lake"));
}

// Texts of any length and content read back as given, in every way they are
// held (one byte a letter or two, a folding equal to the other, lowered ASCII,
// or held beside), however often the table of numbers has grown meanwhile.
TEST(FindTextsTest, ManyTextsReadBackAsGiven)
{
    std::vector<std::pair<QString, QString>> given {
        { QString(), QString() },
        { QString(70000, u'x'), QString(70000, u'X') },
        { QStringLiteral("cafe"), QStringLiteral("Caf\u00E9") },
        { QStringLiteral("caf\u00E9"), QStringLiteral("caf\u00E9") },
        { QStringLiteral("strasse"), QStringLiteral("STRA\u00DFE") },
        { QStringLiteral("x"), QStringLiteral("K") }, // ASCII, but not just lowered
        { QStringLiteral("cafe"), QStringLiteral("\uFF23\uFF21\uFF26\uFF25") },
        // A lone surrogate too: texts are UTF-16 as given.
        { QStringLiteral("caf\u00E9 \U0001F600") + QChar(0xD800),
            QStringLiteral("Caf\u00E9 \U0001F600") + QChar(0xD800) },
        { QString(1, QChar(0)), QString(1, QChar(0)) },
        { QStringLiteral("\u0100"), QStringLiteral("a") },
    };
    for (int i = 0; i < 20000; ++i)
        given.emplace_back(QStringLiteral("img_%1.jpg").arg(i), QStringLiteral("IMG_%1.JPG").arg(i));
    FindTexts texts;
    std::vector<FindTexts::Id> ids;
    for (const auto& [folded, kept] : given)
        ids.push_back(texts.intern(folded, kept));
    ASSERT_EQ(texts.size(), given.size());
    QString scratch;
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_EQ(ids[i], FindTexts::Id(i));
        EXPECT_EQ(texts.text(ids[i], false, scratch), given[i].first) << i;
        EXPECT_EQ(texts.text(ids[i], true, scratch), given[i].second) << i;
        EXPECT_EQ(texts.folded(ids[i]), given[i].first) << i;
        EXPECT_EQ(texts.caseKept(ids[i]), given[i].second) << i;
        EXPECT_EQ(texts.intern(given[i].first, given[i].second), ids[i]) << i;
    }
    EXPECT_EQ(texts.size(), given.size());
}

// A folding that is the other one, or it with its ASCII capitals lowered,
// costs nothing; one that is not costs its letters.
TEST(FindTextsTest, AFoldingThatFollowsFromTheOtherIsNotHeldAgain)
{
    const auto bytesOf = [](const QString& folded, const QString& kept) {
        FindTexts texts;
        for (int i = 0; i < 1000; ++i)
            texts.intern(folded.arg(i), kept.arg(i));
        texts.squeeze();
        return texts.bytes();
    };
    const std::size_t same = bytesOf(QStringLiteral("img_%1.jpg"), QStringLiteral("img_%1.jpg"));
    EXPECT_EQ(bytesOf(QStringLiteral("img_%1.jpg"), QStringLiteral("IMG_%1.JPG")), same);
    EXPECT_GT(bytesOf(QStringLiteral("imh_%1.jpg"), QStringLiteral("IMG_%1.JPG")), same + 1000 * 8);
    // Two bytes a letter only where a letter needs them.
    EXPECT_GT(bytesOf(QStringLiteral("\u0101mg_%1.jpg"), QStringLiteral("\u0101mg_%1.jpg")), same + 1000 * 8);
}

} // namespace
} // namespace vt
