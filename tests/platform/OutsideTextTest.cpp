/*
 * Checks how text from outside is made fit to show: put on one line, with runs of breaks and
 * control characters turned into single spaces, and cut to a number of characters with an ellipsis
 * at the end.
 */
#include "platform/OutsideText.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(OutsideTextTest, ShowsOneLineCutToSize)
{
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* why;
        QString text;
        int characters;
        QString shown;
    };
    // The ellipsis counts towards the limit: 81 letters at 80 become 79 and the ellipsis.
    // Characters are counted as a reader sees them, so three emoji and two accented letters are 5,
    // and a limit of 4 leaves three emoji and the ellipsis. Counting alone would let "a" with
    // 60000 marks through as one character, so its length is bounded too: 641 units stay before
    // the ellipsis.
    const QList<Case> cases = {
        { "short text as it is", QStringLiteral("studio"), 80, QStringLiteral("studio") },
        { "exactly the length", QString(80, QLatin1Char('X')), 80, QString(80, QLatin1Char('X')) },
        { "one longer", QString(81, QLatin1Char('X')), 80, QString(79, QLatin1Char('X')) + ellipsis },
        { "very long", QString(60000, QLatin1Char('X')), 80, QString(79, QLatin1Char('X')) + ellipsis },
        { "line breaks and tabs", QStringLiteral(" a\n\nb\tc\r\n"), 80, QStringLiteral("a b c") },
        { "direction and invisible controls", QStringLiteral("a\u202Eb\u200Bc\u2028d"), 80,
            QStringLiteral("a b c d") },
        { "characters of several units kept whole",
            QStringLiteral("\U0001F600\U0001F600\U0001F600e\u0301e\u0301"), 4,
            QStringLiteral("\U0001F600\U0001F600\U0001F600") + ellipsis },
        { "a character of endless marks", QStringLiteral("a") + QString(60000, QChar(0x0301)), 80,
            QStringLiteral("a") + QString(640, QChar(0x0301)) + ellipsis },
        { "nothing", QString(), 80, QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutsideText::shown(c.text, c.characters), c.shown) << c.why;
}

} // namespace
} // namespace vt
