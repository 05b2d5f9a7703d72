/*
 * Searches the string literals of the source tree and each line of the user guide for words that
 * belong to macOS. The first two tests prove the tools on small samples: the scanner that pulls
 * literals out of C++ text, and the pattern that picks the words. The last test joins them,
 * gathers its findings in one list and fails once at the end, so a single run reports the whole
 * list.
 */
#include "support/SourceLiterals.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using vt::test::Literal;
using vt::test::stringLiterals;

// The macOS word a user text names, or nothing.
QString macOnlyWord(const QString& text)
{
    // The word boundaries keep Option from matching "Options" and Mac from matching
    // "captureThisMac". Without a match, captured() gives an empty string, which callers read as
    // no finding; a text with several such words yields the first.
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
    // Stops here on a difference, because the loop uses the same index in both lists.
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
    const QStringList files = vt::test::sourceFiles(root + QStringLiteral("/src"));
    // With no files the scan below would find no faults and pass.
    ASSERT_FALSE(files.isEmpty());

    QStringList faults;
    bool sawMenu = false;
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // The extra 1 drops the slash after the root, leaving a path such as
        // src/app/ui/MainMenu.cpp.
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
    // The guide is prose, so whole lines are searched, without the literal scanner.
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (const QString word = macOnlyWord(lines[k]); !word.isEmpty())
            faults << QStringLiteral("resources/USER-GUIDE.md:%1: \u201C%2\u201D").arg(k + 1).arg(word);
    EXPECT_TRUE(sawMenu) << "the scan missed the main menu's texts";
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
