/*
 * Feeds a tuner made-up file results and checks how many files at a time it then allows. Each
 * finished() call gives success, seconds taken, time of completion and number in flight, so no
 * real clock or drive is involved. Files gather into a window whose rate is compared with the one
 * stored for the lower limit, while a failed or slow file cuts the limit at once. Some tests set
 * limit, typical or hold directly to begin in a chosen state.
 */
#include "metadata/DriveTuner.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

DriveTuner embedTuner(int maxLimit = 6)
{
    // 30 is the time in seconds above which a file is slow in any case, 10 the floor that the
    // relative test must also pass.
    return DriveTuner::fresh(maxLimit, 30, 10);
}

TEST(DriveTunerTest, StartsAtOneFile)
{
    const DriveTuner tuner = DriveTuner::fresh(4, 30, 10);
    EXPECT_EQ(tuner.limit, 1);
    EXPECT_EQ(tuner.history, std::vector<int> { 1 });
    EXPECT_EQ(tuner.typical, 0);
    EXPECT_FALSE(tuner.windowStart.has_value());
    EXPECT_TRUE(tuner.rate.empty());
    EXPECT_TRUE(tuner.decisions.isEmpty());
}

TEST(DriveTunerTest, TriesOneMoreThenStepsBackWhenItIsNoFaster)
{
    DriveTuner tuner = embedTuner();
    // Three files of 1 s, one at a time.
    tuner.finished(true, 1, 101, 1);
    tuner.finished(true, 1, 102, 1);
    EXPECT_EQ(tuner.limit, 1);
    // The third file completes the window: one in flight at 1 s each is 1.00 files/s, and with no
    // lower limit to compare, the tuner tries 2.
    tuner.finished(true, 1, 103, 1);
    ASSERT_EQ(tuner.limit, 2);
    EXPECT_EQ(tuner.decisions.last(), QStringLiteral("1 \u2192 2: 1.00 files/s at 1 \u2014 try one more"));
    EXPECT_EQ(tuner.changedAt, 103);
    EXPECT_TRUE(tuner.skipFirst);
    EXPECT_EQ(tuner.hold, 0);

    // A file that began before the change is not counted, nor is the first one after it.
    tuner.finished(true, 1.5, 103.5, 1);
    EXPECT_EQ(tuner.windowDone, 0);
    EXPECT_TRUE(tuner.skipFirst);
    // This file began at 105 - 2 = 103, the very time of the change, so it belongs to the new
    // limit and is used up as the skipped first file.
    tuner.finished(true, 2, 105, 2);
    EXPECT_FALSE(tuner.skipFirst);
    EXPECT_EQ(tuner.windowDone, 0);

    // Four counted files: two in flight, 2 s each, is 1 file/s: no faster than one.
    for (int i = 0; i < 4; ++i)
        tuner.finished(true, 2, 107 + i, 2);
    EXPECT_EQ(tuner.limit, 1);
    EXPECT_EQ(tuner.hold, 8);
    EXPECT_EQ(tuner.decisions.last(),
        QStringLiteral("2 \u2192 1: 1.00 files/s at 2, 1.00 at 1 \u2014 no faster with one more"));
    EXPECT_EQ(tuner.history, (std::vector<int> { 1, 2, 1 }));
}

TEST(DriveTunerTest, KeepsTheExtraFileWhenItPays)
{
    DriveTuner tuner = embedTuner();
    for (int i = 1; i <= 3; ++i)
        tuner.finished(true, 1, 100 + i, 1);
    tuner.finished(true, 1, 104, 2); // skipped after the change
    for (int i = 0; i < 4; ++i)
        tuner.finished(true, 1, 105 + i, 2); // 2 files/s at 2
    EXPECT_EQ(tuner.limit, 3);
    EXPECT_EQ(
        tuner.decisions.last(), QStringLiteral("2 \u2192 3: 2.00 files/s at 2, 1.00 at 1 \u2014 faster"));
}

