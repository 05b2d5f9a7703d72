#include "app/SingleInstance.h"
#include "platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace vt {
namespace {

using test::TempFolder;

// The real executable as the running copy, with folders of its own.
struct RunningCopy {
    TempFolder home;
    QProcess process;

    explicit RunningCopy(const QMap<QString, QString>& extra = {})
    {
        // Its daily time-zone check stays off the network: the map server asked it to wait.
        {
            QDir().mkpath(home.file(QStringLiteral("config/Vantorelle")));
            UserDefaults settings(home.file(QStringLiteral("config/Vantorelle/Defaults.json")));
            settings.set(QStringLiteral("VT.tz.mapRetryAfter"),
                PlistValue(PlistDate::fromDateTime(QDateTime::currentDateTimeUtc().addDays(30))));
            settings.sync();
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.file(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(VT_BINARY_DIR "/vantorelle"), {});
    }
    ~RunningCopy()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString socketPath() const { return home.file(QStringLiteral("vantorelle/instance")); }
    // Its event loop runs: it answers a later launch.
    bool answers()
    {
        return test::waitUntil([&] { return SingleInstance::forward(socketPath(), {}, 500); });
    }
    // Sends the signal; true when the process then ended by itself with status 0 within the limit.
    bool quitsOn(int signalNumber, std::chrono::milliseconds limit, qint64* tookMs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(process.processId()), signalNumber);
        const bool ended = process.waitForFinished(int(limit.count()));
        if (tookMs)
            *tookMs = timer.elapsed();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // The next launch becomes the running copy.
    bool electionIsFree() const
    {
        SingleInstance next(socketPath());
        next.setPatience(std::chrono::milliseconds(200));
        return next.start({}) == SingleInstance::Outcome::becameRunningCopy;
    }
};

TEST(QuitSignalsTest, TerminationSignalsQuitLikeTheQuitCommand)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP }) {
        RunningCopy copy;
        ASSERT_TRUE(copy.answers()) << signalNumber;
        EXPECT_TRUE(copy.quitsOn(signalNumber, std::chrono::seconds(30))) << signalNumber;
        EXPECT_TRUE(copy.electionIsFree()) << signalNumber;
    }
}

// A worker stuck in an ExifTool read that never ends (the tool answers nothing
// but keeps writing, so it never counts as stalled) does not keep the quit
// application alive, nor does the tool outlive it.
TEST(QuitSignalsTest, AStuckWorkerDoesNotKeepTheQuitApplication)
{
    TempFolder folder;
    const QString pids = folder.file(QStringLiteral("pids"));
    ASSERT_TRUE(folder.write(QStringLiteral("exiftool"),
        QStringLiteral("#!/usr/bin/perl\n"
                       "$SIG{PIPE} = 'IGNORE';\n"
                       "open(my $f, '>>', '%1') or die; print $f \"$$\\n\"; close $f;\n"
                       "select(STDERR); $| = 1;\n"
                       "while (1) { print STDERR '.'; select(undef, undef, undef, 0.1); }\n")
            .arg(pids)
            .toUtf8()));
    ASSERT_TRUE(folder.write(QStringLiteral("photo.jpg"), "not read"));

    RunningCopy copy({ { QStringLiteral("VT_EXIFTOOL"), folder.file(QStringLiteral("exiftool")) },
        { QStringLiteral("VT_TEST_STUCK_READ"), folder.file(QStringLiteral("photo.jpg")) } });
    ASSERT_TRUE(test::waitUntil([&] { return !folder.read(QStringLiteral("pids")).isEmpty(); }));
    const qint64 tool = folder.read(QStringLiteral("pids")).trimmed().toLongLong();
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(copy.answers());

    // The read never ends, so only the quit's own limits (three seconds for
    // reads in progress, then five for the end of the process) can end it; the
    // bound here is for a failure on a busy machine.
    qint64 took = 0;
    EXPECT_TRUE(copy.quitsOn(SIGTERM, std::chrono::seconds(60), &took));
    EXPECT_GE(took, 3000);
    EXPECT_TRUE(test::waitUntil([&] { return test::processGone(tool); }));
    ::kill(pid_t(tool), SIGKILL);
    EXPECT_TRUE(copy.electionIsFree());
}

} // namespace
} // namespace vt
