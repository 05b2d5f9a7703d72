#include "platform/ChildProcess.h"

#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace vt;

namespace {

// Output and error collected from the reader thread.
struct Collected {
    std::mutex mutex;
    QByteArray output;
    QByteArray error;
    bool ended = false;

    void attach(ChildProcess& process)
    {
        process.setHandlers(
            [this](const QByteArray& chunk) {
                std::lock_guard lock(mutex);
                if (chunk.isEmpty())
                    ended = true;
                output += chunk;
            },
            [this](const QByteArray& chunk) {
                std::lock_guard lock(mutex);
                error += chunk;
            });
    }
    bool hasEnded()
    {
        std::lock_guard lock(mutex);
        return ended;
    }
    QByteArray outputNow()
    {
        std::lock_guard lock(mutex);
        return output;
    }
};

const QString shell = QStringLiteral("/bin/sh");

TEST(ChildProcessTest, PipesCarryInputOutputAndError)
{
    ChildProcess process;
    Collected collected;
    collected.attach(process);
    ASSERT_TRUE(process.start(
        shell, { QStringLiteral("-c"), QStringLiteral("read line; echo \"got $line\"; echo oops >&2") }));
    EXPECT_EQ(process.write("hello\n", 1000), 0);
    ASSERT_TRUE(test::waitUntil([&] { return collected.hasEnded(); }));
    EXPECT_TRUE(process.waitForExit(2000));
    EXPECT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(collected.mutex);
        return collected.error == "oops\n";
    }));
    std::lock_guard lock(collected.mutex);
    EXPECT_EQ(collected.output, QByteArray("got hello\n"));
}

TEST(ChildProcessTest, WritingToAnEndedChildGivesEpipe)
{
    ChildProcess process;
    ASSERT_TRUE(process.start(shell, { QStringLiteral("-c"), QStringLiteral("exit 0") }));
    ASSERT_TRUE(process.waitForExit(2000));
    EXPECT_EQ(process.write("more\n", 1000), EPIPE);
    process.closeInput();
    EXPECT_EQ(process.write("more\n", 1000), EBADF);
}

