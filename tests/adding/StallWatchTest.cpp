/*
 * Checks a guard that runs work while watching its progress and throws Stalled to the caller once
 * nothing has moved for a given time. The work reports progress through a Token, and a fake clock
 * lets most timing tests decide when time passes, so no real seconds are spent. Semaphores fix the
 * order between the work and the watcher's ticks. The later tests cover a file copy that counts
 * its bytes into such a token and stops once the token is abandoned.
 */
#include "adding/StallWatch.h"
#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace vt {
namespace {

using namespace std::chrono_literals;
using StallWatch::Token;

// A clock that moves only when the watcher ticks: each tick that finds the
// work still running advances it by 0.25 s. `onTick` may act for the work
// before the tick is judged.
struct FakeClock {
    std::chrono::steady_clock::time_point time {};
    int ticks = 0;
    std::function<bool(std::binary_semaphore&)> onTick;

    // Gives the guard two functions: one tells the time, the other waits for one tick and returns
    // true if the work has ended. Both hold a pointer to this object, so it must outlive the run
    // that uses them.
    StallWatch::Clock clock()
    {
        return StallWatch::Clock {
            [this] { return time; },
            [this](std::binary_semaphore& ended, std::chrono::milliseconds tick) {
                // The end is signalled once. A hook that acquires `ended` must therefore return
                // true, because the attempt below would no longer find the signal.
                if (onTick && onTick(ended))
                    return true;
                if (ended.try_acquire())
                    return true;
                // Time moves only on a tick that found the work unfinished, so `ticks` times the
                // tick length is the fake time elapsed.
                time += tick;
                ++ticks;
                return false;
            },
        };
    }
};

TEST(StallWatchTest, WorkThatEndsQuicklyIsAnsweredWithoutATick)
{
    FakeClock fake;
    // Wait for the real end: the watcher must see it without a timed-out tick.
    fake.onTick = [](std::binary_semaphore& ended) { return ended.try_acquire_for(30s); };
    const int answer = StallWatch::run(
        1.0, [](Token&) { return 42; }, fake.clock());
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(fake.ticks, 0);
}

TEST(StallWatchTest, WorkWithoutProgressIsGivenUpAtTheFirstTickAtOrAfterTheLimit)
{
    // Ticks are 0.25 s long. A limit of 1.0 is met exactly at the fourth tick; for 0.9 the third
    // gives only 0.75, so the fourth decides; a limit of 0.0 is met at the first.
    for (const auto& [limit, ticks] : { std::pair { 1.0, 4 }, std::pair { 0.9, 4 }, std::pair { 0.0, 1 } }) {
        SCOPED_TRACE(limit);
        FakeClock fake;
        // The work outlives the call that gave it up, so what it uses is held by shared pointers
        // that the lambda copies.
        auto release = std::make_shared<std::binary_semaphore>(0);
        auto finished = std::make_shared<std::binary_semaphore>(0);
        auto sawAbandoned = std::make_shared<bool>(false);
        EXPECT_THROW(StallWatch::run(
                         limit,
                         [=](Token& token) {
                             // The work is held here until run() has thrown, so the token is
                             // certain to have been abandoned when it is read.
                             release->acquire();
                             *sawAbandoned = token.abandoned();
                             finished->release();
                             return 1;
                         },
                         fake.clock()),
            StallWatch::Stalled);
        EXPECT_EQ(fake.ticks, ticks);
        // The work goes on after the stall and ends without harm.
        release->release();
        // Waiting for this signal also orders the memory access: the plain bool is written before
        // the release and read after the acquire.
        ASSERT_TRUE(finished->try_acquire_for(30s));
        EXPECT_TRUE(*sawAbandoned);
    }
}

TEST(StallWatchTest, WorkThatKeepsMovingIsNeverGivenUp)
{
    FakeClock fake;
    std::binary_semaphore step { 0 };
    std::binary_semaphore stepped { 0 };
    // Each tick lets the work take one step and waits until its progress is recorded before the
    // tick is judged, so no tick can find the work idle by chance. After 40 ticks, the next call
    // releases the last step and waits for the end.
    fake.onTick = [&](std::binary_semaphore& ended) {
        step.release();
        if (fake.ticks < 40) {
            stepped.acquire();
            return false;
        }
        return ended.try_acquire_for(30s);
    };
    const QString answer = StallWatch::run(
        1.0,
        [&](Token& token) {
            for (int i = 0; i < 40; ++i) {
                step.acquire();
                token.add(i % 2 == 0 ? 5 : -5); // back and forth still counts
                stepped.release();
            }
            // Takes the extra release made by the hook's 41st call. Without this wait the work
            // could end while the watcher was still ticking.
            step.acquire();
            return QStringLiteral("done");
        },
        fake.clock());
    EXPECT_EQ(answer, QStringLiteral("done"));
    EXPECT_EQ(fake.ticks, 40); // ten seconds of fake time against a limit of one
}

TEST(StallWatchTest, TheWorksOwnErrorReachesTheCaller)
{
    FakeClock fake;
    std::binary_semaphore go { 0 };
    // The first three calls time out, giving 0.75 s of fake time, well under the limit of 5. The
    // fourth lets the work throw, so the error comes from the work and not from a stall.
    fake.onTick = [&](std::binary_semaphore& ended) {
        if (fake.ticks < 3)
            return false;
        go.release();
        return ended.try_acquire_for(30s);
    };
    try {
        StallWatch::run(
            5.0,
            [&](Token&) {
                go.acquire();
                throw std::runtime_error("the disk said no");
            },
            fake.clock());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the disk said no");
    }
    EXPECT_EQ(fake.ticks, 3);
}

TEST(StallWatchTest, RunsOnTheRealClockToo)
{
    bool ran = false;
    // No clock is passed, so the guard uses its default one and the limit is in real seconds.
    StallWatch::run(5.0, [&](Token& token) {
        token.add(1);
        ran = true;
    });
    EXPECT_TRUE(ran);
}

// A file system that stops answering (a share gone away) leaves the caller
// waiting no longer than the limit; the call blocked in it is left behind and
// ends once the folder answers again.
TEST(StallWatchTest, AFolderThatStopsAnsweringIsGivenUp)
{
    test::HungShare drive;
    if (!drive.skipReason().isEmpty())
        GTEST_SKIP() << drive.skipReason().toStdString();
    // The temporary QFile creates an empty file in the backing folder and closes it at once. The
    // check through the mount point below shows that the share answers before it is made to hang.
    ASSERT_TRUE(QFile(drive.backing() + QStringLiteral("/photo.jpg")).open(QIODevice::WriteOnly));
    const QString path = drive.mountPoint() + QStringLiteral("/photo.jpg");
    ASSERT_TRUE(QFile::exists(path));
    drive.hang();
    // A name not looked up before: the kernel asks the folder itself.
    const QString other = drive.mountPoint() + QStringLiteral("/other.jpg");
    EXPECT_THROW(StallWatch::run(0.5, [&](Token&) { return QFile::exists(other); }), StallWatch::Stalled);
    drive.answer();
    // Once the folder answers, a new run on the known path succeeds. Its limit is only an upper
    // bound, and the call normally returns much sooner.
    EXPECT_TRUE(StallWatch::run(30.0, [&](Token&) { return QFile::exists(path); }));
}

struct StallCopyTest : ::testing::Test {
    test::TempFolder folder;
    QString source = folder.file(QStringLiteral("source.bin"));
    QString destination = folder.file(QStringLiteral("destination.bin"));

