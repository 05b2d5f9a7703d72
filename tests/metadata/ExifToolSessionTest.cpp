/*
 * Runs the session against a small Perl program that answers in ExifTool's stay-open protocol, and
 * once against the installed tool. execute() sends a command's arguments one per line and gathers
 * standard output up to that command's marker, while standard error is kept apart for warnings and
 * error payloads. The fixture writes the program into a temporary folder and has it log there, so
 * that tests can tell what really reached the process. Variables that change the program's
 * behaviour must be set before start(), since a child process receives its environment at launch.
 */
#include "metadata/ExifToolSession.h"

#include "FakeExifTool.h"
#include "metadata/ExifToolArguments.h"
#include "metadata/ReadingPool.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/types.h>
#include <thread>

using namespace vt;
using vt::test::ScopedEnv;
using vt::test::TempFolder;

namespace {

// A steady clock that moves only when told, and counts how often it was read.
class FakeClock {
public:
    // The returned function refers back to this object, so a later advance() is seen by a session
    // that already holds it. The lock is needed because the session may read on one thread while
    // the test moves the time on another.
    ExifToolSession::Now now()
    {
        return [this] {
            std::lock_guard lock(m_lock);
            ++m_reads;
            m_read.notify_all();
            return m_time;
        };
    }
    void advance(std::chrono::milliseconds by)
    {
        // Nobody is woken here: waitForReads() waits for reads, not for a change of time.
        std::lock_guard lock(m_lock);
        m_time += by;
    }
    // Waits until the clock has been read this many more times.
    bool waitForReads(int more)
    {
        std::unique_lock lock(m_lock);
        // The target is fixed under the same lock that counts reads, so a read cannot slip in
        // between. The wait gives up after 10 s and returns false instead of hanging the test.
        const qint64 target = m_reads + more;
        return m_read.wait_for(lock, std::chrono::seconds(10), [&] { return m_reads >= target; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_read;
    std::chrono::steady_clock::time_point m_time {};
    qint64 m_reads = 0;
};

class FakeSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = test::writeFakeExifTool(folder);
        // fakeLogLines() looks for a file named "log" in the folder, so this name has to match it.
        log = std::make_unique<ScopedEnv>("FAKE_EXIFTOOL_LOG", folder.file(QStringLiteral("log")).toUtf8());
    }

    std::shared_ptr<ExifToolSession> start() { return ExifToolSession::start(script, std::nullopt); }

    // The kind and payload of the error the command throws.
    static std::pair<ExifToolSessionError::Kind, QString> failure(
        ExifToolSession& session, const QStringList& arguments, double stallLimit = 20)
    {
        // ADD_FAILURE is used because the fatal assertions of GoogleTest need a function returning
        // void. The value returned after it only satisfies the signature; the test has already
        // failed by then.
        try {
            session.execute(arguments, {}, stallLimit);
        } catch (const ExifToolSessionError& error) {
            return { error.kind(), error.payload() };
        }
        ADD_FAILURE() << "no error thrown";
        return { ExifToolSessionError::Kind::sessionFailed, QStringLiteral("<none>") };
    }

    // The process the fake logged as started last, once it has logged it.
    pid_t startedPid() const
    {
        QStringList lines;
        // Any start line ends the wait, which is enough because each caller starts a single
        // session. A line "start 4711" yields 4711, and a timeout yields -1, which callers that
        // need a real process rule out with ASSERT_GT.
        test::waitUntil([&] {
            lines = test::fakeLogLines(folder, QStringLiteral("start"));
            return !lines.isEmpty();
        });
        return lines.isEmpty() ? -1 : pid_t(lines.last().section(QLatin1Char(' '), 1).toInt());
    }

    TempFolder folder;
    QString script;
    std::unique_ptr<ScopedEnv> log;
};

TEST_F(FakeSession, ReplyEndsAtTheMarkerShortenedToReady)
{
    auto session = start();
    // The process ends its reply with a marker carrying the command's number, for example
    // {ready7}. The number is taken out again, so callers see the same ending for every command.
    EXPECT_EQ(session->execute({ QStringLiteral("reply"), QStringLiteral("Canon") }, {}, 20),
        QStringLiteral("Canon\n{ready}\n"));
    // The session serves the next command too.
    EXPECT_EQ(session->execute({ QStringLiteral("reply"), QStringLiteral("Nikon") }, {}, 20),
        QStringLiteral("Nikon\n{ready}\n"));
    EXPECT_TRUE(session->isAlive());
}

TEST_F(FakeSession, ReplyIsReturnedWhenTheProcessExitsRightAfterIt)
{
    auto session = start();
    // The reply and the end of output can arrive together here, and a complete reply must win over
    // the report that the process has gone.
    EXPECT_EQ(session->execute({ QStringLiteral("last") }, {}, 20), QStringLiteral("bye\n{ready}\n"));
    EXPECT_TRUE(test::waitUntil([&] { return !session->isAlive(); }));
}

TEST_F(FakeSession, MarkerSplitAcrossTwoChunksIsFound)
{
    auto session = start();
    // The output comes as "Canon\n{rea" and, 0.4 s later, the rest. A search that looked at each
    // chunk by itself would miss the marker and wait until the stall limit.
    EXPECT_EQ(session->execute({ QStringLiteral("split") }, {}, 20), QStringLiteral("Canon\n{ready}\n"));
}

TEST_F(FakeSession, ArgumentsArriveOnePerLineInOrder)
{
    auto session = start();
    // A space needs no quoting because the line is the unit of the protocol, and the accented
    // letters have to survive the trip as UTF-8.
    const QString path = QStringLiteral("/tmp/Fotos \u00e9t\u00e9/a b.jpg");
    EXPECT_EQ(session->execute({ QStringLiteral("args"), QStringLiteral("-q"), path }, {}, 20),
        QStringLiteral("args|-q|") + path + QStringLiteral("\n{ready}\n"));
}

TEST_F(FakeSession, LineBreakIsRefusedBeforeAnythingIsWritten)
{
    auto session = start();
    // Each line is one argument, so a break inside a caption would turn its second half into an
    // argument of its own.
    const auto [kind, payload]
        = failure(*session, { QStringLiteral("reply"), QStringLiteral("-XMP-dc:Caption=one\ntwo") });
    EXPECT_EQ(kind, ExifToolSessionError::Kind::lineBreakInArgument);
    EXPECT_EQ(payload, QStringLiteral("-XMP-dc:Caption"));
    EXPECT_EQ(session->execute({ QStringLiteral("reply"), QStringLiteral("ok") }, {}, 20),
        QStringLiteral("ok\n{ready}\n"));
    // Only the good command reached the process.
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("command")).size(), 1);
}