TEST(ChildProcessTest, ProgramThatCannotStartIsReported)
{
    ChildProcess process;
    QString error;
    EXPECT_FALSE(process.start(QStringLiteral("/nonexistent/program"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(process.isRunning());
}

TEST(ChildProcessTest, ChildGetsTheDefaultSigpipe)
{
    // The test process ignores SIGPIPE; a child writing into a closed pipe must still die of it.
    ChildProcess process;
    Collected collected;
    collected.attach(process);
    ASSERT_TRUE(process.start(
        shell, { QStringLiteral("-c"), QStringLiteral("exec awk '/SigIgn/ {print $2}' /proc/self/status") }));
    ASSERT_TRUE(test::waitUntil([&] { return collected.hasEnded(); }));
    std::lock_guard lock(collected.mutex);
    const quint64 ignored = collected.output.trimmed().toULongLong(nullptr, 16);
    EXPECT_EQ(ignored & (quint64(1) << (SIGPIPE - 1)), 0u) << collected.output.constData();
}

TEST(ChildProcessTest, DestroyingKillsARunningChild)
{
    pid_t pid;
    {
        ChildProcess process;
        ASSERT_TRUE(process.start(shell, { QStringLiteral("-c"), QStringLiteral("sleep 30") }));
        pid = process.pid();
        EXPECT_TRUE(process.isRunning());
    }
    EXPECT_NE(::kill(pid, 0), 0); // killed and reaped
}

// A child stuck in a call on a share that stopped answering cannot be killed
// until the call returns; destroying its process object does not wait for it,
// and the child is reaped once the share answers.
TEST(ChildProcessTest, DestroyingDoesNotWaitForAChildStuckOnAShareThatDoesNotAnswer)
{
    test::HungShare share;
    if (!share.skipReason().isEmpty())
        GTEST_SKIP() << share.skipReason().toStdString();
    share.hang();
    auto process = std::make_unique<ChildProcess>();
    ASSERT_TRUE(
        process->start(QStringLiteral("/usr/bin/stat"), { share.mountPoint() + QStringLiteral("/a.jpg") }));
    const pid_t pid = process->pid();
    // Where the child is, for a failure's message: its state and the kernel call it waits in.
    const auto seen = [pid] {
        QByteArray seen;
        for (const char* name : { "stat", "wchan" }) {
            QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
            seen += name + QByteArray(": ")
                + (file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : "gone") + '\n';
        }
        return seen.toStdString();
    };
    // The share holds the child's call: the request has reached the share, so
    // no signal ends the child before the share answers. The share's own word
    // is asked, not the kernel's name of the function that waits, which is
    // the kernel build's own.
    ASSERT_TRUE(test::waitUntil([&] { return share.heldACall(); })) << seen();

    std::atomic<bool> destroyed = false;
    std::thread owner([&] {
        process.reset();
        destroyed = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return destroyed.load(); }, std::chrono::seconds(30))) << seen();
    EXPECT_TRUE(share.isHung());
    share.answer();
    owner.join();
    EXPECT_TRUE(test::waitUntil([pid] { return ::kill(pid, 0) != 0; })) << seen(); // killed and reaped
}

TEST(ChildProcessTest, SignalEndsTheChild)
{
    ChildProcess process;
    ASSERT_TRUE(process.start(shell, { QStringLiteral("-c"), QStringLiteral("sleep 30") }));
    process.signal(SIGTERM);
    EXPECT_TRUE(process.waitForExit(2000));
    EXPECT_FALSE(process.isRunning());
}

TEST(ChildProcessTest, LaunchSetsEnvironmentFolderAndMemoryLimit)
{
    test::TempFolder folder;
    ChildProcess::Launch launch;
    launch.environment = QStringList { QStringLiteral("VT_ONLY=this") };
    launch.workingDirectory = folder.path();
    launch.memoryLimit = quint64(1) << 30;
    ChildProcess process;
    Collected collected;
    collected.attach(process);
    ASSERT_TRUE(process.start(shell,
        { QStringLiteral("-c"), QStringLiteral("echo \"$VT_ONLY $HOME $(pwd) $(ulimit -v)\"") }, launch));
    ASSERT_TRUE(test::waitUntil([&] { return collected.hasEnded(); }));
    EXPECT_EQ(collected.outputNow(), QStringLiteral("this  %1 1048576\n").arg(folder.path()).toUtf8());
}

TEST(ChildProcessTest, ChildCannotMapBeyondItsMemoryLimit)
{
    const QString python = test::findTool(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "needs python3";
    // Address space only: nothing of the 3 GiB is touched when the mapping is allowed.
    const QString script = QStringLiteral("import mmap\n"
                                          "try:\n"
                                          "    mmap.mmap(-1, 3 << 30)\n"
                                          "    print('mapped')\n"
                                          "except (MemoryError, OSError):\n"
                                          "    print('refused')\n");
    const struct {
        quint64 limit;
        QByteArray expected;
    } cases[] = { { 0, "mapped\n" }, { quint64(1) << 30, "refused\n" } };
    for (const auto& c : cases) {
        ChildProcess::Launch launch;
        launch.memoryLimit = c.limit;
        ChildProcess process;
        Collected collected;
        collected.attach(process);
        ASSERT_TRUE(process.start(python, { QStringLiteral("-c"), script }, launch));
        ASSERT_TRUE(test::waitUntil([&] { return collected.hasEnded(); }));
        EXPECT_EQ(collected.outputNow(), c.expected) << c.limit;
    }
}

TEST(ChildProcessTest, ChildOutlivesTheThreadThatStartedIt)
{
    auto process = std::make_unique<ChildProcess>();
    Collected collected;
    collected.attach(*process);
    pid_t starter = 0;
    bool started = false;
    std::thread([&] {
        starter = ::gettid();
        started = process->start(QStringLiteral("/bin/cat"), {});
    }).join();
    ASSERT_TRUE(started);
    // Gone from the process: past the point where a tie to that thread would end the child.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(starter)); }));
    ASSERT_EQ(process->write("ping\n", 1000), 0);
    EXPECT_TRUE(test::waitUntil([&] { return collected.outputNow() == "ping\n"; }));
    EXPECT_TRUE(process->isRunning());
}

// ExifTool in stay-open mode reads on after its input closes; it must still end
// when the application ends, however it ends.
TEST(ChildProcessTest, ChildEndsWhenTheApplicationIsKilled)
{
    const QString perl = test::findTool(QStringLiteral("perl"));
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    if (perl.isEmpty() || exiftool.isEmpty())
        GTEST_SKIP() << "needs perl and exiftool";
    for (const int signalNumber : { SIGKILL, SIGTERM }) {
        QProcess parent;
        parent.start(QStringLiteral(VT_CHILD_PARENT),
            { perl, exiftool, QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"),
                QStringLiteral("-") });
        ASSERT_TRUE(parent.waitForReadyRead(10000)) << signalNumber;
        const qint64 child = parent.readLine().trimmed().toLongLong();
        ASSERT_GT(child, 0) << signalNumber;
        ASSERT_FALSE(test::processGone(child));

        ::kill(pid_t(parent.processId()), signalNumber);
        ASSERT_TRUE(parent.waitForFinished(10000)) << signalNumber;
        EXPECT_TRUE(test::waitUntil([&] { return test::processGone(child); })) << signalNumber;
        ::kill(pid_t(child), SIGKILL);
    }
}

} // namespace