    // Random content makes a lost, repeated or misplaced piece show up when the files are
    // compared. The array may start uninitialised because the loop sets every byte, each to a
    // value from 0 to 255.
    QByteArray noise(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }
};

TEST_F(StallCopyTest, CopiesEveryByteAndCountsThem)
{
    const QByteArray bytes = noise(200000);
    ASSERT_TRUE(folder.write(QStringLiteral("source.bin"), bytes));
    Token token;
    StallWatch::copy(source, destination, token);
    EXPECT_EQ(token.count(), 200000);
    EXPECT_EQ(folder.read(QStringLiteral("destination.bin")), bytes);
}

TEST_F(StallCopyTest, AnExistingFileIsNeverWrittenOver)
{
    const QByteArray original = noise(3000);
    ASSERT_TRUE(folder.write(QStringLiteral("source.bin"), noise(1000)));
    ASSERT_TRUE(folder.write(QStringLiteral("destination.bin"), original));
    // The second target is the source itself. Opening it with truncation would empty it before the
    // first read, so the refusal has to come from creating the destination, and the source must
    // keep its 1000 bytes.
    for (const QString& target : { destination, source }) {
        Token token;
        try {
            StallWatch::copy(source, target, token);
            FAIL() << "no error";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), EEXIST);
        }
    }
    EXPECT_EQ(folder.read(QStringLiteral("destination.bin")), original);
    EXPECT_EQ(folder.read(QStringLiteral("source.bin")).size(), 1000);
}

