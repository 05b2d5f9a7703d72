// Long find queries: the query reader on texts of 32,767 characters (the find
// field's longest) and of 300 KB, in milliseconds, for queries of each shape.
#include "find/FindQuery.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

using namespace vt;

namespace {

// Whole repeats, then spaces up to the length: a cut repeat would leave a
// quote open and the query read as plain words.
QString repeated(const QString& unit, qsizetype length)
{
    QString text = unit.repeated(length / unit.size());
    return text + QString(length - text.size(), u' ');
}

double parseMs(const QString& query)
{
    QElapsedTimer timer;
    timer.start();
    const FindQuery::Parsed parsed = FindQuery::parse(query, false);
    Q_UNUSED(parsed);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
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
        { "open quote", QStringLiteral("\"a b ") },
    };
    for (const qsizetype length : { qsizetype(32767), qsizetype(300 * 1024) })
        for (const auto& shape : shapes)
            std::printf("parse %-16s %7lld characters: %9.1f ms\n", shape.name,
                static_cast<long long>(length), parseMs(repeated(shape.unit, length)));
    return 0;
}
