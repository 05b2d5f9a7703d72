#include "app/SingleInstance.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::ScopedEnv;
using test::TempFolder;
using test::waitUntil;

// Starts the real executable as a second copy and waits for it to end, while
// this process serves as the running copy.
struct SecondCopy {
    int exitCode = -1;
    bool finished = false;

    SecondCopy(const QString& runtimeFolder, const QStringList& arguments, const QString& workingFolder = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(QStringLiteral(VT_BINARY_DIR "/vantorelle"), arguments);
        if (!process.waitForStarted(10000))
            return;
        finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
        if (!finished) {
            process.kill();
            process.waitForFinished();
            return;
        }
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
};

class SingleInstanceTest : public ::testing::Test {
protected:
    TempFolder runtime;
    ScopedEnv env { "XDG_RUNTIME_DIR", runtime.path().toLocal8Bit() };
};

TEST_F(SingleInstanceTest, SecondCopyHandsOverPathsInOrderAndExitsZero)
{
    SingleInstance running;
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(running.listen());
    EXPECT_EQ(running.socketPath(), runtime.path() + QStringLiteral("/vantorelle/instance"));
    QSignalSpy opened(&running, &SingleInstance::openRequested);
    QSignalSpy activated(&running, &SingleInstance::activationRequested);

    TempFolder work;
    SecondCopy copy(runtime.path(),
        { QStringLiteral("/photos/b.vantorelle"), QStringLiteral("sub/./a.jpg"),
            QStringLiteral("file:///photos/with%20space.jpg") },
        work.path());
    ASSERT_TRUE(copy.finished);
    EXPECT_EQ(copy.exitCode, 0);
    ASSERT_EQ(opened.count(), 1);
    const QStringList expected { QStringLiteral("/photos/b.vantorelle"), work.path() + QStringLiteral("/sub/a.jpg"),
        QStringLiteral("/photos/with space.jpg") };
    EXPECT_EQ(opened.first().first().toStringList(), expected);
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(SingleInstanceTest, PlainSecondLaunchOnlyBringsTheRunningCopyForward)
{
    SingleInstance running;
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(running.listen());
    QSignalSpy opened(&running, &SingleInstance::openRequested);
    QSignalSpy activated(&running, &SingleInstance::activationRequested);

    SecondCopy copy(runtime.path(), {});
    ASSERT_TRUE(copy.finished);
    EXPECT_EQ(copy.exitCode, 0);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(SingleInstanceTest, StaleSocketOfAnEndedCopyIsTakenOver)
{
    const QString path = SingleInstance::defaultSocketPath();
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance running(path);
    EXPECT_EQ(running.start({ QStringLiteral("/x") }), SingleInstance::Outcome::becameRunningCopy);
    EXPECT_FALSE(running.isListening());
    EXPECT_TRUE(running.listen());
    EXPECT_TRUE(running.isListening());
}

TEST(SingleInstanceRequestTest, DecodingChecksFramingAndItems)
{
    QStringList items;
    const QByteArray good = SingleInstance::encodeRequest(
        { QStringLiteral("/a//b/../c"), QStringLiteral("relative/x"), QStringLiteral("vantorelle://license/zlib"),
            QStringLiteral("http://example.invalid/x"), QString(), QString::fromUtf8("/nul\0x", 6) });
    ASSERT_TRUE(SingleInstance::decodeRequest(good, &items));
    EXPECT_EQ(items, (QStringList { QStringLiteral("/a/c"), QStringLiteral("vantorelle://license/zlib") }));

    const QByteArray badCases[] = {
        QByteArray(),
        QByteArray("\x00\x00", 2),
        good.left(good.size() - 1), // length says more than arrived
        good + "x", // trailing bytes
        QByteArray("\xff\xff\xff\xff{}", 6), // absurd length
        SingleInstance::encodeRequest({}).left(4) + "[1,2]", // not an object
    };
    for (const QByteArray& bad : badCases)
        EXPECT_FALSE(SingleInstance::decodeRequest(bad, &items)) << bad.toHex().toStdString();
}

} // namespace
} // namespace vt
