#include "support/SourceLiterals.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRawFont>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using vt::test::charCodes;
using vt::test::stringLiterals;

// The package of fonts the install script brings to every machine; a desktop
// may have others, but these are the ones the application can count on.
const char* const kFontPackage = "fonts-dejavu-core";

struct Drawn {
    QString where;
    char32_t code = 0;
};

// Characters that take no glyph of their own: controls, format marks, and
// line and paragraph separators (texts are split at them).
bool takesAGlyph(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return code >= 0x80;
    }
}

void addText(QList<Drawn>& drawn, const QString& where, const QString& text)
{
    for (const char32_t code : text.toUcs4())
        if (takesAGlyph(code))
            drawn.append({ where, code });
}

// Every character beyond ASCII that the application's texts hold: its string
// literals, the characters its code names by number, and the user guide and
// licence texts it shows.
QList<Drawn> drawnCharacters(const QString& root)
{
    QList<Drawn> drawn;
    for (const QString& path : vt::test::sourceFiles(root + QStringLiteral("/src"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        const QString relative = path.mid(root.size() + 1);
        for (const vt::test::Literal& literal : stringLiterals(source))
            addText(drawn, QStringLiteral("%1:%2").arg(relative).arg(literal.line), literal.text);
        for (const vt::test::CharCode& code : charCodes(source))
            if (takesAGlyph(code.code))
                drawn.append({ QStringLiteral("%1:%2").arg(relative).arg(code.line), code.code });
    }
    QDirIterator it(root + QStringLiteral("/resources"), { QStringLiteral("*.md"), QStringLiteral("*.txt") },
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            addText(drawn, path.mid(root.size() + 1), QString::fromUtf8(file.readAll()));
    }
    return drawn;
}

QStringList packageFonts()
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), { QStringLiteral("-L"), QString::fromLatin1(kFontPackage) });
    if (!query.waitForFinished(60000))
        return {};
    QStringList fonts;
    for (const QString& line : QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.endsWith(QLatin1String(".ttf")))
            fonts << line;
    return fonts;
}

} // namespace

TEST(SymbolFontsTest, TheScanFindsCharactersInTextsAndByNumber)
{
    const QString source = QString::fromUtf8(R"src(// ⌖ a pin in a comment
auto a = QStringLiteral("\u23f8 Paused"); /* QChar(0x2316) */
auto b = QString(5, QChar(0x2606)) + "QChar(0x2601)" + QChar('"');
auto c = QChar(0x2605); int d = 1'000; auto e = QChar( 0x25A3 );
)src");
    QStringList texts;
    for (const vt::test::Literal& literal : stringLiterals(source))
        texts << literal.text;
    EXPECT_EQ(texts, QStringList({ QStringLiteral("\u23f8 Paused"), QStringLiteral("QChar(0x2601)") }));
    QList<char32_t> codes;
    QList<int> lines;
    for (const vt::test::CharCode& code : charCodes(source)) {
        codes << code.code;
        lines << code.line;
    }
    EXPECT_EQ(codes, QList<char32_t>({ 0x2606, 0x2605, 0x25A3 }));
    EXPECT_EQ(lines, QList<int>({ 3, 4, 4 }));
    EXPECT_FALSE(takesAGlyph(0x2028));
    EXPECT_FALSE(takesAGlyph(U'A'));
    EXPECT_TRUE(takesAGlyph(0x2026));
}

// A symbol no installed font has is drawn as an empty box: every character
// the application draws from a font is in one that the install script
// installs. Symbols that no such font has are drawn as shapes of their own.
TEST(SymbolFontsTest, EveryCharacterDrawnIsInAnInstalledFont)
{
    const QString root = QStringLiteral(VT_SOURCE_DIR);
    QFile script(root + QStringLiteral("/scripts/install-deps.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_TRUE(script.readAll().contains(kFontPackage)) << "the install script no longer installs the fonts";

    QList<QRawFont> fonts;
    for (const QString& path : packageFonts()) {
        QRawFont font(path, 12);
        if (font.isValid())
            fonts << font;
    }
    ASSERT_FALSE(fonts.isEmpty()) << "no font of " << kFontPackage << " is installed";

    const QList<Drawn> drawn = drawnCharacters(root);
    // The scan sees texts, numbered characters and the guide.
    const auto saw = [&](char32_t code) {
        return std::any_of(drawn.cbegin(), drawn.cend(), [&](const Drawn& d) { return d.code == code; });
    };
    EXPECT_TRUE(saw(0x2026)) << "no ellipsis in any text";
    EXPECT_TRUE(saw(0x2606)) << "the tile's empty rating stars were not seen";
    QStringList faults;
    for (const Drawn& d : drawn) {
        const bool found = std::any_of(fonts.cbegin(), fonts.cend(),
            [&](const QRawFont& font) { return font.supportsCharacter(d.code); });
        if (!found)
            faults << QStringLiteral("%1: U+%2 %3")
                          .arg(d.where)
                          .arg(
                              QString::number(uint(d.code), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                          .arg(QString::fromUcs4(&d.code, 1));
    }
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