TEST(ExifToolArgumentsTest, RefusalPayloadIsTheArgumentStart)
{
    struct Case {
        QString argument;
        QString payload;
    };
    // The payload ends at the first equals sign or line break, whichever comes first, so it names
    // the tag without repeating the value. A carriage return counts as a break, and a break at the
    // very start leaves the payload empty.
    const Case cases[] = {
        { QStringLiteral("-XMP-dc:Description=line\rnext"), QStringLiteral("-XMP-dc:Description") },
        { QStringLiteral("two\nlines=x"), QStringLiteral("two") },
        { QStringLiteral("\nleading"), QString() },
    };
    for (const Case& c : cases) {
        try {
            ExifToolArguments::refuseLineBreaks({ QStringLiteral("-q"), c.argument });
            ADD_FAILURE() << "accepted " << c.argument.toStdString();
        } catch (const ExifToolSessionError& error) {
            EXPECT_EQ(error.kind(), ExifToolSessionError::Kind::lineBreakInArgument);
            EXPECT_EQ(error.payload(), c.payload);
            EXPECT_EQ(error.errorDescription(),
                QStringLiteral("The metadata writer refused a command containing a line break (") + c.payload
                    + QStringLiteral(")."));
        }
    }
    // A tab and an empty argument are both accepted.
    EXPECT_NO_THROW(ExifToolArguments::refuseLineBreaks({ QStringLiteral("-Title=a\tb"), QString() }));
}

TEST(ExifToolArgumentsTest, FilePathsAreAbsoluteAndNeverOptions)
{
    // A relative name is put behind the current directory. The leading slash then keeps a file
    // called "-ver" from being read as the option of that name.
    const QString made = ExifToolArguments::filePath(QStringLiteral("-ver"));
    EXPECT_TRUE(made.startsWith(QLatin1Char('/')));
    EXPECT_TRUE(made.endsWith(QStringLiteral("/-ver")));
    EXPECT_EQ(ExifToolArguments::filePath(QStringLiteral("/a/./b/../c.jpg")), QStringLiteral("/a/c.jpg"));
}

