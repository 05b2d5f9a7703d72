/*
 * Runs copies of a single-instance application against each other, within this process, from
 * forked children and through the real executable, and checks which copy wins the election and
 * what reaches it. Most tests take one path: start() settles the role, the winner calls listen(),
 * and a later copy or forward() sends a request that comes out as openRequested or
 * activationRequested. The running copy usually lives on the test's own thread, so it answers only
 * while that thread serves events through waitUntil; blocking the thread is how a busy copy is
 * produced. Tests that use the SingleInstanceTest fixture get their own runtime folder, and the
 * last groups check the folder rules and the request format directly.
 */
#include "app/SingleInstance.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {
namespace {

using test::ScopedEnv;
using test::TempFolder;
using test::waitUntil;

// Starts the real executable as a second copy and waits for it to end, while
// this process serves as the running copy.
struct SecondCopy {
    // Stays -1 when the program did not start or did not end in time, and becomes -2 when it
    // crashed, so neither can pass for a clean exit with 0.
    int exitCode = -1;
    bool finished = false;

    SecondCopy(const QString& runtimeFolder, const QStringList& arguments, const QString& workingFolder = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        // Lets the program run where there is no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(QStringLiteral(VT_BINARY_DIR "/vantorelle"), arguments);
        if (!process.waitForStarted(10000))
            return;
        // Polls instead of blocking in waitForFinished(): the running copy is served by this same
        // thread, and the second copy would otherwise wait for an answer that cannot come.
        finished = waitUntil([&] { return process.state() == QProcess::NotRunning; });
        if (!finished) {
            process.kill();
            process.waitForFinished();
            return;
        }
        // exitCode() means something only after a normal exit, so a crash gets its own value.
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
};

class SingleInstanceTest : public ::testing::Test {
protected:
    // Must be declared before env, whose initializer reads this path; destruction runs the other
    // way, so env goes while the folder is still there.
    TempFolder runtime;
    ScopedEnv env { "XDG_RUNTIME_DIR", runtime.path().toLocal8Bit() };
};

TEST_F(SingleInstanceTest, SecondCopyHandsOverPathsInOrderAndExitsZero)
{
    SingleInstance running;
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(running.listen());
    EXPECT_EQ(running.socketPath(), runtime.path() + QStringLiteral("/vantorelle/instance"));
    // The spies must be in place before the second copy starts, because the signals are emitted
    // while SecondCopy's constructor serves events.
    QSignalSpy opened(&running, &SingleInstance::openRequested);
    QSignalSpy activated(&running, &SingleInstance::activationRequested);

    TempFolder work;
    // Covers an absolute path, a relative one and a percent-encoded file URL. The relative one
    // must be resolved against the second copy's working folder, not this process's. The test
    // never creates sub/a.jpg, so handing over cannot depend on the file existing.
    SecondCopy copy(runtime.path(),
        { QStringLiteral("/photos/b.vantorelle"), QStringLiteral("sub/./a.jpg"),
            QStringLiteral("file:///photos/with%20space.jpg") },
        work.path());
    ASSERT_TRUE(copy.finished);
    EXPECT_EQ(copy.exitCode, 0);
    // All three paths arrive in one signal, not in one signal each.
    ASSERT_EQ(opened.count(), 1);
    const QStringList expected { QStringLiteral("/photos/b.vantorelle"),
        work.path() + QStringLiteral("/sub/a.jpg"), QStringLiteral("/photos/with space.jpg") };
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
    // A launch without arguments must not show up as an openRequested with an empty list.
    EXPECT_EQ(opened.count(), 0);
}

TEST_F(SingleInstanceTest, StaleSocketOfAnEndedCopyIsTakenOver)
{
    const QString path = SingleInstance::defaultSocketPath();
    {
        // An ordinary file takes the socket's place, so nothing can be listening behind it.
        // Opening it succeeds only because defaultSocketPath() has already made the folder around
        // it.
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance running(path);
    EXPECT_EQ(running.start({ QStringLiteral("/x") }), SingleInstance::Outcome::becameRunningCopy);
    // Winning the election and listening are separate steps: until listen() is called the winner
    // accepts nothing.
    EXPECT_FALSE(running.isListening());
    EXPECT_TRUE(running.listen());
    EXPECT_TRUE(running.isListening());
}

// Connections the system accepts for the running copy while its thread does
// not take them, until the queue is full (as when many launches come during a
// long open).
struct FullQueue {
    std::vector<int> fds;

    explicit FullQueue(const QString& path)
    {
        // Zeroed first, so the path copied below without its terminator is still followed by a
        // null byte.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        // The count is only an upper bound; the loop is meant to end at the first connection that
        // is refused.
        for (int i = 0; i < 10000; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                // A non-blocking connect to a local stream socket with a full queue fails with
                // EAGAIN. Any other error leaves full false, which stops the test that needs a
                // full queue. errno is read before close(), which may change it.
                full = errno == EAGAIN;
                ::close(fd);
                return;
            }
            fds.push_back(fd);
        }
    }
    ~FullQueue()
    {
        for (int fd : fds)
            ::close(fd);
    }
    bool full = false;
};

// Tells whether the socket file was replaced: a new file under the same name normally has another
// inode. It looks at the entry itself, not at a link's target, and gives 0 on failure, so callers
// that compare results should first rule out 0.
ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Hands a request over from another thread while this one serves the running copy.
bool forwardFromAnotherThread(const QString& path, const QStringList& items)
{
    // forward() blocks until it is answered, and the answer comes from the calling thread, so it
    // has to run elsewhere while waitUntil serves events here.
    auto handedOver = std::async(std::launch::async, [&] { return SingleInstance::forward(path, items); });
    test::waitUntil(
        [&] { return handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // Waits for the thread even if waitUntil gave up first, so path and items, captured by
    // reference, outlive their use.
    return handedOver.get();
}

// Joins the lists of all calls, so a test can compare what was opened however many signals carried
// it.
QStringList openedItems(const QSignalSpy& spy)
{
    QStringList items;
    for (const QList<QVariant>& call : spy)
        items += call.first().toStringList();
    return items;
}

TEST_F(SingleInstanceTest, BusyCopyIsWaitedForThenReportedNeverReplaced)
{
    SingleInstance running;
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(running.listen());
    QSignalSpy opened(&running, &SingleInstance::openRequested);
    const ino_t socket = inodeOf(running.socketPath());
    ASSERT_NE(socket, 0u);

    // This thread is busy in start(), so the running copy cannot answer: once
    // with a free queue of connections, once with a full one.
    for (const bool fillQueue : { false, true }) {
        // Closes its connections at the end of each pass, before the running copy is served again
        // below.
        std::optional<FullQueue> queue;
        if (fillQueue) {
            queue.emplace(running.socketPath());
            ASSERT_TRUE(queue->full);
        }
        SingleInstance later(running.socketPath());
        // start() blocks the only thread that could answer it, so the patience set here is what
        // ends the wait.
        later.setPatience(std::chrono::milliseconds(600));
        int waits = 0;
        later.waiting = [&] { ++waits; };
        EXPECT_EQ(later.start({ QStringLiteral("/abandoned") }), SingleInstance::Outcome::noAnswer)
            << fillQueue;
        // The callback reports once that a wait has begun, not once per attempt.
        EXPECT_EQ(waits, 1);
        // A copy that lost the election must not listen, or it would take the socket away from the
        // live one; the unchanged inode confirms that it did not.
        EXPECT_FALSE(later.listen());
        EXPECT_EQ(inodeOf(running.socketPath()), socket);
    }

    // Once free, the copy serves later launches; what was given up on is not opened.
    EXPECT_TRUE(running.isListening());
    ASSERT_TRUE(forwardFromAnotherThread(running.socketPath(), { QStringLiteral("/good") }));
    ASSERT_TRUE(test::waitUntil([&] { return openedItems(opened).contains(QStringLiteral("/good")); }));
    // Gives a late "/abandoned" one more chance to surface before the exact comparison, which
    // could otherwise pass merely by looking too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(openedItems(opened), QStringList { QStringLiteral("/good") });
}

// A process forked from this one that may only make system calls: made for
// clients that must not share this process's descriptors.
struct ForkedClient {
    pid_t pid = -1;

    // The body's result becomes the child's exit status. _exit() skips exit handlers and the
    // flushing of inherited output buffers, which belong to the parent. The child has only the
    // forking thread, so a lock held by another thread at that moment would stay locked; hence the
    // limit to system calls.
    explicit ForkedClient(const std::function<int()>& body)
    {
        pid = ::fork();
        if (pid == 0)
            ::_exit(body());
    }
    ~ForkedClient()
    {
        // The guard matters: after a failed fork or a finished exitStatus() pid is -1, and
        // kill(-1, SIGKILL) would signal every process this user may signal.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Serves this thread's events until the client ends; its exit status, or -1.
    int exitStatus()
    {
        int status = 0;
        // WNOHANG makes waitpid() return 0 while the child runs, so events are served between
        // polls. On a timeout pid is kept, and the destructor kills and reaps the child.
        if (!test::waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }))
            return -1;
        // Once reaped, the number may go to another process, so the destructor must not signal it.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Uses plain system calls only, so that a ForkedClient may call it. The socket is blocking: with a
// full queue connect() waits for room instead of failing as it does in FullQueue.
int connectTo(const sockaddr_un& address)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Loops because a stream may deliver a line in pieces, and asks only for the bytes still missing,
// so nothing after the expected text is consumed. End of stream and errors both give false. The
// expected text must fit in 16 bytes; "accepted\n" takes 9.
bool readExactly(int fd, const char* expected)
{
    char got[16] {};
    const size_t length = std::strlen(expected);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, got + done, length - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return std::memcmp(got, expected, length) == 0;
}

// Meaningful as a difference from an earlier count, since the process has descriptors of its own
// besides those under test.
int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// A local client of the same user holds far more connections open than the
// running copy has descriptors for: the copy keeps listening at its socket, holds
// few of them, and a later launch still gets through.
TEST_F(SingleInstanceTest, AFloodOfSilentConnectionsNeverEndsTheServer)
{
    constexpr int kFlood = 1500;
    for (const bool fewDescriptors : { false, true }) {
        SingleInstance running;
        ASSERT_EQ(running.start({}), SingleInstance::Outcome::becameRunningCopy);
        ASSERT_TRUE(running.listen());
        QSignalSpy opened(&running, &SingleInstance::openRequested);
        const ino_t socket = inodeOf(running.socketPath());
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(running.socketPath());
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        // Encoded before the fork, because the child may not allocate memory.
        const QByteArray request = SingleInstance::encodeRequest({ QStringLiteral("/good") });

        int ready[2], hold[2];
        // The ready pipe is non-blocking since it is read inside waitUntil, where an empty pipe
        // must simply mean "not yet". The hold pipe blocks, because the child is meant to sleep on
        // it.
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC | O_NONBLOCK), 0);
        ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
        // Counted after the listener and both pipes are open, so that growth from here on comes
        // from accepted connections.
        const int before = openDescriptors();
        rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit saved = limit;
        // With few descriptors, accepting fails long before the flood ends.
        if (fewDescriptors) {
            // With 30 descriptors open and no gaps the limit becomes 46, which leaves room for 16
            // more against 1500 connections. Only the soft limit is lowered, so it can be raised
            // again without privileges.
            limit.rlim_cur = rlim_t(before + 16);
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        }

        // Connects kFlood times, says how many it holds, and holds them until told.
        ForkedClient flood([&] {
            // Only the test's end of the hold pipe may keep it open.
            ::close(hold[1]);
            // The child inherits the lowered soft limit but needs a descriptor for each
            // connection, so it raises its own limit to the hard one.
            rlimit all { saved.rlim_max, saved.rlim_max };
            ::setrlimit(RLIMIT_NOFILE, &all);
            int held = 0;
            // The descriptors are not stored; they close when the child exits. Once the queue is
            // full each connect waits until the parent accepts, so progress depends on the parent
            // serving events.
            while (held < kFlood && connectTo(address) >= 0)
                ++held;
            // A write this small to a pipe is atomic, so the parent reads the whole number or
            // nothing. It is sent even if the loop stopped short, so a failure shows how far it
            // got.
            [[maybe_unused]] ssize_t n = ::write(ready[1], &held, sizeof held);
            char byte;
            // No byte is ever sent: the read returns when the last write end of the pipe closes,
            // which is the signal to exit.
            n = ::read(hold[0], &byte, 1);
            return 0;
        });
        int held = 0;
        // The running copy accepts connections only while this wait serves events, so the flood
        // advances during it.
        ASSERT_TRUE(test::waitUntil([&] { return ::read(ready[0], &held, sizeof held) == sizeof held; }))
            << fewDescriptors;
        EXPECT_EQ(held, kFlood) << fewDescriptors;

        ForkedClient good([&] {
            // The child inherits the copy's full descriptor table and its low limit.
            rlimit all { saved.rlim_max, saved.rlim_max };
            ::setrlimit(RLIMIT_NOFILE, &all);
            const int fd = connectTo(address);
            // The order of the exchange is fixed: the server greets with "ready\n", the client
            // sends its request, the server answers "accepted\n". Exit status 1 means it failed
            // before the request was fully sent, 2 that the request was not accepted.
            if (fd < 0 || !readExactly(fd, "ready\n")
                || ::write(fd, request.constData(), size_t(request.size())) != request.size())
                return 1;
            return readExactly(fd, "accepted\n") ? 0 : 2;
        });
        EXPECT_EQ(good.exitStatus(), 0) << fewDescriptors;
        // The flood still holds its connections at this point, so the bound shows that the copy
        // let go of those beyond its limit, with a margin of four.
        EXPECT_LE(openDescriptors(), before + SingleInstance::kMaxWaitingConnections + 4) << fewDescriptors;
        EXPECT_TRUE(running.isListening()) << fewDescriptors;
        EXPECT_EQ(inodeOf(running.socketPath()), socket) << fewDescriptors;
        ASSERT_TRUE(test::waitUntil([&] { return openedItems(opened).contains(QStringLiteral("/good")); }));

        ::setrlimit(RLIMIT_NOFILE, &saved);
        // Closing hold[1] is what releases the flood child, so this must come before its exit
        // status is awaited.
        for (int fd : { ready[0], ready[1], hold[0], hold[1] })
            ::close(fd);
        EXPECT_EQ(flood.exitStatus(), 0);
    }
}

TEST_F(SingleInstanceTest, RunningCopyKeepsTheElectionForItsWholeRun)
{
    SingleInstance running;
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(running.listen());
    // Its socket is gone (say, a cleaner removed it): a later launch still may not take over.
    ASSERT_TRUE(QFile::remove(running.socketPath()));
    // With no socket left to find, only the election itself can stop this copy, so the claim has
    // to rest on more than the socket file.
    SingleInstance later(running.socketPath());
    later.setPatience(std::chrono::milliseconds(200));
    EXPECT_EQ(later.start({ QStringLiteral("/x") }), SingleInstance::Outcome::noAnswer);
    EXPECT_FALSE(later.listen());
    EXPECT_FALSE(QFileInfo::exists(running.socketPath()));
}

TEST_F(SingleInstanceTest, ElectionIsFreeAgainWhenTheRunningCopyEnds)
{
    // The inner block ends the first copy's life without a call to resign(), so its destructor
    // alone has to release the election.
    const QString path = SingleInstance::defaultSocketPath();
    {
        SingleInstance first(path);
        ASSERT_EQ(first.start({}), SingleInstance::Outcome::becameRunningCopy);
        ASSERT_TRUE(first.listen());
    }
    SingleInstance next(path);
    next.setPatience(std::chrono::milliseconds(200));
    EXPECT_EQ(next.start({}), SingleInstance::Outcome::becameRunningCopy);
    EXPECT_TRUE(next.listen());
}

TEST_F(SingleInstanceTest, ACopyThatBeganToQuitNeverHoldsUpTheNext)
{
    // Stays alive to the end of the test, so the election can only have been freed by resign(),
    // not by the destructor.
    SingleInstance quitting;
    ASSERT_EQ(quitting.start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(quitting.listen());
    // Its process may never end (a call stuck on a hung share): it lets go as it begins to quit.
    quitting.resign();
    EXPECT_FALSE(quitting.isListening());
    SingleInstance next(quitting.socketPath());
    int waits = 0;
    next.waiting = [&] { ++waits; };
    EXPECT_EQ(next.start({ QStringLiteral("/a.jpg") }), SingleInstance::Outcome::becameRunningCopy);
    // The next copy must win at once, without even reporting a wait.
    EXPECT_EQ(waits, 0);
    ASSERT_TRUE(next.listen());
    QSignalSpy opened(&next, &SingleInstance::openRequested);
    ASSERT_TRUE(forwardFromAnotherThread(next.socketPath(), { QStringLiteral("/b.jpg") }));
    EXPECT_EQ(openedItems(opened), QStringList { QStringLiteral("/b.jpg") });
}

// Run by the next test in a process of its own: holds the election without
// ever answering, and on a line on its input ends its main thread while
// another thread lives on, as a copy that quit or was killed does while a
// call of it is stuck in the kernel.
TEST(SingleInstanceHolder, HoldsTheElectionThenLosesItsMainThread)
{
    // The path comes from the test that launches this one; in an ordinary run the variable is not
    // set and the test skips itself.
    const QByteArray path = qgetenv("VT_TEST_HOLD_ELECTION");
    if (path.isEmpty())
        GTEST_SKIP() << "run by AHolderWithoutAMainThreadIsTakenOverAtOnce";
    // Never deleted, because destroying it would give up the election that has to outlast the main
    // thread.
    auto* holder = new SingleInstance(QString::fromLocal8Bit(path));
    ASSERT_EQ(holder->start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(holder->listen());
    std::printf("holding\n");
    // Output to a pipe is buffered in blocks, so without the flush the parent would not see the
    // line while this process waits for input.
    std::fflush(stdout);
    char line = 0;
    while (::read(0, &line, 1) < 0 && errno == EINTR) { }
    // The sleeping thread keeps the process alive, and with it the socket and the lock. The raw
    // exit call that follows ends only the calling thread, whereas returning from main or calling
    // exit() would end the whole process.
    std::thread([] {
        for (;;)
            ::pause();
    }).detach();
    ::syscall(SYS_exit, 0);
}

TEST_F(SingleInstanceTest, AHolderWithoutAMainThreadIsTakenOverAtOnce)
{
    const QString path = SingleInstance::defaultSocketPath();
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VT_TEST_HOLD_ELECTION"), path);
    holder.setProcessEnvironment(env);
    // Starts this same test program again, limited by the filter to the holder test.
    holder.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=SingleInstanceHolder.HoldsTheElectionThenLosesItsMainThread") });
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray said;
    ASSERT_TRUE(waitUntil([&] {
        // The output is collected over several rounds because the test framework prints its own
        // lines first and "holding" may arrive in parts. A holder that died ends the wait early,
        // and the assertion then shows what it said.
        holder.waitForReadyRead(50);
        said += holder.readAllStandardOutput();
        return said.contains("holding") || holder.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(said.contains("holding")) << said.toStdString();
    const pid_t pid = pid_t(holder.processId());

    // Busy while its main thread lives: waited for, never replaced.
    EXPECT_FALSE(SingleInstance::isHolderGone(pid));
    {
        SingleInstance later(path);
        later.setPatience(std::chrono::milliseconds(300));
        EXPECT_EQ(later.start({ QStringLiteral("/abandoned") }), SingleInstance::Outcome::noAnswer);
    }

    holder.write("\n");
    // The main thread ends some time after the line is written, so its end has to be awaited.
    ASSERT_TRUE(waitUntil([&] { return SingleInstance::isHolderGone(pid); }));
    // Its socket still takes connections that nobody accepts, and it still
    // holds the lock; the next copy takes over without waiting out its patience.
    SingleInstance next(path);
    next.setPatience(std::chrono::seconds(30));
    int waits = 0;
    next.waiting = [&] { ++waits; };
    EXPECT_EQ(next.start({ QStringLiteral("/a.jpg") }), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(next.listen());
    QSignalSpy opened(&next, &SingleInstance::openRequested);
    ASSERT_TRUE(forwardFromAnotherThread(path, { QStringLiteral("/b.jpg") }));
    EXPECT_EQ(openedItems(opened), QStringList { QStringLiteral("/b.jpg") });

    // A third copy hands over to the new holder; it never takes over from a live one.
    SingleInstance third(path);
    third.setPatience(std::chrono::milliseconds(300));
    // While start() blocks this thread the new holder cannot answer, so the check rules out a
    // takeover without fixing which other outcome results.
    EXPECT_NE(third.start({}), SingleInstance::Outcome::becameRunningCopy);
    // The holder's remaining thread pauses forever, so it ends only when killed.
    holder.kill();
    holder.waitForFinished();
}

TEST(SingleInstanceHolderTest, OnlyAProcessWithoutAMainThreadIsGone)
{
    EXPECT_FALSE(SingleInstance::isHolderGone(::getpid()));
    // An id of 0 is not taken as gone, so it gives no ground for a takeover.
    EXPECT_FALSE(SingleInstance::isHolderGone(0));
    // A process that ended and was reaped is gone.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    // The child must be reaped first: until then it remains in the process table as a zombie.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(SingleInstance::isHolderGone(child));
}

TEST_F(SingleInstanceTest, SecondCopySaysWhenTheRunningCopyDoesNotAnswer)
{
    SingleInstance running;
    ASSERT_EQ(running.start({}), SingleInstance::Outcome::becameRunningCopy);
    ASSERT_TRUE(running.listen());
    // The election stays held while the way to reach its holder is gone, so the second copy can
    // neither take over nor hand anything over.
    ASSERT_TRUE(QFile::remove(running.socketPath()));

    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    copy.setProcessEnvironment(env);
    copy.start(QStringLiteral(VT_BINARY_DIR "/vantorelle"), { QStringLiteral("/photos/a.jpg") });
    // Blocking is fine here, unlike in SecondCopy: with the socket removed, the running copy has
    // nothing to answer. The limit has to be longer than the program's own patience.
    ASSERT_TRUE(copy.waitForFinished(60000));
    EXPECT_EQ(copy.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(copy.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("already running but is not answering"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Nothing was opened"))) << said.toStdString();
}

// A listener of another user's, where ours should be.
TEST_F(SingleInstanceTest, NothingIsHandedToAnotherUsersSocket)
{
    const QString python = test::findTool(QStringLiteral("python3"));
    if (::getuid() != 0 || python.isEmpty())
        GTEST_SKIP() << "needs root (to listen as another user) and python3";
    const QString path = runtime.file(QStringLiteral("impostor"));
    // Bound as root, listening as nobody: the listener's credentials are nobody's.
    QProcess impostor;
    // The script greets like a real server, so a client that looked only at the greeting would
    // send its paths. It serves one connection and then prints how many bytes it received, which
    // the last check expects to be 0.
    impostor.start(python,
        { QStringLiteral("-c"),
            QStringLiteral("import os, socket, sys\n"
                           "s = socket.socket(socket.AF_UNIX)\n"
                           "s.bind(sys.argv[1])\n"
                           "os.setgid(65534); os.setuid(65534)\n"
                           "s.listen(5)\n"
                           "print('listening', flush=True)\n"
                           "c, _ = s.accept()\n"
                           "c.settimeout(5)\n"
                           "got = b''\n"
                           "try:\n"
                           "    c.sendall(b'ready\\n')\n"
                           "    while True:\n"
                           "        part = c.recv(65536)\n"
                           "        if not part: break\n"
                           "        got += part\n"
                           "        c.sendall(b'accepted\\n')\n"
                           "except OSError: pass\n"
                           "print(len(got), flush=True)\n"),
            path });
    ASSERT_TRUE(impostor.waitForReadyRead(10000));
    // Read before any client starts, so the socket is surely listening by then.
    ASSERT_EQ(impostor.readLine().trimmed(), "listening");

    SingleInstance client(path);
    client.setPatience(std::chrono::milliseconds(300));
    EXPECT_EQ(client.start({ QStringLiteral("/photos/private.jpg") }), SingleInstance::Outcome::unsafe);
    EXPECT_TRUE(client.problem().contains(QStringLiteral("another user"))) << client.problem().toStdString();
    EXPECT_FALSE(SingleInstance::forward(path, { QStringLiteral("/photos/private.jpg") }, 300));
    ASSERT_TRUE(impostor.waitForFinished(20000));
    EXPECT_EQ(impostor.readAllStandardOutput().trimmed(), "0");
}

// Without XDG_RUNTIME_DIR the socket goes in a per-user folder of the temporary
// folder, which anyone could make first: it is used only when it is this user's own.
TEST(SingleInstanceFolderTest, FallbackFolderIsUsedOnlyWhenPrivate)
{
    TempFolder temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().toLocal8Bit());
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", QByteArray());
    const QString folder = temp.file(QStringLiteral("vantorelle-run-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(folder);

    // make puts the folder into the state to be tested after the previous one was cleared; usable
    // says whether defaultSocketPath() should accept it.
    struct Case {
        const char* name;
        std::function<void()> make;
        bool usable;
    };
    TempFolder elsewhere;
    // chmod() sets the exact bits where mkdir() would let the umask remove some. Mode 0710 gives
    // others nothing and the group only the search bit, yet that is enough for refusal. The link
    // is refused although its target is private.
    const std::vector<Case> cases = {
        { "absent", [] {}, true },
        { "private", [&] { ::mkdir(native.constData(), 0700); }, true },
        { "open to others",
            [&] {
                ::mkdir(native.constData(), 0700);
                ::chmod(native.constData(), 0755);
            },
            false },
        { "open to the group",
            [&] {
                ::mkdir(native.constData(), 0700);
                ::chmod(native.constData(), 0710);
            },
            false },
        { "a link to a private folder",
            [&] {
                ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
                ::symlink(QFile::encodeName(elsewhere.path()).constData(), native.constData());
            },
            false },
        { "a file", [&] { QFile(folder).open(QIODevice::WriteOnly); }, false },
        { "another user's",
            [&] {
                ::mkdir(native.constData(), 0700);
                // Only root can give the folder away; for any other user it stays their own
                // private folder, which is why that case then counts as usable.
                if (::getuid() == 0)
                    ::chown(native.constData(), 65534, 65534);
            },
            ::getuid() != 0 },
    };
    for (const Case& c : cases) {
        // The previous case may have left a file, a link or a folder. The link is removed first,
        // without touching its target; otherwise the recursive removal would reach through it into
        // elsewhere.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        ::rmdir(native.constData());
        c.make();
        QString problem;
        const QString path = SingleInstance::defaultSocketPath(&problem);
        if (c.usable) {
            EXPECT_EQ(path, folder + QStringLiteral("/instance")) << c.name;
            struct stat st { };
            // Inspects the entry itself, so a link would not pass for a folder. In the "absent"
            // case this checks the folder that defaultSocketPath() has just made.
            ASSERT_EQ(::lstat(native.constData(), &st), 0) << c.name;
            EXPECT_TRUE(S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700 && st.st_uid == ::getuid())
                << c.name;
        } else {
            EXPECT_TRUE(path.isEmpty()) << c.name << " gave " << path.toStdString();
            EXPECT_TRUE(problem.contains(folder)) << c.name << ": " << problem.toStdString();
            // An instance built on the refused, empty path must report unsafe rather than run
            // without an election.
            SingleInstance instance(path);
            EXPECT_EQ(instance.start({}), SingleInstance::Outcome::unsafe) << c.name;
        }
    }
    QFile::remove(folder);
}

TEST(SingleInstanceFolderTest, RuntimeFolderOpenToOthersIsRefused)
{
    TempFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString folder = runtime.file(QStringLiteral("vantorelle"));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    // A separate chmod() is needed: with a umask of 022, mkdir() alone would turn 0777 into 0755.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    QString problem;
    EXPECT_TRUE(SingleInstance::defaultSocketPath(&problem).isEmpty());
    EXPECT_TRUE(problem.contains(folder)) << problem.toStdString();
}

TEST(SingleInstanceRequestTest, DecodingChecksFramingAndItems)
{
    QStringList items;
    // Six items go in and two come out: the first path is tidied to "/a/c" and the license address
    // is kept, while the relative path, the http address, the empty item and the one with a null
    // character are dropped. The explicit length 6 keeps the null inside the string; without it
    // the item would end there and become the acceptable "/nul".
    const QByteArray good = SingleInstance::encodeRequest({ QStringLiteral("/a//b/../c"),
        QStringLiteral("relative/x"), QStringLiteral("vantorelle://license/zlib"),
        QStringLiteral("http://example.invalid/x"), QString(), QString::fromUtf8("/nul\0x", 6) });
    ASSERT_TRUE(SingleInstance::decodeRequest(good, &items));
    EXPECT_EQ(items, (QStringList { QStringLiteral("/a/c"), QStringLiteral("vantorelle://license/zlib") }));

    // A bad item is merely left out, but bad framing rejects the whole request. The explicit sizes
    // keep null bytes from cutting the data short. The four 0xff bytes, read as an unsigned
    // length, claim 4294967295 bytes where two follow.
    const QByteArray badCases[] = {
        QByteArray(), QByteArray("\x00\x00", 2),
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
