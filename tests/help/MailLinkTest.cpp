#include "help/MailLink.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

const QString kShortened = QStringLiteral("\n\nThe report was shortened to fit in an email.\n");

QString bodyOf(const QUrl& link)
{
    const QString text = link.toString(QUrl::FullyEncoded);
    return QUrl::fromPercentEncoding(text.mid(text.indexOf(QStringLiteral("&body=")) + 6).toLatin1());
}

QString lines(const QString& line, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += line.arg(i) + QLatin1Char('\n');
    return out;
}

TEST(MailLinkTest, ALongBodyIsShortenedToFitAndSaysSo)
{
    const QString head = QStringLiteral("Vantorelle crash report\nVantorelle: 1.0 (7)\n");
    const QString frames = lines(QStringLiteral("  %1  vantorelle  + 0x10"), 40);
    struct Case {
        const char* name;
        QString body;
        // Of the body as the link carries it.
        QString begins;
        QString contains;
    };
    const Case cases[] = {
        { "a note of 200 KB keeps the lines after it",
            head + QStringLiteral("Note: ") + QString(200 * 1024, QLatin1Char('n')) + QLatin1Char('\n')
                + frames,
            head + QStringLiteral("Note: ") + QString(MailLink::kMaxLineChars - 6, QLatin1Char('n'))
                + QStringLiteral("\u2026\n  0  vantorelle"),
            QStringLiteral("\n  39  vantorelle  + 0x10") + kShortened },
        { "many lines keep the first ones whole", lines(QStringLiteral("line %1 of a long report"), 20000),
            QStringLiteral("line 0 of a long report\nline 1 of"), kShortened },
        { "letters of two bytes", QString(100 * 1024, QChar(0xE9)),
            QString(MailLink::kMaxLineChars, QChar(0xE9)), QStringLiteral("\u2026") + kShortened },
        { "characters beyond the first plane are never split",
            // One letter first, so that the cut falls inside a pair.
            QLatin1Char('x') + QString::fromUcs4(U"\U0001F4F7").repeated(50 * 1024),
            QLatin1Char('x') + QString::fromUcs4(U"\U0001F4F7").repeated(MailLink::kMaxLineChars / 2 - 1)
                + QStringLiteral("\u2026"),
            QStringLiteral("\u2026") + kShortened },
        { "markers are never split by a long line's cut", QStringLiteral("\u2039path\u203A").repeated(20000),
            QStringLiteral("\u2039path\u203A\u2039path\u203A"), QStringLiteral("\u203A\u2026") + kShortened },
        { "markers are never split by the last line's cut",
            (QStringLiteral("\u2039path\u203A").repeated(165) + QLatin1Char('\n')).repeated(200),
            QStringLiteral("\u2039path\u203A\u2039path\u203A"), kShortened },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl link
            = MailLink::make(QStringLiteral("reports@example.org"), QStringLiteral("Subject"), c.body);
        ASSERT_TRUE(link.isValid());
        EXPECT_LE(link.toString(QUrl::FullyEncoded).size(), MailLink::kMaxChars);
        const QString body = bodyOf(link);
        EXPECT_TRUE(body.startsWith(c.begins)) << qPrintable(body.left(200));
        EXPECT_TRUE(body.endsWith(c.contains)) << qPrintable(body.right(200));
        EXPECT_FALSE(body.contains(QChar(0xFFFD)));
        EXPECT_EQ(body.count(QChar(0x2039)), body.count(QChar(0x203A)));
        EXPECT_EQ(body.count(QStringLiteral("shortened")), 1);
    }
}

TEST(MailLinkTest, ABodyThatFitsIsKeptWhole)
{
    const QString address = QStringLiteral("reports@example.org");
    const QString fixed = MailLink::make(address, QStringLiteral("S"), {}).toString(QUrl::FullyEncoded);
    // Plain letters are one character each once encoded: the largest body that fits, and one more.
    const QString most(MailLink::kMaxChars - fixed.size(), QLatin1Char('a'));
    EXPECT_EQ(bodyOf(MailLink::make(address, QStringLiteral("S"), most)), most);
    EXPECT_EQ(MailLink::make(address, QStringLiteral("S"), most).toString(QUrl::FullyEncoded).size(),
        MailLink::kMaxChars);
    EXPECT_TRUE(
        bodyOf(MailLink::make(address, QStringLiteral("S"), most + QLatin1Char('a'))).endsWith(kShortened));
}

} // namespace
} // namespace vt
