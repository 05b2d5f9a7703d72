/*
 * Runs tables of typed text through the name check and the control-character cleaner and compares
 * the results. In the name check the first rule that fails decides the refusal, so several rows
 * break two rules at once to pin which one wins. A passing name comes back trimmed and without
 * controls, and its length is measured on that result. The cleaner applies no such rules: it
 * replaces or drops control characters and leaves spaces and direction characters alone.
 */
#include "library/InputSafety.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using InputSafety::NameCheck;
using Refusal = NameCheck::Refusal;

// Spells out characters that are invisible or hard to tell apart in source. The explicit length of
// 1 keeps a zero code point, and a code above 0xFFFF becomes a surrogate pair, so 0x1F600 adds two
// QChars to the text.
QString scalars(std::initializer_list<char32_t> codes)
{
    QString text;
    for (char32_t code : codes)
        text.append(QString::fromUcs4(&code, 1));
    return text;
}

TEST(InputSafetyTest, CheckNameRulesInOrder)
{
    const QString rlo = scalars({ 0x202E });
    struct Case {
        QString typed;
        NameCheck expected;
    };
    // Controls must go before the ends are trimmed: in the row with U+0001, a space and "name",
    // trimming first would stop at the control and leave the space behind it. The slash rule comes
    // before the leading dot, so "./x" is refused for its slash. A dot counts as leading once the
    // text is trimmed, as " .hidden" shows.
    const Case cases[] = {
        { QStringLiteral("  holiday.jpg  "), NameCheck::valid(QStringLiteral("holiday.jpg")) },
        { QStringLiteral("a b.jpg"), NameCheck::valid(QStringLiteral("a b.jpg")) },
        { QStringLiteral("pic\u0007ture\u0000.jpg").append(QChar(0)),
            NameCheck::valid(QStringLiteral("picture.jpg")) },
        { QStringLiteral("\u0001 name\u0085"), NameCheck::valid(QStringLiteral("name")) },
        // Direction characters are refused before anything else.
        { QStringLiteral("abc") + rlo + QStringLiteral("gpj.exe"),
            NameCheck::invalid(Refusal::directionCharacters) },
        { rlo, NameCheck::invalid(Refusal::directionCharacters) },
        { QStringLiteral("a/b") + rlo, NameCheck::invalid(Refusal::directionCharacters) },
        { QStringLiteral(".x") + rlo, NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x202A }), NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x202B }), NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x202C }), NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x202D }), NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x2066 }), NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x2067 }), NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x2068 }), NameCheck::invalid(Refusal::directionCharacters) },
        { scalars({ 'a', 0x2069 }), NameCheck::invalid(Refusal::directionCharacters) },
        // Marks are not direction-changing characters.
        { scalars({ 'a', 0x200E, 'b', 0x200F, 0x061C }),
            NameCheck::valid(scalars({ 'a', 0x200E, 'b', 0x200F, 0x061C })) },
        { QString(), NameCheck::invalid(Refusal::emptyName) },
        { QStringLiteral("   "), NameCheck::invalid(Refusal::emptyName) },
        { QStringLiteral("\t\n\r \n"), NameCheck::invalid(Refusal::emptyName) },
        { QStringLiteral("\u0000\u001b"), NameCheck::invalid(Refusal::emptyName) },
        { QStringLiteral("a/b"), NameCheck::invalid(Refusal::slash) },
        { QStringLiteral("/"), NameCheck::invalid(Refusal::slash) },
        // Linux file names may hold a colon.
        { QStringLiteral("a:b"), NameCheck::valid(QStringLiteral("a:b")) },
        { QStringLiteral("10:30 Lake.jpg"), NameCheck::valid(QStringLiteral("10:30 Lake.jpg")) },
        { QStringLiteral(".hidden"), NameCheck::invalid(Refusal::leadingDot) },
        { QStringLiteral(" .hidden"), NameCheck::invalid(Refusal::leadingDot) },
        { QStringLiteral("./x"), NameCheck::invalid(Refusal::slash) },
        { QStringLiteral("name."), NameCheck::valid(QStringLiteral("name.")) },
    };
    // All three fields are compared for accepted and refused names alike. A refused result must
    // therefore hold the same name as NameCheck::invalid gives, and an accepted one the same
    // refusal as NameCheck::valid gives.
    for (const Case& c : cases) {
        const NameCheck result = InputSafety::checkName(c.typed);
        EXPECT_EQ(result.kind, c.expected.kind) << c.typed.toStdString();
        EXPECT_EQ(result.name, c.expected.name) << c.typed.toStdString();
        EXPECT_EQ(result.refusal, c.expected.refusal) << c.typed.toStdString();
    }
}