TEST_F(StallCopyTest, AnEmptySourceGivesAnEmptyDestination)
{
    ASSERT_TRUE(folder.write(QStringLiteral("source.bin"), {}));
    Token token;
    StallWatch::copy(source, destination, token);
    EXPECT_EQ(token.count(), 0);
    EXPECT_TRUE(QFile::exists(destination));
    EXPECT_EQ(QFile(destination).size(), 0);
}

TEST_F(StallCopyTest, AnAbandonedTokenStopsBeforeReading)
{
    ASSERT_TRUE(folder.write(QStringLiteral("source.bin"), noise(1000)));
    Token token;
    token.abandon();
    EXPECT_THROW(StallWatch::copy(source, destination, token), StallWatch::Stalled);
    // The destination is created before the token is looked at, so giving up at this point leaves
    // an empty file behind.
    EXPECT_TRUE(QFile::exists(destination));
    EXPECT_EQ(QFile(destination).size(), 0);
    EXPECT_EQ(token.count(), 0);
}

TEST_F(StallCopyTest, AMissingSourceGivesItsErrno)
{
    Token token;
    try {
        StallWatch::copy(source, destination, token);
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        // The code inside the system_error is the plain errno value, so callers can tell a missing
        // source from an existing destination, which gives EEXIST.
        EXPECT_EQ(error.code().value(), ENOENT);
    }
}

TEST_F(StallCopyTest, AWatchedCopyThatStallsStopsAtItsNextChunk)
{
    ASSERT_TRUE(folder.write(QStringLiteral("source.bin"), noise(200000)));
    FakeClock fake;
    // The copy has been given up before it starts; it must stop on its own.
    fake.onTick = [&](std::binary_semaphore&) { return false; };
    auto gate = std::make_shared<std::binary_semaphore>(0);
    // Three states are kept apart: no value while the work has not finished, false if the copy ran
    // to its end, true if it stopped as abandoned.
    auto outcome = std::make_shared<std::optional<bool>>();
    auto finished = std::make_shared<std::binary_semaphore>(0);
    // Local copies are needed because [=] would capture `this` for the members, not the strings,
    // and so tie work that outlives run() to the fixture.
    const QString from = source;
    const QString to = destination;
    EXPECT_THROW(StallWatch::run(
                     0.5,
                     [=](Token& token) {
                         gate->acquire();
                         try {
                             StallWatch::copy(from, to, token);
                             *outcome = false;
                         } catch (const StallWatch::Stalled&) {
                             *outcome = true;
                         }
                         finished->release();
                     },
                     fake.clock()),
        StallWatch::Stalled);
    // Opened only after run() has thrown, so the copy starts with a token that is already
    // abandoned and writes no byte.
    gate->release();
    ASSERT_TRUE(finished->try_acquire_for(30s));
    EXPECT_EQ(*outcome, std::optional<bool>(true));
    EXPECT_EQ(QFile(destination).size(), 0);
}

} // namespace
} // namespace vt
