#include "platform/ChildProcess.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <mutex>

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

TEST(ChildProcessTest, SignalEndsTheChild)
{
    ChildProcess process;
    ASSERT_TRUE(process.start(shell, { QStringLiteral("-c"), QStringLiteral("sleep 30") }));
    process.signal(SIGTERM);
    EXPECT_TRUE(process.waitForExit(2000));
    EXPECT_FALSE(process.isRunning());
}

} // namespace