TEST_F(FakeSession, ExitInMidCommandReportsStandardErrorOrExitedUnexpectedly)
{
    {
        auto session = start();
        // The process prints "partial" without a marker before it exits. That text is not passed
        // off as a reply, and what it wrote on standard error becomes the payload.
        const auto [kind, payload]
            = failure(*session, { QStringLiteral("exit"), QStringLiteral("Error: boom") });
        EXPECT_EQ(kind, ExifToolSessionError::Kind::sessionFailed);
        EXPECT_EQ(payload, QStringLiteral("Error: boom"));
    }
    {
        auto session = start();
        // With nothing on standard error a fixed text stands in, so the payload is not empty.
        const auto [kind, payload] = failure(*session, { QStringLiteral("exit") });
        EXPECT_EQ(kind, ExifToolSessionError::Kind::sessionFailed);
        EXPECT_EQ(payload, QStringLiteral("exiftool exited unexpectedly"));
        EXPECT_TRUE(test::waitUntil([&] { return !session->isAlive(); }));
    }
}

TEST_F(FakeSession, WritingToADeadProcessFailsWithoutKillingTheCaller)
{
    auto session = start();
    // This call only makes the process exit, so its result is not looked at.
    failure(*session, { QStringLiteral("exit") });
    ASSERT_TRUE(test::waitUntil([&] { return !session->isAlive(); }));
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the writing
    // process, here the test program itself. Getting an error back shows that the signal did no
    // harm.
    const auto [kind, payload] = failure(*session, { QStringLiteral("reply"), QStringLiteral("x") });
    EXPECT_EQ(kind, ExifToolSessionError::Kind::sessionFailed);
    EXPECT_TRUE(payload.startsWith(QStringLiteral("write to exiftool failed: "))) << payload.toStdString();
}

TEST_F(FakeSession, SilenceForTheStallLimitKillsTheProcess)
{
    auto session = start();
    const pid_t pid = startedPid();
    ASSERT_GT(pid, 0);
    // The stall limit is measured on a clock the test moves.
    FakeClock clock;
    session->setClock(clock.now());
    std::optional<std::pair<ExifToolSessionError::Kind, QString>> result;
    // execute() blocks until the command ends, so it runs on a second thread while this one moves
    // the clock. The result is read only after join().
    std::thread caller([&] { result = failure(*session, { QStringLiteral("stall") }, 0.6); });

    // Just short of the limit after the last byte: the command goes on.
    ASSERT_TRUE(
        test::waitUntil([&] { return test::fakeLogLines(folder, QStringLiteral("command")).size() == 1; }));
    clock.advance(std::chrono::milliseconds(590));
    // A read is counted before its value is used, so a single one would not show that the session
    // has acted on the new time. By the third, it has gone on past the earlier ones.
    ASSERT_TRUE(clock.waitForReads(3));
    EXPECT_TRUE(session->isAlive());
    EXPECT_FALSE(test::processGone(pid));

    // The limit reached without a byte: the process is killed.
    ASSERT_TRUE(test::waitUntil([&] {
        // One step may not be enough. If "partial" was noticed at 0 ms, 690 ms is past the limit
        // of 600, but if it was noticed at 590 ms the limit is reached only at 1190 ms, six steps
        // later.
        clock.advance(std::chrono::milliseconds(100));
        return session->isAbandoned();
    }));
    caller.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, ExifToolSessionError::Kind::stalled);
    EXPECT_FALSE(session->isAlive());
    EXPECT_TRUE(test::waitUntil([&] { return test::processGone(pid); }));

    // A given-up session refuses, writing nothing.
    EXPECT_EQ(failure(*session, { QStringLiteral("reply"), QStringLiteral("x") }).first,
        ExifToolSessionError::Kind::stalled);
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("command")).size(), 1);
}

TEST_F(FakeSession, ProcessThatTakesNoInputStallsTheWrite)
{
    // The process sleeps for 30 s before reading its first line.
    ScopedEnv deaf("FAKE_DEAF", "30");
    auto session = start();
    // Far more than a pipe holds, so the write itself has to wait for the process.
    // Had the write waited for the process, the reply would come after 30 s.
    const QString big(1 << 20, QLatin1Char('x'));
    EXPECT_EQ(
        failure(*session, { QStringLiteral("reply"), big }, 0.5).first, ExifToolSessionError::Kind::stalled);
    EXPECT_FALSE(session->isAlive());
    // The process never got as far as the end of the command, so it logged none.
    EXPECT_TRUE(test::fakeLogLines(folder, QStringLiteral("command")).isEmpty());
}