TEST(DriveTunerTest, FailedFileHalvesTheLimit)
{
    DriveTuner tuner = embedTuner();
    tuner.limit = 4;
    tuner.finished(false, 1, 50, 4);
    EXPECT_EQ(tuner.limit, 2);
    EXPECT_EQ(tuner.hold, 6);
    EXPECT_EQ(tuner.decisions.last(), QStringLiteral("4 \u2192 2: a file failed"));
    EXPECT_TRUE(tuner.skipFirst);
    EXPECT_EQ(tuner.changedAt, 50);

    // At 1 there is no lower limit to go to: the hold is still set, but nothing is logged because
    // the limit did not change.
    DriveTuner single = embedTuner();
    single.finished(false, 1, 50, 1);
    EXPECT_EQ(single.limit, 1);
    EXPECT_EQ(single.hold, 6);
    EXPECT_TRUE(single.decisions.isEmpty());
}

TEST(DriveTunerTest, SlowFilesByTheRelativeAndAbsoluteTests)
{
    struct Case {
        double typical;
        double seconds;
        bool backsOff;
    };
    // With typical 2 the relative bound is 8 s: 9 passes it but not the 10 s floor, 12 passes
    // both. With typical 20 the bound is 80 s, so 31 backs off only through the 30 s limit.
    const Case cases[] = {
        { 2, 9, false }, // over 4 x typical but under the floor
        { 2, 12, true }, // over 4 x typical and over the floor
        { 0, 31, true }, // over slowFile whatever typical is
        { 20, 31, true }, // over slowFile, not over 4 x typical
        { 2, 7, false },
    };
    for (const Case& c : cases) {
        DriveTuner tuner = embedTuner();
        tuner.limit = 4;
        tuner.typical = c.typical;
        tuner.finished(true, c.seconds, 200, 4);
        EXPECT_EQ(tuner.limit, c.backsOff ? 2 : 4) << c.typical << " " << c.seconds;
        if (c.backsOff) {
            // The message gives the typical time as it was before this file was mixed in.
            EXPECT_EQ(tuner.decisions.last(),
                QString::asprintf(
                    "4 \u2192 2: a file took %.1f s (usually %.1f s) \u2014 the drive is slow to "
                    "answer",
                    c.seconds, c.typical));
        }
    }
    // A new time weighs one fifth: 1.8 + 1.6 gives 3.4 s.
    DriveTuner tuner = embedTuner();
    tuner.typical = 2;
    tuner.finished(true, 9, 200, 1);
    EXPECT_DOUBLE_EQ(tuner.typical, 0.2 * 9 + 0.8 * 2);
}

TEST(DriveTunerTest, HoldCountsDownCompleteWindowsOnly)
{
    DriveTuner tuner = embedTuner();
    tuner.hold = 2;
    for (int i = 1; i <= 3; ++i)
        tuner.finished(true, 1, 100 + i, 1);
    // Three files make one window, which lowers the hold by one. The limit stays, yet the rate is
    // stored during a hold too.
    EXPECT_EQ(tuner.hold, 1);
    EXPECT_EQ(tuner.limit, 1);
    EXPECT_DOUBLE_EQ(tuner.rate.at(1), 1.0);
    for (int i = 4; i <= 6; ++i)
        tuner.finished(true, 0.5, 100 + i, 1); // 2 files/s: stored rate becomes the mean
    EXPECT_EQ(tuner.hold, 0);
    EXPECT_DOUBLE_EQ(tuner.rate.at(1), 1.5);
}

TEST(DriveTunerTest, NeverRisesAboveMaxLimit)
{
    DriveTuner tuner = DriveTuner::fresh(2, 30, 10);
    // Each file takes 1 s and ends 1 s after the one before, so none counts as begun before the
    // latest change.
    double at = 100;
    for (int i = 0; i < 40; ++i)
        tuner.finished(true, 1, at += 1, tuner.limit);
    EXPECT_LE(tuner.limit, 2);
    for (int limit : tuner.history) {
        EXPECT_GE(limit, 1);
        EXPECT_LE(limit, 2);
    }
}

} // namespace
