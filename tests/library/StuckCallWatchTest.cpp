/*
 * Runs a stuck-call watch against a real mounted share while time moves only when a test adds to a
 * fake clock. A call object put in scope counts as under way until it is destroyed, and each look
 * at the watch then compares ages on that clock. The results are read back from the probe count,
 * the library's transient status and the abandoned flag. The last test needs no share and checks
 * the call register alone.
 */
#include "library/StuckCallWatch.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileCalls.h"
#include "filestate/FileStateWords.h"
#include "library/ImageLibrary.h"
#include "support/HungShare.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vt {
namespace {

using namespace std::chrono_literals;

// A run's calls on a real share, over a fake clock and a drive status whose
// probe answers as the test says, asked at once.
struct Watched {
    test::HungShare share;
    std::chrono::steady_clock::time_point now {};
    bool answers = true;
    int probes = 0;
    // These callbacks capture this, so a Watched has to stay where it was built: a copy would
    // still read the first one's clock and answer.
    DriveStatus drives { {
        [](const QString&) { return std::optional<QString>(QStringLiteral("fuse.sshfs")); },
        [this](const QString&) {
            ++probes;
            return answers;
        },
        [this] { return now; },
        [](std::function<void()> work) { work(); },
        [](const QString&, bool) {},
        [this] { return silentSince(); },
        [](std::chrono::milliseconds, std::function<void()>) {},
    } };
    std::shared_ptr<FileCalls> calls = std::make_shared<FileCalls>([this] { return now; });
    ImageLibrary library;
    // Built from the three members above it, so it has to stay declared after them.
    StuckCallWatch watch { library, calls, drives };

    QDateTime silentSince() const { return QDateTime(QDate(2026, 12, 30), QTime(2, 14)); }
    QString file() const { return share.mountPoint() + QStringLiteral("/a.jpg"); }
    QString said() const { return library.transientStatus->value_or(QString()); }
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper.
#define SKIP_WITHOUT_SHARE(watched)                                                                          \
    if (!(watched).share.skipReason().isEmpty()) {                                                           \
        std::printf("skipped: %s\n", qPrintable((watched).share.skipReason()));                              \
        GTEST_SKIP() << (watched).share.skipReason().toStdString();                                          \
    }

TEST(StuckCallWatchTest, ACallAsLongAsAProbeHasItsDriveAskedOnceAndASilentDriveIsNamed)
{
    Watched w;
    SKIP_WITHOUT_SHARE(w);
    {
        const FileCalls::Call call = w.calls->begin(w.file());
        w.now += 2900ms;
        EXPECT_FALSE(w.watch.look(false));
        EXPECT_EQ(w.probes, 0);

        // The age is now 2900 + 100 ms, exactly 3 s, so the limit itself already counts as long.
        w.now += 100ms;
        w.watch.look(false);
        EXPECT_EQ(w.probes, 1);
        // It answers: nothing is said.
        EXPECT_EQ(w.said(), QString());
        // The same call, now 8 s old, brings no second probe.
        w.now += 5s;
        w.watch.look(false);
        EXPECT_EQ(w.probes, 1);
    }
    {
        w.answers = false;
        // A new call starts again at age zero, so it takes another 3 s before the second probe.
        const FileCalls::Call call = w.calls->begin(w.file());
        w.now += 3s;
        w.watch.look(false);
        EXPECT_EQ(w.probes, 2);
        EXPECT_EQ(w.said(),
            FileStateWords::driveNotAnswering(
                QStringLiteral("share"), w.silentSince(), QDateTime::currentDateTime()));
    }
    // The call is over: what the run said goes, not what another said since.
    w.watch.look(false);
    EXPECT_EQ(w.said(), QString());
    {
        const FileCalls::Call call = w.calls->begin(w.file());
        w.now += 3s;
        w.watch.look(false);
        // Without a message from the watch in place first, the check after end() would prove
        // nothing.
        ASSERT_NE(w.said(), QString());
        w.library.flashStatus(QStringLiteral("Copied"), std::nullopt);
        w.watch.end();
        EXPECT_EQ(w.said(), QStringLiteral("Copied"));
    }
}

TEST(StuckCallWatchTest, AStoppedRunIsAbandonedOnceTheStopHasWaitedASecond)
{
    Watched w;
    SKIP_WITHOUT_SHARE(w);
    const FileCalls::Call call = w.calls->begin(w.file());
    EXPECT_FALSE(w.watch.look(false));
    w.now += 10s;
    // The time before the stop does not count.
    EXPECT_FALSE(w.watch.look(true));
    // The wait runs from the first look(true), at 10 s: 999 ms is too short, and one more
    // millisecond makes the full second.
    w.now += 999ms;
    EXPECT_FALSE(w.watch.look(true));
    EXPECT_FALSE(w.calls->abandoned());
    w.now += 1ms;
    EXPECT_TRUE(w.watch.look(true));
    EXPECT_TRUE(w.calls->abandoned());
}

TEST(StuckCallWatchTest, TheCallsUnderWayAreThoseNotEndedOldestFirst)
{
    std::chrono::steady_clock::time_point now {};
    FileCalls calls([&] { return now; });
    EXPECT_TRUE(calls.idle());
    // Optional, so that reset() can end this call while the later one is still under way.
    std::optional<FileCalls::Call> first;
    first.emplace(&calls, QStringLiteral("/a"));
    now += 2s;
    const FileCalls::Call second(&calls, QStringLiteral("/b"));
    now += 1s;
    // The ages are now 3 s and 1 s: a limit of 1 s takes in both, 2 s only the first.
    std::vector<FileCalls::Under> lasting = calls.lasting(1s);
    ASSERT_EQ(lasting.size(), 2u);
    EXPECT_EQ(lasting[0].path, QStringLiteral("/a"));
    EXPECT_EQ(lasting[1].path, QStringLiteral("/b"));
    EXPECT_EQ(calls.lasting(2s).size(), 1u);
    first.reset();
    // A zero limit leaves out no call for its age, so "/a" is missing because it ended.
    lasting = calls.lasting(0s);
    ASSERT_EQ(lasting.size(), 1u);
    EXPECT_EQ(lasting[0].path, QStringLiteral("/b"));
    EXPECT_FALSE(calls.idle());
}

} // namespace
} // namespace vt
