#include "find/WildcardPattern.h"

#include <QChar>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vt {
namespace {

using Scalars = std::vector<char32_t>;

// The definition, by the book: every place of the word is followed through
// the text at once, so it costs the word's length times the text's.
bool reference(const Scalars& pattern, const QString& text)
{
    const std::size_t n = pattern.size();
    std::vector<char> active(n + 1, 0), next(n + 1, 0);
    const auto close = [&](std::vector<char>& set) {
        for (std::size_t k = 0; k < n; ++k)
            if (set[k] && pattern[k] == U'*')
                set[k + 1] = 1;
    };
    active[0] = 1;
    close(active);
    if (active[n])
        return true;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t k = 0; k < n; ++k) {
            if (!active[k])
                continue;
            if (pattern[k] == U'?' || pattern[k] == U'*') {
                if (!QChar::isSpace(c))
                    next[pattern[k] == U'?' ? k + 1 : k] = 1;
            } else if (pattern[k] == c) {
                next[k + 1] = 1;
            }
        }
        next[0] = 1;
        close(next);
        if (next[n])
            return true;
        active.swap(next);
    }
    return false;
}

// Scalars as UTF-16; a lone surrogate stays one unit.
QString textOf(const Scalars& scalars)
{
    QString text;
    for (const char32_t c : scalars) {
        if (QChar::requiresSurrogates(c)) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(char16_t(c));
        }
    }
    return text;
}

Scalars scalarsOf(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return Scalars(ucs4.begin(), ucs4.end());
}

std::string shown(const Scalars& scalars)
{
    return textOf(scalars).toStdString();
}

bool found(const QString& pattern, const QString& text)
{
    return FindQuery::WildcardPattern(scalarsOf(pattern)).search(text);
}

