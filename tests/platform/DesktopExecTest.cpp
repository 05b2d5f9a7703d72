#include "platform/DesktopExec.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Lines as they stand once the entry's string escapes are undone.
TEST(DesktopExecTest, RefusesLinesThatBreakTheRulesOrWouldPutAFileInsideAnotherArgument)
{
    struct Case {
        const char* why;
        QString exec;
    };
    QList<Case> cases = {
        { "nothing to run", "" },
        { "only spaces", "   " },
        { "an empty program", "\"\" %f" },
        { "the file as the program", "%f" },
        { "a code in the program", "viewer%c --x" },
        { "a code between quotes", "viewer \"%f\"" },
        { "a code inside a quoted argument", "viewer \"--open %f\"" },
        { "a code inside a word", "viewer --open=%f" },
        { "the name inside a word", "viewer --title=%c %f" },
        { "a list inside a word", "viewer x%F" },
        { "two file codes", "viewer %f %F" },
        { "the same code twice", "viewer %u %u" },
        { "an unknown code", "viewer %z %f" },
        { "a lone percent sign", "viewer 100%" },
        { "an unended quote", "viewer \"abc %f" },
        // -c of programs that are not a POSIX shell, or not recognised as its script.
        { "another language", "python3 -c \"print(%f)\"" },
        { "a shell quoting otherwise", "zsh -c \"viewer %f\"" },
        { "a shell behind env", "env sh -c \"viewer %f\"" },
        { "an option with its own argument", "bash -o pipefail -c \"viewer %f\"" },
        { "a shell without -c", "sh \"viewer %f\"" },
        { "a quoted argument after the script", "sh -c \"viewer\" \"x %f\"" },
        { "a list in the script", "sh -c \"viewer %F\"" },
        // Places in a script where a single-quoted word is not one plain word.
        { "in the script's single quotes", "sh -c \"viewer '%f'\"" },
        { "in the script's double quotes", "sh -c \"viewer \\\"%f\\\"\"" },
        { "after a backslash", "sh -c \"viewer \\\\%f\"" },
        { "after a dollar sign", "sh -c \"viewer \\$%f\"" },
        { "in a command substitution", "sh -c \"viewer \\$(echo %f)\"" },
        { "in backticks", "sh -c \"viewer \\`echo %f\\`\"" },
        { "in a parameter expansion", "sh -c \"viewer \\${x:-%f}\"" },
        { "in a here-document", "sh -c \"cat <<E\nx %f\nE\"" },
        { "in a comment", "sh -c \"viewer # %f\"" },
        { "in arithmetic", "sh -c \"((%f))\"" },
        { "after a substitution inside double quotes", "sh -c \"x \\\"\\$(echo \\\")\\\")\\\" %f\"" },
        // Quoting that some of those shells have and others read otherwise.
        { "after an ANSI-C string, as reported", R"(bash -c "argvlog ANSIC \$'\\'' ' %f '")" },
        { "after an ANSI-C string", R"(mksh -c "viewer \$'x' %f")" },
        { "after a translated string", R"(bash -c "viewer \$\"x\" %f")" },
        { "in old arithmetic", R"(bash -c "viewer \$[1+%f]")" },
        { "after old arithmetic", R"(bash -c "viewer \$[1] %f")" },
        { "after a continued line", "sh -c \"viewer $\\\\\n'\\\\'' ' %f '\"" },
        { "after a continued line in double quotes", "sh -c \"viewer \\\"a\\\\\nb\\\" %f\"" },
    };
    for (QChar c : QStringLiteral("'\\><~|&;$*?#()`\t\n"))
        cases.append({ "a reserved character outside quotes",
            QStringLiteral("viewer a") + c + QStringLiteral("b %f") });
    for (const Case& c : cases)
        EXPECT_FALSE(DesktopExec::parse(c.exec)) << c.why << ": " << c.exec.toStdString();
}

TEST(DesktopExecTest, FillsInTheCodes)
{
    const DesktopExec::Fields fields { QStringLiteral("ic"), QStringLiteral("N"),
        QStringLiteral("/apps/v.desktop") };
    const QString a = QStringLiteral("/p/a b.jpg");
    const QString b = QStringLiteral("/p/it's.jpg");
    struct Case {
        QString exec;
        QList<QStringList> launches;
    };
    const QList<Case> cases = {
        // Without a file code the files go at the end, in one launch.
        { "viewer", { { "viewer", a, b } } },
        { "viewer %f", { { "viewer", a }, { "viewer", b } } },
        { "viewer %U", { { "viewer", a, b } } },
        // Deprecated codes are passed over wherever they stand.
        { "viewer %d %D %n %N %v %m %f", { { "viewer", a }, { "viewer", b } } },
        { "viewer x%dy \"a %v b\" %F", { { "viewer", "xy", "a  b", a, b } } },
        { "viewer %i %c %k", { { "viewer", "--icon", "ic", "N", "/apps/v.desktop", a, b } } },
        { "viewer \"\" %%f 100%% %F", { { "viewer", "", "%f", "100%", a, b } } },
        { "\"/opt/my app/bin\" %f", { { "/opt/my app/bin", a }, { "/opt/my app/bin", b } } },
        { "viewer a\"b c\"d %F", { { "viewer", "ab cd", a, b } } },
        // Inside quotes only " ` $ and \ are escaped; any other backslash stays.
        { "viewer \"\\\"\\`\\$\\\\\" \"a\\b\" %F", { { "viewer", "\"`$\\", "a\\b", a, b } } },
        // A shell's script takes the files quoted for it.
        { "sh -c \"viewer %f\"",
            { { "sh", "-c", "viewer '/p/a b.jpg'" }, { "sh", "-c", "viewer '/p/it'\\''s.jpg'" } } },
        { "/bin/bash -lc \"exec viewer --name %c %i %k -- %u\" x",
            { { "/bin/bash", "-lc", "exec viewer --name 'N' --icon 'ic' '/apps/v.desktop' -- '/p/a b.jpg'",
                  "x" },
                { "/bin/bash", "-lc",
                    "exec viewer --name 'N' --icon 'ic' '/apps/v.desktop' -- '/p/it'\\''s.jpg'", "x" } } },
        // Quotes of its own before the file have ended by then.
        { "sh -c -- \"viewer 'x' \\\"y\\\" \\\\z $HOME;x%f\"",
            { { "sh", "-c", "--", "viewer 'x' \"y\" \\z $HOME;x'/p/a b.jpg'" },
                { "sh", "-c", "--", "viewer 'x' \"y\" \\z $HOME;x'/p/it'\\''s.jpg'" } } },
        // The file as the whole script is quoted all the same.
        { "sh -c %f", { { "sh", "-c", "'/p/a b.jpg'" }, { "sh", "-c", "'/p/it'\\''s.jpg'" } } },
        // After the script the file is an argument of its own.
        { "sh -c \"viewer \\\"\\$1\\\"\" sh %f",
            { { "sh", "-c", "viewer \"$1\"", "sh", a }, { "sh", "-c", "viewer \"$1\"", "sh", b } } },
    };
    for (const Case& c : cases) {
        const auto line = DesktopExec::parse(c.exec);
        ASSERT_TRUE(line) << c.exec.toStdString();
        EXPECT_EQ(DesktopExec::expand(*line, fields, { a, b }), c.launches) << c.exec.toStdString();
    }
    // Codes with nothing to stand for: no icon, no place; the name stays an argument.
    const auto bare = DesktopExec::parse(QStringLiteral("viewer %i %k %c %f"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(DesktopExec::expand(*bare, {}, { a }), QList<QStringList>({ { "viewer", "", a } }));
    const auto script = DesktopExec::parse(QStringLiteral("sh -c \"viewer %i%k %f\""));
    ASSERT_TRUE(script);
    EXPECT_EQ(DesktopExec::expand(*script, {}, { a }),
        QList<QStringList>({ { "sh", "-c", "viewer  '/p/a b.jpg'" } }));
    EXPECT_TRUE(DesktopExec::expand(*bare, fields, {}).isEmpty());
}

} // namespace
} // namespace vt