TEST_F(FakeSession, StandardErrorCountsAsProgress)
{
    auto session = start();
    // Six warnings 0.2 s apart: 1.2 s in all, never 0.6 s without a byte.
    EXPECT_EQ(session->execute({ QStringLiteral("warn"), QStringLiteral("6") }, {}, 0.6),
        QStringLiteral("done\n{ready}\n"));
}

TEST_F(FakeSession, CallerProgressKeepsASilentCommandAlive)
{
    auto session = start();
    std::atomic<std::int64_t> size = 0;
    // The callback returns a different number at each call, which counts as progress. Without it,
    // 1.2 s of silence would exceed the limit of 0.5 s.
    EXPECT_EQ(session->execute(
                  { QStringLiteral("silent"), QStringLiteral("1.2") }, [&] { return ++size; }, 0.5),
        QStringLiteral("done\n{ready}\n"));
}

TEST_F(FakeSession, WarningTextWaitsForTheDoneMarker)
{
    auto session = start();
    // The process writes the done marker on standard error after its reply on standard output. The
    // two streams are not ordered against each other, so the end of execute() does not yet mean
    // that all warnings have come.
    session->execute({ QStringLiteral("warn"), QStringLiteral("2"), QStringLiteral("-echo4"),
                         ExifToolSession::stderrDoneMarker },
        {}, 20);
    EXPECT_EQ(session->warningText(), QStringLiteral("Warning: minor 1\nWarning: minor 2"));

    session->execute({ QStringLiteral("reply"), QStringLiteral("x"), QStringLiteral("-echo4"),
                         ExifToolSession::stderrDoneMarker },
        {}, 20);
    EXPECT_EQ(session->warningText(), std::nullopt);
    // Asking for warnings leaves the text in place: the marker can still be drained, and the
    // warnings of the command before are gone.
    EXPECT_EQ(session->drainErrorText(), ExifToolSession::stderrDoneMarker);
}

// ExifTool's summary of a read may come on standard error after the reply: it
// is no warning of the write that follows.
TEST_F(FakeSession, WarningTextLeavesOutTheLastCommandsLateText)
{
    auto session = start();
    session->execute({ QStringLiteral("late"), QStringLiteral("4 image files read") }, {}, 20);
    // Standard error now holds the late summary, the start marker, the warning and the done
    // marker, in that order. Only what lies between the two markers belongs to this command.
    session->execute({ QStringLiteral("-echo2"), ExifToolSession::stderrStartMarker, QStringLiteral("warn"),
                         QStringLiteral("1"), QStringLiteral("-echo4"), ExifToolSession::stderrDoneMarker },
        {}, 20);
    EXPECT_EQ(session->warningText(), QStringLiteral("Warning: minor 1"));

    session->execute({ QStringLiteral("late"), QStringLiteral("4 image files read") }, {}, 20);
    session->execute({ QStringLiteral("-echo2"), ExifToolSession::stderrStartMarker, QStringLiteral("reply"),
                         QStringLiteral("x"), QStringLiteral("-echo4"), ExifToolSession::stderrDoneMarker },
        {}, 20);
    EXPECT_EQ(session->warningText(), std::nullopt);
}

TEST_F(FakeSession, UnencodableCommandIsRefused)
{
    auto session = start();
    // U+D800 is half of a surrogate pair and has no UTF-8 form. The command has to fail as a
    // whole, not go out with a substitute character.
    const auto [kind, payload] = failure(*session, { QStringLiteral("reply"), QString(QChar(0xD800)) });
    EXPECT_EQ(kind, ExifToolSessionError::Kind::sessionFailed);
    EXPECT_EQ(payload, QStringLiteral("command not encodable"));
}

TEST_F(FakeSession, ShutdownAsksPolitely)
{
    auto session = start();
    const pid_t pid = startedPid();
    session->shutdown();
    // There is no waiting here: shutdown() must not return before the process has ended.
    EXPECT_TRUE(test::processGone(pid));
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("stop")).size(), 1);
    EXPECT_FALSE(session->isAlive());
}

