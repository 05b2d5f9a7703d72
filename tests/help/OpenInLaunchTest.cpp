#include "help/OpenIn.h"

#include "filestate/DriveStatus.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vt {
namespace {

// File names as a hostile sender would choose them.
const QStringList& hostileNames()
{
    static const QStringList names {
        QStringLiteral("two  spaces.jpg"),
        QStringLiteral("it's.jpg"),
        QStringLiteral("say \"hi\".jpg"),
        QStringLiteral("$(touch PWNED).jpg"),
        QStringLiteral("`touch PWNED`.jpg"),
        QStringLiteral("a;touch PWNED;b.jpg"),
        QStringLiteral("a|touch PWNED.jpg"),
        QStringLiteral("a&touch PWNED&.jpg"),
        QStringLiteral("line\nbreak.jpg"),
        QStringLiteral("tab\there.jpg"),
        QStringLiteral("-rf.jpg"),
        QStringLiteral("*.jpg"),
        QStringLiteral("back\\slash\\\".jpg"),
        QStringLiteral("\u00DCn\u00EFc\u00F8d\u00E9 \u5199\u771F \u2713.jpg"),
        QStringLiteral("100%f %u %%.jpg"),
    };
    return names;
}

// Real launches of real desktop entries: the program of each entry is a
// recorder on PATH that writes the arguments it was given, NUL-separated, into
// the folder its environment names, one file per launch. What our launch hands
// it is compared with what `gio launch` hands it for the same entry and file.
class OpenInLaunchTest : public ::testing::Test {
protected:
    test::TempFolder root;
    QString bin = root.file(QStringLiteral("bin"));
    QString photos = root.file(QStringLiteral("photos"));
    QString work = root.file(QStringLiteral("work"));
    test::ScopedEnv path { "PATH", bin.toUtf8() + ':' + qgetenv("PATH") };
    test::ScopedEnv recordTo { "VT_RECORD_TO", QByteArray() };
    QString savedCurrent = QDir::currentPath();
    QString gio = test::findTool(QStringLiteral("gio"));
    int launches = 0;