TEST(WildcardPatternTest, StarsAndQuestionMarksStayWithinRunsOfNonSpace)
{
    const QString smile = QString::fromUtf8("😀");
    const QString lone = QString(QChar(char16_t(0xD83D)));
    const struct {
        QString pattern;
        QString text;
        bool expected;
    } cases[] = {
        { "ca*", "cat", true },
        { "ca*", "scat", true },
        { "ca*", "c at", false },
        { "c*t", "cobalt", true },
        { "c*t", "can t", false },
        { "c*t", "can\tt", false },
        { "c*t", QString::fromUtf8("can\u3000t"), false },
        { "c*t", QString::fromUtf8("can\u00a0t"), false },
        { "*", "", true },
        { "**", " ", true },
        { "", "", true },
        { "?", "", false },
        { "?", " ", false },
        { "?", "a", true },
        { "a?c", "abc", true },
        { "a?c", "a c", false },
        { "a?c", "xxabcxx", true },
        { "a?c", "ac", false },
        { "a*b*c", "aXbYc", true },
        { "a*b*c", "aXb c", false },
        { "a*b*c", "a b c", false },
        { "a*b*c", "acb ab abc", true },
        { "a*?b", "ab", false },
        { "a*?b", "axb", true },
        { "*a?", "a", false },
        { "ab*ab", "abab", true },
        { "ab*ab", "aba", false },
        { "aa*aa", "aaa", false },
        { "aa*aa", "aaaa", true },
        { "aab", "aaab", true },
        { "abab?", "abababx", true },
        { "abac", "ababac", true },
        { "abc*abd", "abcabcabd", true },
        { "abc*abd", "abcab abd", false },
        { "a?b", "a" + smile + "b", true },
        { "??", smile, false },
        { smile + "?", smile + "x", true },
        { "a?b", "a" + lone + "b", true },
        { "?a", lone + "a", true },
        // White space in the word matches the same white space in the text.
        { "a b", "xa by", true },
        { "a b", "a  b", false },
        { "a b", "a\tb", false },
        { "a*b c", "axb c", true },
        { "a*b c", "ax b c", false },
        { "a* *b", "ax yb", true },
        { "a* *b", "ax y zb", false },
        { "? ?", "a b", true },
        { "? ?", " b", false },
        { "x  y", "x  y", true },
        { " a", "a", false },
        { " a", "b a", true },
        { "a ", "a b", true },
        { "* x *", "a x b", true },
        { "* x *", "ax b", false },
        { "b c* d", "a b cc d", true },
        { "b c* d", "a b c c d", false },
        // Parts of more than 64 places.
        { QString(65, u'?'), QString(65, u'a'), true },
        { QString(65, u'?'), QString(64, u'a'), false },
        { QString(65, u'?'), QString(64, u'a') + " a", false },
        { "a" + QString(63, u'?') + "b" + QString(70, u'?') + "c",
            "xa" + QString(63, u'y') + "b" + QString(70, u'y') + "c", true },
        { "a" + QString(63, u'?') + "b" + QString(70, u'?') + "c",
            "a" + QString(63, u'y') + "b" + QString(69, u'y') + "c", false },
        { QString(100, u'a'), QString(99, u'a') + "b" + QString(100, u'a'), true },
        { QString(100, u'a'), QString(99, u'a') + "b" + QString(99, u'a'), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(found(c.pattern, c.text), c.expected)
            << c.pattern.toStdString() << " in " << c.text.toStdString();
        EXPECT_EQ(reference(scalarsOf(c.pattern), c.text), c.expected)
            << "reference: " << c.pattern.toStdString() << " in " << c.text.toStdString();
    }
}

// Random words and texts over a small alphabet, so that matches, near misses,
// white space and surrogates all come up, against the definition.
TEST(WildcardPatternTest, AgreesWithTheDefinitionOnRandomWordsAndTexts)
{
    std::mt19937 random(67);
    const Scalars wordChars { U'a', U'b', U'?', U'*', U' ', U'\t', U'😀' };
    const Scalars textChars { U'a', U'b', U' ', U'\t', U'😀', char32_t(0xD83D), U'?' };
    const auto pick = [&](const Scalars& from, int most) {
        Scalars scalars(std::uniform_int_distribution<int>(0, most)(random));
        for (char32_t& c : scalars)
            c = from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
        return scalars;
    };
    int matched = 0;
    for (int round = 0; round < 40000; ++round) {
        const Scalars word = pick(wordChars, 7);
        const Scalars text = pick(textChars, 12);
        const bool expected = reference(word, textOf(text));
        matched += expected;
        ASSERT_EQ(FindQuery::WildcardPattern(word).search(textOf(text)), expected)
            << shown(word) << " in " << shown(text);
    }
    // Both answers came up often.
    EXPECT_GT(matched, 4000);
    EXPECT_LT(matched, 36000);
}

// Long parts with "?" and long texts: the parts span several 64-place chunks.
TEST(WildcardPatternTest, AgreesWithTheDefinitionOnLongWords)
{
    std::mt19937 random(6767);
    const auto drawn = [&](int length, const std::vector<std::pair<char32_t, int>>& weights) {
        std::vector<int> odds;
        for (const auto& weight : weights)
            odds.push_back(weight.second);
        std::discrete_distribution<std::size_t> which(odds.begin(), odds.end());
        Scalars scalars(static_cast<std::size_t>(length));
        for (char32_t& c : scalars)
            c = weights[which(random)].first;
        return scalars;
    };
    int matched = 0;
    for (int round = 0; round < 1500; ++round) {
        const Scalars word = drawn(std::uniform_int_distribution<int>(60, 200)(random),
            { { U'a', 60 }, { U'?', 40 }, { U'b', 2 }, { U'*', 1 } });
        const Scalars text = drawn(
            std::uniform_int_distribution<int>(100, 400)(random), { { U'a', 97 }, { U'b', 2 }, { U' ', 1 } });
        const bool expected = reference(word, textOf(text));
        matched += expected;
        ASSERT_EQ(FindQuery::WildcardPattern(word).search(textOf(text)), expected)
            << shown(word) << " in " << shown(text);
    }
    EXPECT_GT(matched, 150);
    EXPECT_LT(matched, 1350);
}

// A long part with "?" costs a step per 64 places for each character of the
// text; its scan asks the stop as it goes.
TEST(WildcardPatternTest, ALongScanEndsOnceTheStopHasCome)
{
    const QString pattern = u'a' + QString(2000, u'?') + u'b';
    const QString text = QString(100000, u'a') + u'b';
    const FindQuery::WildcardPattern word(scalarsOf(pattern));
    ASSERT_TRUE(word.search(text));
    int asked = 0;
    EXPECT_FALSE(word.search(text, FindStop([&] { return ++asked > 0; })));
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace vt
