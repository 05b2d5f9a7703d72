#include "embed/EmbedCount.h"

#include "embed/EmbedRunFixture.h"
#include "library/FileWorkRun.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace vt {
namespace {

using LabelEmbed::FieldEdit;
using Fixture = test::EmbedRunFixture;

// The count shown while files are written never runs ahead of the files done,
// and after the run it gives way to the finished count.
TEST(EmbedCountTest, TheShownCountFollowsTheFilesDoneAndEndsWithTheFinishedCount)
{
    QList<ImageAsset> items;
    for (int i = 0; i < 12; ++i)
        items << test::picture(QStringLiteral("p%1.jpg").arg(i));
    Fixture f(items);
    ImageLibrary::IDSet ids;
    for (const ImageAsset& asset : items)
        ids.insert(asset.id());
    f.library.setRating(2, ids);
    auto written = std::make_shared<std::atomic<int>>(0);
    f.run.seams.write = [written](const QList<FieldEdit>&, const QString&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        ++*written;
        return std::optional<LabelEmbed::EmbedResult>(
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true });
    };
    QList<EmbedProgress> shown;
    bool ahead = false;
    const auto subscription
        = f.library.embedProgress.subscribe([&](const std::optional<EmbedProgress>& value) {
              if (!value)
                  return;
              shown << *value;
              int done = 0;
              for (const auto& run : f.library.embedRuns) {
                  std::lock_guard guard(run->lock);
                  done += run->done;
              }
              if (!f.library.embedRuns.isEmpty() && value->done > done)
                  ahead = true;
          });
    f.embedAll();
    EXPECT_EQ(f.outcome->embedded, 12);
    EXPECT_TRUE(test::waitUntil([&] { return f.library.finishedCount.get().has_value(); }));
    EXPECT_EQ(f.library.finishedCount.get(), (FinishedCount { 12, 12, false }));
    EXPECT_FALSE(f.library.embedProgress.get().has_value());
    EXPECT_FALSE(f.run.embedTickerRunning());
    EXPECT_FALSE(ahead);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().done, 0);
    EXPECT_EQ(shown.last(), (EmbedProgress { 12, 12 }));
    for (qsizetype i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i].done, shown[i - 1].done);
}

// A rebuild that starts while the display runs on to an embed's final count
// shows that count at once, keeps it for 0.25 s and then clears it without a
// finished count; the display ticks faster meanwhile.
TEST(EmbedCountTest, ARebuildStartingWhileTheEmbedDisplayEndsTakesOverAfterAQuarterSecond)
{
    ImageLibrary library;
    std::atomic<double> now { 100.0 };
    std::atomic<int> ticks { 0 };
    library.clock.uptime = [&] {
        ++ticks;
        return now.load();
    };
    EmbedCount count(library);
    auto embed = std::make_shared<FileWorkRun>(100);
    library.embedRuns << embed;
    count.start(250);
    ASSERT_TRUE(count.running());
    // The run ends with all 100 done while the display still shows 0.
    {
        std::lock_guard guard(embed->lock);
        embed->done = 100;
    }
    library.embedRuns.clear();
    library.embedEnding.set(EmbedProgress { 100, 100 });
    library.rebuildRuns << std::make_shared<FileWorkRun>(3);
    library.handOverEmbedDisplay();
    EXPECT_EQ(library.embedProgress.get(), (EmbedProgress { 100, 100 }));
    ASSERT_EQ(library.embedHandOverAt, std::optional<double>(100.0));

    // Ticks within the quarter second leave the final count alone.
    now = 100.2;
    const int before = ticks;
    ASSERT_TRUE(test::waitUntil([&] { return ticks >= before + 3; }));
    EXPECT_EQ(library.embedProgress.get(), (EmbedProgress { 100, 100 }));
    EXPECT_TRUE(count.running());

    now = 100.25;
    ASSERT_TRUE(test::waitUntil([&] { return !library.embedProgress.get().has_value(); }));
    EXPECT_FALSE(library.embedEnding.get().has_value());
    EXPECT_FALSE(library.embedHandOverAt.has_value());
    EXPECT_FALSE(library.finishedCount.get().has_value());
    EXPECT_TRUE(test::waitUntil([&] { return !count.running(); }));
}

// Without a rebuild running, the hand-over does nothing.
TEST(EmbedCountTest, NoHandOverWithoutARebuildOrWhileAnEmbedRuns)
{
    ImageLibrary library;
    library.embedEnding.set(EmbedProgress { 5, 5 });
    library.handOverEmbedDisplay();
    EXPECT_FALSE(library.embedHandOverAt.has_value());
    EXPECT_FALSE(library.embedProgress.get().has_value());
    library.rebuildRuns << std::make_shared<FileWorkRun>(1);
    library.embedRuns << std::make_shared<FileWorkRun>(1);
    library.handOverEmbedDisplay();
    EXPECT_FALSE(library.embedHandOverAt.has_value());
}

} // namespace
} // namespace vt