    void SetUp() override
    {
        for (const QString& dir : { bin, photos, work, root.file(QStringLiteral("entries")) })
            ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(root.write(QStringLiteral("bin/vt-recorder"),
            "#!/bin/sh\nout=\"$VT_RECORD_TO/$$\"\nprintf '%s\\0' \"$@\" > \"$out.part\" && mv \"$out.part\" "
            "\"$out.argv\"\n"));
        ASSERT_TRUE(QFile::setPermissions(root.file(QStringLiteral("bin/vt-recorder")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Names that a shell would take apart or expand meet other photos to expand into.
        for (const QString& name : hostileNames() + QStringList { QStringLiteral("other.jpg") })
            ASSERT_TRUE(root.write(QStringLiteral("photos/") + name, "jpeg"));
        // A command run from a file's name would leave its PWNED here.
        ASSERT_TRUE(QDir::setCurrent(work));
    }
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    QString photo(const QString& name) const { return photos + QLatin1Char('/') + name; }

    QString entry(const QString& id, const QByteArray& exec) const
    {
        const QString file = root.file(QStringLiteral("entries/") + id + QStringLiteral(".desktop"));
        root.write(QStringLiteral("entries/") + id + QStringLiteral(".desktop"),
            "[Desktop Entry]\nType=Application\nName=Rec\\s\"View\"\\t$HOME\nIcon=my icon\nExec=" + exec
                + "\nMimeType=image/jpeg;\n");
        return file;
    }

    // A folder of its own for the launches of one run.
    QString newRun()
    {
        const QString dir = root.file(QStringLiteral("runs/%1").arg(++launches));
        QDir().mkpath(dir);
        return dir;
    }

    static QList<QStringList> records(const QString& dir)
    {
        QList<QStringList> out;
        for (const QString& name : QDir(dir).entryList({ QStringLiteral("*.argv") }, QDir::Files)) {
            QFile file(dir + QLatin1Char('/') + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList args;
            const QList<QByteArray> parts = file.readAll().split('\0');
            for (qsizetype i = 0; i + 1 < parts.size(); ++i)
                args.append(QString::fromUtf8(parts[i]));
            out.append(args);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Our own launch, for real; the run's folder.
    QString launchOurs(const QString& app, const QStringList& files)
    {
        const QString dir = newRun();
        qputenv("VT_RECORD_TO", dir.toUtf8());
        EXPECT_EQ(OpenIn::open(files, app), OpenIn::Opened::opened) << app.toStdString();
        return dir;
    }

    // `gio launch` of the same entry, without a session bus; the run's folder.
    QString launchGio(
        const QString& app, const QStringList& files, std::vector<std::unique_ptr<QProcess>>& running)
    {
        const QString dir = newRun();
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VT_RECORD_TO"), dir);
        env.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(work);
        process->start(gio, QStringList { QStringLiteral("launch"), app } + files);
        running.push_back(std::move(process));
        return dir;
    }

    static void finish(std::vector<std::unique_ptr<QProcess>>& running)
    {
        for (const auto& process : running) {
            ASSERT_TRUE(process->waitForFinished(120000));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        }
        running.clear();
    }

    static bool waitForRecords(const QString& dir, qsizetype count)
    {
        return test::waitUntil([&] { return records(dir).size() >= count; });
    }

    void expectNothingRan()
    {
        for (const QString& dir : { work, photos, QDir::homePath() })
            EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/PWNED"))) << dir.toStdString();
    }
};

struct Row {
    const char* exec;
    // The arguments the program must be given for one file.
    std::function<QStringList(const QString& file, const QString& entry)> expected;
    // Whether gio launch hands over the same; its %k is empty, as it reads an
    // entry without its place, so that row adds the entry's path to gio's.
    enum { same, plusLocation, unsafeThere } gio = same;
};

TEST_F(OpenInLaunchTest, EveryEntryHandsEachHostileNameOverWholeAsGioDoes)
{
    const QString name = QStringLiteral("Rec \"View\"\t$HOME");
    const QList<Row> rows = {
        { "vt-recorder %f", [](const QString& f, const QString&) { return QStringList { f }; } },
        { "vt-recorder %F", [](const QString& f, const QString&) { return QStringList { f }; } },
        // Local files stand for URLs as their paths.
        { "vt-recorder %u", [](const QString& f, const QString&) { return QStringList { f }; } },
        { "vt-recorder %U", [](const QString& f, const QString&) { return QStringList { f }; } },
        { "vt-recorder --open %f --end",
            [](const QString& f, const QString&) {
                return QStringList { "--open", f, "--end" };
            } },
        // \s is a space before the line is split.
        { "vt-recorder --a\\sb %f",
            [](const QString& f, const QString&) {
                return QStringList { "--a", "b", f };
            } },
        { "vt-recorder \"C:\\\\\\\\Program Files\" %f",
            [](const QString& f, const QString&) {
                return QStringList { "C:\\Program Files", f };
            } },
        { "vt-recorder \"a\\\\\"b\" %f",
            [](const QString& f, const QString&) {
                return QStringList { "a\"b", f };
            } },
        { "vt-recorder %i %c %f %k",
            [name](const QString& f, const QString& e) {
                return QStringList { "--icon", "my icon", name, f, e };
            },
            Row::plusLocation },
        { "vt-recorder 100%% \"50%% off\" %f",
            [](const QString& f, const QString&) {
                return QStringList { "100%", "50% off", f };
            } },
        { "vt-recorder \"\" \"two words\" \"\\\\\\\\\" \"\\\\$HOME\" \"\\\\`x\\\\`\" \"a\\;b\\tc\" %f",
            [](const QString& f, const QString&) {
                return QStringList { "", "two words", "\\", "$HOME", "`x`", "a\\;b\tc", f };
            } },
        { "vt-recorder -- %U",
            [](const QString& f, const QString&) {
                return QStringList { "--", f };
            } },
        { "/usr/bin/env VT_X=1 vt-recorder %f",
            [](const QString& f, const QString&) { return QStringList { f }; } },
        // A wrapper that hands the file on as an argument of its own.
        { "sh -c \"vt-recorder \\\\\"\\\\$1\\\\\"\" sh %f",
            [](const QString& f, const QString&) { return QStringList { f }; } },
        // Wrappers that take the file inside their script: it is quoted for the
        // shell, so the program gets it whole. gio puts it there quoted too, but
        // inside the entry's double quotes, where a " in the name ends them.
        { "sh -c \"vt-recorder %f\"", [](const QString& f, const QString&) { return QStringList { f }; },
            Row::unsafeThere },
        { "bash -c \"exec vt-recorder --x %u\"",
            [](const QString& f, const QString&) {
                return QStringList { "--x", f };
            },
            Row::unsafeThere },
        { "sh -ec \"vt-recorder %i %c %f %k\"",
            [name](const QString& f, const QString& e) {
                return QStringList { "--icon", "my icon", name, f, e };
            },
            Row::unsafeThere },
    };
    const bool withGio = !gio.isEmpty();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const QString app = entry(QStringLiteral("e%1").arg(r), row.exec);
        struct Run {
            QString file;
            QString ours;
            QString theirs;
        };
        QList<Run> runs;
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QString& n : hostileNames()) {
            Run run { photo(n), launchOurs(app, { photo(n) }), QString() };
            if (withGio && row.gio != Row::unsafeThere)
                run.theirs = launchGio(app, { photo(n) }, running);
            runs.append(run);
        }
        finish(running);
        for (const Run& run : runs) {
            const std::string label = std::string(row.exec) + " | " + run.file.toStdString();
            const QStringList expected = row.expected(run.file, app);
            ASSERT_TRUE(waitForRecords(run.ours, 1)) << label;
            EXPECT_EQ(records(run.ours), QList<QStringList> { expected }) << label;
            if (run.theirs.isEmpty())
                continue;
            ASSERT_TRUE(waitForRecords(run.theirs, 1)) << label;
            QList<QStringList> theirs = records(run.theirs);
            if (row.gio == Row::plusLocation)
                theirs.first().append(app);
            EXPECT_EQ(theirs, QList<QStringList> { expected }) << label;
        }
    }
    expectNothingRan();
    if (!withGio)
        GTEST_SKIP() << "gio is not installed: compared with the expected arguments only";
}

TEST_F(OpenInLaunchTest, ListsOfFilesGoInOneLaunchOrOnePerFileAsGioDoes)
{
    QStringList files;
    for (const QString& n : hostileNames())
        files.append(photo(n));
    const QString all = entry(QStringLiteral("all"), "vt-recorder --all %F");
    const QString each = entry(QStringLiteral("each"), "vt-recorder %u");
    const QString wrapped = entry(QStringLiteral("wrapped"), "sh -c \"vt-recorder --one %f\"");
    QList<QStringList> perFile;
    QList<QStringList> perFileWrapped;
    for (const QString& f : files) {
        perFile.append({ f });
        perFileWrapped.append({ QStringLiteral("--one"), f });
    }
    std::sort(perFile.begin(), perFile.end());
    std::sort(perFileWrapped.begin(), perFileWrapped.end());

    const QString oursAll = launchOurs(all, files);
    const QString oursEach = launchOurs(each, files);
    const QString oursWrapped = launchOurs(wrapped, files);
    ASSERT_TRUE(waitForRecords(oursAll, 1));
    EXPECT_EQ(records(oursAll), QList<QStringList> { QStringList { "--all" } + files });
    ASSERT_TRUE(waitForRecords(oursEach, files.size()));
    EXPECT_EQ(records(oursEach), perFile);
    ASSERT_TRUE(waitForRecords(oursWrapped, files.size()));
    EXPECT_EQ(records(oursWrapped), perFileWrapped);
    expectNothingRan();

    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed: compared with the expected arguments only";
    std::vector<std::unique_ptr<QProcess>> running;
    const QString theirsAll = launchGio(all, files, running);
    const QString theirsEach = launchGio(each, files, running);
    finish(running);
    ASSERT_TRUE(waitForRecords(theirsAll, 1));
    EXPECT_EQ(records(theirsAll), records(oursAll));
    ASSERT_TRUE(waitForRecords(theirsEach, files.size()));
    EXPECT_EQ(records(theirsEach), records(oursEach));
}

TEST_F(OpenInLaunchTest, AFileNameNeverRunsInAShellWrapper)
{
    const QString app = entry(QStringLiteral("viewer"), "sh -c \"vt-recorder %f\"");
    const QStringList files { photo(QStringLiteral("$(touch PWNED).jpg")), photo(QStringLiteral("*.jpg")),
        photo(QStringLiteral("it's.jpg")) };
    const QString dir = launchOurs(app, files);
    // Whatever arrives, what ran is looked at too.
    EXPECT_TRUE(waitForRecords(dir, files.size()));
    // Each launch got its one file, never the photos a * would have listed;
    // the command a $(…) would have run left nothing.
    QList<QStringList> expected;
    for (const QString& f : files)
        expected.append({ f });
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(records(dir), expected);
    expectNothingRan();
}

// Scripts run for real by each shell taken as POSIX, with the hostile names:
// where the line is taken the recorder gets each name whole, and a line with
// a quoting form of some shells only, such as a $'…' string, is refused.
TEST_F(OpenInLaunchTest, EachShellsScriptHandsEveryHostileNameOverWholeOrTheLineIsRefused)
{
    // The program of the report's entry.
    ASSERT_TRUE(QFile::link(bin + QStringLiteral("/vt-recorder"), bin + QStringLiteral("/argvlog")));
    const QStringList names = hostileNames() + QStringList { QStringLiteral("$(cd ..;touch PWNED).jpg") };
    for (const QString& n : names)
        if (!QFile::exists(photo(n)))
            ASSERT_TRUE(root.write(QStringLiteral("photos/") + n, "jpeg"));
    struct Taken {
        const char* exec; // as written in the entry, "SHELL" for the shell
        std::function<QStringList(const QString& file)> expected;
    };
    const QList<Taken> taken = {
        { R"(SHELL -c "vt-recorder %f")", [](const QString& f) { return QStringList { f }; } },
        { R"(SHELL -ec "exec vt-recorder -- %f 'tail'")",
            [](const QString& f) {
                return QStringList { "--", f, "tail" };
            } },
        { R"(SHELL -c "x=1; vt-recorder 'a b' \\"c d\\" \\\\e %f")",
            [](const QString& f) {
                return QStringList { "a b", "c d", "e", f };
            } },
        { R"(SHELL -c "vt-recorder \\\\x%f'y'")",
            [](const QString& f) { return QStringList { "x" + f + "y" }; } },
    };
    const QList<const char*> refused = {
        // The report's entry, as written there: the script is  argvlog ANSIC $'\'' ' %f '
        R"(SHELL -c "argvlog ANSIC \$'\\\\'' ' %f '")",
        R"(SHELL -c "vt-recorder \$'x' %f")",
        R"(SHELL -c "vt-recorder \$\\"x\\" %f")",
        R"(SHELL -c "vt-recorder \$[1] %f")",
        // The same string behind a continued line.
        R"(SHELL -c "argvlog \$\\\\\n'\\\\'' ' %f '")",
    };
    int made = 0;
    for (const char* shell : { "bash", "dash", "mksh" }) {
        if (test::findTool(QString::fromLatin1(shell)).isEmpty()) {
            ADD_FAILURE() << shell << " is not installed (scripts/install-deps.sh)";
            continue;
        }
        for (const char* exec : refused) {
            const QByteArray line = QByteArray(exec).replace("SHELL", shell);
            const std::optional<DesktopEntry> read = OpenIn::parseEntry(
                "[Desktop Entry]\nType=Application\nName=Rec\nExec=" + line + "\nMimeType=image/jpeg;\n");
            ASSERT_TRUE(read) << line.toStdString();
            EXPECT_FALSE(OpenIn::runnable(*read)) << line.toStdString();
            EXPECT_TRUE(OpenIn::commandsFor(*read, { photo(names.last()) }).isEmpty()) << line.toStdString();
        }
        for (const Taken& row : taken) {
            const QByteArray line = QByteArray(row.exec).replace("SHELL", shell);
            const QString app = entry(QStringLiteral("s%1").arg(++made), line);
            for (const QString& n : names) {
                const std::string label = line.toStdString() + " | " + n.toStdString();
                const QString dir = launchOurs(app, { photo(n) });
                ASSERT_TRUE(waitForRecords(dir, 1)) << label;
                EXPECT_EQ(records(dir), QList<QStringList> { row.expected(photo(n)) }) << label;
            }
        }
    }
    expectNothingRan();
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("PWNED"))));
}

// Files on a drive known not to answer are left out of the launch: the
// application would hang opening them. With none left, nothing is started.
TEST_F(OpenInLaunchTest, FilesOnADriveThatDoesNotAnswerAreLeftOut)
{
    const QString all = entry(QStringLiteral("all"), "vt-recorder --all %F");
    const QString drive
        = QStringLiteral("/media/vt-tests/Silent-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString away = drive + QStringLiteral("/far.jpg");
    DriveStatus::shared().note(drive, false);
    ASSERT_TRUE(DriveStatus::shared().isKnownUnreachable(away));
    const QString ours = launchOurs(all, { photo(QStringLiteral("other.jpg")), away });
    ASSERT_TRUE(waitForRecords(ours, 1));
    const QList<QStringList> launched { QStringList { "--all", photo(QStringLiteral("other.jpg")) } };
    EXPECT_EQ(records(ours), launched);
    EXPECT_EQ(OpenIn::open({ away }, all), OpenIn::Opened::nothingReachable);
    DriveStatus::shared().note(drive, true);
}

} // namespace
} // namespace vt