// The limit is 255 bytes of UTF-8, taken after trimming: the row with two spaces on each side is
// 259 bytes as typed and still passes. A count of characters would let through 86 euro signs,
// which need 258 bytes.
TEST(InputSafetyTest, LengthIsCountedInUtf8Bytes)
{
    const QString threeByte = QString(QChar(0x20AC)); // the euro sign
    // One such character is two QChars but four bytes, so 64 of them are 128 QChars and 256 bytes,
    // one byte too many.
    const QString fourByte = scalars({ 0x1F600 });
    struct Case {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        { QString(255, QLatin1Char('a')), true }, { QString(256, QLatin1Char('a')), false },
        { QStringLiteral("  ") + QString(255, QLatin1Char('a')) + QStringLiteral("  "), true },
        { threeByte.repeated(85), true }, // 255 bytes
        { threeByte.repeated(86), false }, // 258 bytes in 86 characters
        { threeByte.repeated(84) + QStringLiteral("ab"), true }, // 254 bytes
        { fourByte.repeated(63) + QStringLiteral("abc"), true }, // 255 bytes
        { fourByte.repeated(64), false }, // 256 bytes
    };
    for (const Case& c : cases) {
        const NameCheck result = InputSafety::checkName(c.name);
        EXPECT_EQ(result.isValid(), c.accepted) << c.name.toUtf8().size() << " bytes";
        // A long name turned down for another reason must fail the test too, so the refusal is
        // compared as well.
        if (!c.accepted) {
            EXPECT_EQ(result.refusal, Refusal::tooLong);
        }
    }
}

// A tab turns into a space in both modes. The flag decides whether a line break stays as \n or
// becomes a space, and other control characters are dropped without a replacement. Nothing is
// trimmed.
TEST(InputSafetyTest, CleanText)
{
    struct Case {
        QString in;
        bool keepLineBreaks;
        QString out;
    };
    // A \r followed by \n is one break, and a \r alone is one too. So "a\r\r\nb" holds two breaks,
    // the lone \r and then the pair, and "a\n\r\nb" becomes "a", two spaces and "b" when breaks
    // are not kept.
    const Case cases[] = {
        { QStringLiteral("a\tb"), false, QStringLiteral("a b") },
        { QStringLiteral("a\tb"), true, QStringLiteral("a b") },
        { QStringLiteral("one\r\ntwo"), true, QStringLiteral("one\ntwo") },
        { QStringLiteral("one\r\ntwo"), false, QStringLiteral("one two") },
        { QStringLiteral("one\rtwo"), true, QStringLiteral("one\ntwo") },
        { QStringLiteral("one\rtwo"), false, QStringLiteral("one two") },
        { QStringLiteral("one\ntwo"), false, QStringLiteral("one two") },
        { QStringLiteral("end\r"), true, QStringLiteral("end\n") },
        { QStringLiteral("end\r"), false, QStringLiteral("end ") },
        { QStringLiteral("a\r\r\nb"), true, QStringLiteral("a\n\nb") },
        { QStringLiteral("a\n\r\nb"), false, QStringLiteral("a  b") },
        { QStringLiteral("  a\n\n  "), true, QStringLiteral("  a\n\n  ") },
        { scalars({ 'a', 0x0000, 'b', 0x001B, 'c', 0x0085, 'd', 0x007F, 0x009F }), true,
            QStringLiteral("abcd") },
        { scalars({ 'a', 0x200B, 'b', 0x202E, 'c', 0x0001 }), false,
            scalars({ 'a', 0x200B, 'b', 0x202E, 'c' }) },
        { QString(), true, QString() },
        { scalars({ 0x1F600, 0x0007, 0x1F600 }), false, scalars({ 0x1F600, 0x1F600 }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputSafety::cleanText(c.in, c.keepLineBreaks), c.out) << c.in.toStdString();
}

TEST(InputSafetyTest, CleanTextReturnsTextWithoutControlsAsIs)
{
    // U+202E is a format character, not a control, so it does not count as something to remove
    // here, though a name holding it is refused.
    const QString text = QString::fromUtf8("  spaced \u202e text  ");
    const QString cleaned = InputSafety::cleanText(text, false);
    EXPECT_EQ(cleaned, text);
    // constData() does not detach, so equal addresses mean that both strings share one buffer.
    EXPECT_EQ(cleaned.constData(), text.constData()) << "no copy is built";
}

} // namespace
} // namespace vt
