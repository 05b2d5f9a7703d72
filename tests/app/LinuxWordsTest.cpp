#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// One string literal of a source file; adjacent literals are one text.
struct Literal {
    int line = 0;
    QString text;
    bool operator==(const Literal&) const = default;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The text of an escape sequence starting at source[i] (the backslash); moves
// i past it. \u and \U are decoded so that an escaped symbol is found too.
QString unescape(const QString& source, qsizetype& i)
{
    const qsizetype n = source.size();
    if (i + 1 >= n) {
        ++i;
        return {};
    }
    const QChar kind = source[i + 1];
    if (kind == QLatin1Char('u') || kind == QLatin1Char('U')) {
        const int digits = kind == QLatin1Char('u') ? 4 : 8;
        bool ok = false;
        const uint code = source.mid(i + 2, digits).toUInt(&ok, 16);
        i += 2 + digits;
        if (!ok)
            return {};
        const char32_t point = code;
        return QString::fromUcs4(&point, 1);
    }
    i += 2;
    switch (kind.unicode()) {
    case 'n':
        return QStringLiteral("\n");
    case 't':
        return QStringLiteral("\t");
    default:
        return QString(kind);
    }
}

// Every string literal of C++ source text, with the line it starts on.
// Comments, character literals, identifiers and #include names are no texts.
QList<Literal> stringLiterals(const QString& source)
{
    const QStringView view(source);
    QList<Literal> found;
    bool joinable = false; // the last token was a literal
    int line = 1;
    const qsizetype n = source.size();
    qsizetype i = 0;
    const auto addText = [&](int start, const QString& text) {
        if (joinable)
            found.last().text += text;
        else
            found.append({ start, text });
        joinable = true;
    };
    while (i < n) {
        const QChar c = source[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (view.mid(i, 2) == u"//") {
            while (i < n && source[i] != QLatin1Char('\n'))
                ++i;
        } else if (view.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(view.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
        } else if (view.mid(i, 8) == u"#include") {
            while (i < n && source[i] != QLatin1Char('\n'))
                ++i;
            joinable = false;
        } else if (c == QLatin1Char('\'')) {
            for (++i; i < n && source[i] != QLatin1Char('\''); ++i)
                if (source[i] == QLatin1Char('\\'))
                    ++i;
            ++i;
            joinable = false;
        } else if (isWordChar(c)) {
            const bool number = c.isDigit();
            const qsizetype start = i;
            // Digit separators (1'000) belong to the number.
            while (i < n
                && (isWordChar(source[i])
                    || (number && source[i] == QLatin1Char('\'') && i + 1 < n && isWordChar(source[i + 1]))))
                ++i;
            const QString word = source.mid(start, i - start);
            const bool quote = i < n && source[i] == QLatin1Char('"');
            static const QStringList raw { "R", "u8R", "LR", "uR", "UR" };
            static const QStringList prefixes { "u8", "L", "u", "U" };
            if (quote && raw.contains(word)) {
                const qsizetype open = source.indexOf(QLatin1Char('('), i);
                if (open < 0)
                    break;
                const QString close = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const qsizetype end = source.indexOf(close, open);
                const qsizetype stop = end < 0 ? n : end;
                const QString text = source.mid(open + 1, stop - open - 1);
                addText(line, text);
                line += int(text.count(QLatin1Char('\n')));
                i = end < 0 ? n : end + close.size();
            } else if (!(quote && prefixes.contains(word))) {
                joinable = false;
            }
        } else if (c == QLatin1Char('"')) {
            QString text;
            for (++i; i < n && source[i] != QLatin1Char('"') && source[i] != QLatin1Char('\n');) {
                if (source[i] == QLatin1Char('\\'))
                    text += unescape(source, i);
                else
                    text += source[i++];
            }
            ++i;
            addText(line, text);
        } else {
            ++i;
            joinable = false;
        }
    }
    return found;
}

// The macOS word a user text names, or nothing.
QString macOnlyWord(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\bMacs?\\b|\\bFinder\\b|Time Machine|System Settings|System Preferences|"
                       "Full Disk Access|Quick Look|\\bOption\\b|\u2318|\u2325|\u2303"));
    return pattern.match(text).captured();
}

TEST(LinuxWordsTest, TheScannerSeesOnlyStringLiterals)
{
    const QString source = QString::fromUtf8(R"src(// Reveal in Finder
int macAddress = 0; /* Time Machine
 Option */ auto a = QStringLiteral("Open on another Mac");
auto b = "Time "  // split
         "Machine";
auto c = R"x(System "Settings" )x";
auto d = u8"Press \u2318Q", e = 1'000;
char f = '"'; auto g = QTextBoundaryFinder(); auto h = "quoted \"Alt\"";
#include "Finder.h"
)src");
    const QList<Literal> expected {
        { 3, QStringLiteral("Open on another Mac") },
        { 4, QStringLiteral("Time Machine") },
        { 6, QStringLiteral("System \"Settings\" ") },
        { 7, QStringLiteral("Press \u2318Q") },
        { 8, QStringLiteral("quoted \"Alt\"") },
    };
    const QList<Literal> found = stringLiterals(source);
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].line, expected[k].line) << k;
        EXPECT_EQ(found[k].text, expected[k].text) << k;
    }
}

TEST(LinuxWordsTest, MacOnlyWordsAreFoundAsWords)
{
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        { "is open on another Mac: studio.", "Mac" },
        { "If both Macs make changes", "Macs" },
        { "this Mac\u2019s disk", "Mac" },
        { "Reveal in Finder", "Finder" },
        { "(for example, in Time Machine)", "Time Machine" },
        { "Open System Settings\u2026", "System Settings" },
        { "Option-click a label square", "Option" },
        { "Embed Annotations (\u2303\u2318B)", "\u2303" },
        { "their first page or Quick Look picture", "Quick Look" },
        { "revealSelectedInFileManager:", "" },
        { "captureThisMac", "" },
        { "Show in File Manager", "" },
        { "Options for this computer (Ctrl+Z)", "" },
        { "Machine learning settings", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(macOnlyWord(QString::fromUtf8(c.text)), QString::fromUtf8(c.word)) << c.text;
}

// User texts name what a Linux desktop has: no Mac, Finder, Time Machine,
// System Settings or Mac key symbols.
TEST(LinuxWordsTest, NoUserTextNamesMacOnlyThings)
{
    const QString root = QStringLiteral(VT_SOURCE_DIR);
    QStringList files;
    QDirIterator it(root + QStringLiteral("/src"), { QStringLiteral("*.cpp"), QStringLiteral("*.h") },
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    ASSERT_FALSE(files.isEmpty());

    QStringList faults;
    bool sawMenu = false;
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString relative = path.mid(root.size() + 1);
        for (const Literal& literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
            if (relative == QLatin1String("src/app/ui/MainMenu.cpp")
                && literal.text == QLatin1String("Show in File Manager"))
                sawMenu = true;
            const QString word = macOnlyWord(literal.text);
            if (!word.isEmpty())
                faults << QStringLiteral("%1:%2: \u201C%3\u201D in \u201C%4\u201D")
                              .arg(relative)
                              .arg(literal.line)
                              .arg(word, literal.text);
        }
    }
    // The user guide is a user text too.
    QFile guide(root + QStringLiteral("/resources/USER-GUIDE.md"));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(guide.readAll()).split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (const QString word = macOnlyWord(lines[k]); !word.isEmpty())
            faults << QStringLiteral("resources/USER-GUIDE.md:%1: \u201C%2\u201D").arg(k + 1).arg(word);
    EXPECT_TRUE(sawMenu) << "the scan missed the main menu's texts";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
