// Long find queries. The query reader on texts of 32,767 characters (the find
// field's longest) and of 300 KB, for queries of each shape; and wildcard words
// of 32,767 characters searched for in 10,000 texts (an optional argument sets
// how many), beside a plain substring search of the same texts for the same
// word in the same run. Milliseconds. The texts are short ones as a catalog
// has, and ones of 40,000 letters without white space, where such a word has
// room; the last figures are the worst case of a part with "?", texts where
// every place begins a partial match.
#include "find/FindQuery.h"
#include "find/WildcardPattern.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace vt;

namespace {

constexpr qsizetype kLongest = 32767;

// Whole repeats, then spaces up to the length: a cut repeat would leave a
// quote open and the query read as plain words.
QString repeated(const QString& unit, qsizetype length)
{
    QString text = unit.repeated(length / unit.size());
    return text + QString(length - text.size(), u' ');
}

// Whole repeats, then the start of one: a word without white space.
QString word(const QString& unit)
{
    QString text = unit.repeated(kLongest / unit.size() + 1);
    text.truncate(kLongest);
    return text;
}

double parseMs(const QString& query)
{
    QElapsedTimer timer;
    timer.start();
    const FindQuery::Parsed parsed = FindQuery::parse(query, false);
    Q_UNUSED(parsed);
    return timer.nsecsElapsed() / 1e6;
}

// Catalog-like texts of a few words.
QStringList shortTexts(int count, std::mt19937& random)
{
    static const char* words[] = { "camping", "lake", "tent", "river", "sunset", "beach", "forest", "abbey",
        "mountain", "harbour", "snow", "IMG_2041.jpg", "/Photos/2019/07", "Day 3 of the trip" };
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QStringList parts;
        for (int k = 0; k < 8; ++k)
            parts << QString::fromUtf8(words[random() % std::size(words)]);
        texts << parts.join(u' ');
    }
    return texts;
}

// Texts of `length` random letters, a few of them shared by all.
QStringList longTexts(int count, qsizetype length, std::mt19937& random)
{
    QStringList distinct;
    for (int k = 0; k < 16; ++k) {
        QString text(length, u'a');
        for (QChar& c : text)
            c = QChar(char16_t(u'a' + random() % 26));
        distinct << text;
    }
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << distinct[i % distinct.size()];
    return texts;
}

void searchBoth(const char* what, const QString& pattern, const QStringList& texts)
{
    const QList<uint> ucs4 = pattern.toUcs4();
    const FindQuery::WildcardPattern wildcard(std::vector<char32_t>(ucs4.begin(), ucs4.end()));
    QElapsedTimer timer;
    timer.start();
    qsizetype found = 0;
    for (const QString& text : texts)
        found += wildcard.search(text);
    const double wildcardMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    qsizetype plain = 0;
    for (const QString& text : texts)
        plain += text.contains(pattern);
    const double plainMs = timer.nsecsElapsed() / 1e6;
    // A needle as short as the word's parts: the search reads every character.
    timer.restart();
    qsizetype shortFound = 0;
    for (const QString& text : texts)
        shortFound += text.contains(QStringLiteral("a?b"));
    const double shortMs = timer.nsecsElapsed() / 1e6;
    std::printf("search %-17s in %5lld texts: %8.1f ms (%lld found); substring search of the word: %6.1f ms, "
                "of \"a?b\": %6.1f ms (%lld, %lld found)\n",
        what, static_cast<long long>(texts.size()), wildcardMs, static_cast<long long>(found), plainMs,
        shortMs, static_cast<long long>(plain), static_cast<long long>(shortFound));
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    const struct {
        const char* name;
        QString unit;
    } shapes[] = {
        { "one wildcard word", QStringLiteral("a*b?") },
        { "wildcard words", QStringLiteral("ab*c d?e ") },
        { "words and OR", QStringLiteral("cat OR dog ") },
        { "field terms", QStringLiteral("title:ca* ") },
        { "brackets", QStringLiteral("(a ") },
        { "minus signs", QStringLiteral("-a ") },
        { "commas", QStringLiteral("keyword:a,b,") },
        { "accented words", QStringLiteral("café* ") },
        { "numbers", QStringLiteral("12.5 ") },
        { "phrases", QStringLiteral("\"red barn\" ") },
        { "positions", QStringLiteral("48.85 N 2.35 E ") },
        { "dates", QStringLiteral("date:2019-07 ") },
    };
    for (const qsizetype length : { kLongest, qsizetype(300 * 1024) })
        for (const auto& shape : shapes)
            std::printf("parse %-17s %7lld characters: %9.1f ms\n", shape.name,
                static_cast<long long>(length), parseMs(repeated(shape.unit, length)));

    std::mt19937 random(67);
    const QStringList catalog = shortTexts(count, random);
    const QStringList letters = longTexts(count, 40000, random);
    const struct {
        const char* name;
        QString pattern;
    } words[] = {
        { "stars", word(QStringLiteral("ab*")) },
        { "stars and ?", word(QStringLiteral("ab?c*")) },
        { "? between letters", word(QStringLiteral("a?")) },
        { "letters", word(QStringLiteral("abcd")) },
        { "? alone", QString(kLongest, u'?') },
    };
    for (const QStringList* texts : { &catalog, &letters })
        for (const auto& w : words)
            searchBoth(w.name, w.pattern, *texts);
    const QStringList worst(std::max(1, count / 100), QString(40000, u'a'));
    searchBoth("? between letters", word(QStringLiteral("a?")) + u'b', worst);
    return 0;
}