TEST_F(FakeSession, ShutdownKillsAProcessThatIgnoresStopAndTermination)
{
    // With this set, the process ignores the stop request and also lingers for 60 s after its
    // input is closed. Together with the ignored SIGTERM, that leaves SIGKILL as the quick way to
    // end it.
    ScopedEnv ignoreStop("FAKE_IGNORE_STOP", "1");
    ScopedEnv ignoreTerm("FAKE_IGNORE_TERM", "1");
    auto session = start();
    // A reply proves that the script is past the line that ignores SIGTERM. Without this command a
    // signal could end it during startup, and the test would pass or fail by timing.
    session->execute({ QStringLiteral("reply"), QStringLiteral("up") }, {}, 20); // handlers installed
    const pid_t pid = startedPid();
    session->shutdown();
    EXPECT_TRUE(test::waitUntil([&] { return test::processGone(pid); }));
    EXPECT_FALSE(session->isAlive());
    // It was asked to stop before it was killed.
    EXPECT_EQ(test::fakeLogLines(folder, QStringLiteral("stop")).size(), 1);
}

TEST_F(FakeSession, ShutdownAfterAbandonDoesNothing)
{
    auto session = start();
    const pid_t pid = startedPid();
    // Abandoning skips the polite request, so no stop line may appear in the log, even after the
    // later shutdown().
    session->abandon();
    EXPECT_FALSE(session->isAlive());
    session->shutdown();
    EXPECT_TRUE(test::waitUntil([&] { return test::processGone(pid); }));
    EXPECT_TRUE(test::fakeLogLines(folder, QStringLiteral("stop")).isEmpty());
}

TEST_F(FakeSession, DroppingTheSessionEndsItsProcess)
{
    pid_t pid;
    {
        auto session = start();
        pid = startedPid();
        ASSERT_GT(pid, 0);
    }
    // The block held the only reference to the session, so its destructor has run and must have
    // waited for the process.
    EXPECT_TRUE(test::processGone(pid));
}

TEST_F(FakeSession, MissingPerlFailsToStart)
{
    ScopedEnv perl("VT_PERL", folder.file(QStringLiteral("no-perl")).toUtf8());
    try {
        start();
        ADD_FAILURE() << "started without Perl";
    } catch (const ExifToolSessionError& error) {
        EXPECT_EQ(error.kind(), ExifToolSessionError::Kind::sessionFailed);
        EXPECT_EQ(error.errorDescription(),
            QStringLiteral(
                "The metadata writer failed to run: Vantorelle\u2019s own Perl is missing from the "
                "app, so metadata cannot be read or written by ExifTool. Reinstall Vantorelle."));
    }
}

TEST_F(FakeSession, InterpreterThatCannotBeLaunchedFailsToStart)
{
    folder.write(QStringLiteral("not-perl"), QByteArrayLiteral("\x01\x02 not a program"));
    const QString path = folder.file(QStringLiteral("not-perl"));
    // The file is made executable so that the launch fails over its content and not over a missing
    // permission.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    ScopedEnv perl("VT_PERL", path.toUtf8());
    try {
        start();
        ADD_FAILURE() << "started a file that is no program";
    } catch (const ExifToolSessionError& error) {
        EXPECT_EQ(error.kind(), ExifToolSessionError::Kind::sessionFailed);
        // Only a non-empty payload is required, as no fixed wording is expected for this failure.
        EXPECT_FALSE(error.payload().isEmpty());
    }
}

TEST_F(FakeSession, ConfigurationArgumentsOnlyWhenTheFileExists)
{
    const QStringList stayOpen
        = { QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"), QStringLiteral("-") };
    EXPECT_EQ(ExifToolSession::processArguments(script, std::nullopt), QStringList { script } + stayOpen);
    const QString lib = folder.file(QStringLiteral("lib"));
    folder.write(QStringLiteral("Vantorelle.config"), QByteArrayLiteral("1;\n"));
    const QString config = folder.file(QStringLiteral("Vantorelle.config"));
    // The order matters: -I is an option of Perl and has to precede the script, while -config
    // belongs to ExifTool and must be its first option.
    EXPECT_EQ(ExifToolSession::processArguments(script, lib),
        (QStringList { QStringLiteral("-I"), lib, script, QStringLiteral("-config"), config } + stayOpen));
}

TEST(RealExifTool, VersionThroughTheSession)
{
    const auto tool = ReadingPool::toolLocation();
    // A missing tool fails this test; it is not skipped.
    ASSERT_TRUE(tool.has_value()) << "exiftool is not installed";
    auto session = ExifToolSession::start(tool->script, tool->lib);
    const QString reply = session->execute({ QStringLiteral("-ver") }, {}, 20);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\n\\{ready\\}\\n$")).match(reply).hasMatch())
        << reply.toStdString();
    session->shutdown();
    EXPECT_FALSE(session->isAlive());
}

} // namespace
