/*
 * Checks that the status bar widget shows what the library's state calls for. A test sets library
 * properties, calls refresh and reads back the slot, the stop button, the path and the counts. The
 * lingering slot is driven by a manual clock handed to the bar, so its hide comes exactly when the
 * test moves time on.
 */
#include "content/ui/StatusBarView.h"

#include "ContentFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Hides wait on this clock, not on time passing.
struct ManualClock {
    QList<QPair<double, std::function<void()>>> pending;
    double now = 0;
    StatusSlot::Schedule schedule()
    {
        return [this](double seconds, std::function<void()> action) -> StatusSlot::Cancel {
            // The flag is shared by the stored action and its cancel function. A cancelled entry
            // is still removed when due, but then does nothing.
            auto live = std::make_shared<bool>(true);
            pending.append({ now + seconds, [live, action] {
                                if (*live)
                                    action();
                            } });
            return [live] { *live = false; };
        };
    }
    void advance(double seconds)
    {
        now += seconds;
        // Taking an entry out brings the next one to the same index, so the index grows only when
        // an entry stays. Each entry is removed before its action runs, so an action may append to
        // the list.
        for (qsizetype i = 0; i < pending.size();) {
            if (pending[i].first <= now) {
                auto action = pending.takeAt(i).second;
                action();
            } else {
                ++i;
            }
        }
    }
};

TEST(StatusBarViewTest, AnAddShowsItsPhaseThenTheSlotLingers)
{
    test::EnglishLocale english;
    ImageLibrary library;
    ManualClock clock;
    StatusBarView bar(library, clock.schedule());
    bar.resize(1000, 30);
    bar.show();
    library.hasChosenFolder = true;
    library.isScanning.set(true);
    library.addStage.set(AddStage::finding);
    bar.refresh();
    EXPECT_TRUE(bar.slotVisible());
    EXPECT_EQ(bar.slotText(), QString::fromUtf8("Finding files… 0 found"));
    EXPECT_TRUE(bar.stopVisible());
    EXPECT_TRUE(bar.stopHelp().startsWith("Stop adding (Ctrl+.). Items already added stay."));
    EXPECT_EQ(bar.middleText().left(30), "I am working very hard on a lo");
    const double reserve = bar.reserve();
    EXPECT_GT(reserve, 0);

    library.isScanning.set(false);
    library.addStage.set(AddStage::none);
    bar.refresh();
    // The reserved width drops to zero as soon as the job ends, although the slot itself stays
    // visible for another second.
    EXPECT_EQ(bar.reserve(), 0);
    EXPECT_TRUE(bar.slotVisible()); // lingering
    // Lingering empty, the slot pushes nothing aside.
    EXPECT_EQ(bar.pathText(), "Ready.");
    EXPECT_EQ(bar.pathLeft(), 12);
    clock.advance(0.99);
    // This refresh, at 0.99 seconds, must not restart the wait: the next step reaches 1.01 and the
    // slot has to be gone.
    bar.refresh();
    EXPECT_TRUE(bar.slotVisible());
    clock.advance(0.02);
    // No refresh comes before this check, so the scheduled action itself must hide the slot.
    EXPECT_FALSE(bar.slotVisible());
    EXPECT_EQ(bar.pathText(), "Ready.");
    EXPECT_EQ(bar.pathLeft(), 12);
    EXPECT_EQ(bar.countsText(), "0 in list");
}

// The count of a finished rebuild stands in the slot, the path after it, until
// the action message is cleared; then it goes with it.
TEST(StatusBarViewTest, AFinishedCountGoesWithTheActionMessage)
{
    test::EnglishLocale english;
    ImageLibrary library;
    StatusBarView bar(library);
    bar.resize(1000, 30);
    bar.show();
    library.hasChosenFolder = true;
    library.finishedCount.set(FinishedCount { 1, 1, true });
    library.flashStatus(QStringLiteral("Rebuilt"), std::nullopt);
    bar.refresh();
    EXPECT_TRUE(bar.slotVisible());
    EXPECT_EQ(bar.slotText(), "1/1 rebuilt");
    EXPECT_EQ(bar.pathText(), "Ready.");
    // The bare margin is 12, so a larger value shows that the count pushes the path aside.
    EXPECT_GT(bar.pathLeft(), 12);
    library.clearActionMessage();
    EXPECT_FALSE(library.finishedCount.get());
    EXPECT_FALSE(library.transientStatus.get());
    bar.refresh();
    EXPECT_FALSE(bar.slotVisible());
    EXPECT_EQ(bar.pathLeft(), 12);
}

TEST(StatusBarViewTest, StoppingDisablesTheStopButton)
{
    ImageLibrary library;
    StatusBarView bar(library);
    library.embedProgress.set(EmbedProgress { 3, 10 });
    library.stopping.set(true);
    bar.refresh();
    EXPECT_TRUE(bar.stopVisible());
    // While stopping, the button stays in place but takes no second click.
    EXPECT_FALSE(bar.stopEnabled());
    EXPECT_EQ(bar.slotText(), QString::fromUtf8("Stopping…"));
    EXPECT_TRUE(bar.stopHelp().startsWith("Stop embedding"));
}

} // namespace
} // namespace vt
