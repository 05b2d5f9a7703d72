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
    EXPECT_EQ(texts.folded(lake), u"lake");
    EXPECT_EQ(texts.caseKept(lake), u"Lake");
    EXPECT_EQ(texts.text(lower, true), u"lake");
    EXPECT_EQ(texts.text(other, false), u"lakes");
    EXPECT_EQ(texts.text(other, true), u"Lake");
}

// Texts of any length and content, the empty one too, read back as given,
// however often the table of numbers has grown meanwhile.
TEST(FindTextsTest, ManyTextsReadBackAsGiven)
{
    FindTexts texts;
    std::vector<std::pair<QString, QString>> given;
    given.emplace_back(QString(), QString());
    given.emplace_back(QString(70000, u'x'), QString(70000, u'X'));
    // A lone surrogate too: texts are UTF-16 as given.
    given.emplace_back(QStringLiteral("caf\u00E9 \U0001F600") + QChar(0xD800),
        QStringLiteral("Caf\u00E9 \U0001F600") + QChar(0xD800));
    given.emplace_back(QString(1, QChar(0)), QString(1, QChar(0)));
    for (int i = 0; i < 20000; ++i)
        given.emplace_back(QStringLiteral("img_%1.jpg").arg(i), QStringLiteral("IMG_%1.JPG").arg(i));
    std::vector<FindTexts::Id> ids;
    for (const auto& [folded, kept] : given)
        ids.push_back(texts.intern(folded, kept));
    ASSERT_EQ(texts.size(), given.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_EQ(ids[i], FindTexts::Id(i));
        EXPECT_EQ(texts.folded(ids[i]), given[i].first) << i;
        EXPECT_EQ(texts.caseKept(ids[i]), given[i].second) << i;
        EXPECT_EQ(texts.intern(given[i].first, given[i].second), ids[i]) << i;
    }
    EXPECT_EQ(texts.size(), given.size());
}

} // namespace
} // namespace vt
