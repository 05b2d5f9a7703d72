/*
 * Checks the status bar's logic without a widget: the count and path texts, the wording of each
 * job phase, the slot that shows progress, and the layout arithmetic. Most tests fill a library or
 * a plain state value and compare the resulting text. The slot tests feed successive states to one
 * slot and move a fake clock between them, because the slot hides through a scheduled action. The
 * fixture sets an English locale, on which the expected words and the comma in "1,500" rest.
 */
#include "content/StatusBarModel.h"

#include "ContentFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// A clock that runs only when told; the slot's hides wait on it.
struct FakeClock {
    double now = 0;
    struct Pending {
        double due;
        std::function<void()> action;
        std::shared_ptr<bool> cancelled;
    };
    QList<Pending> pending;
    // Cancelling only sets a flag shared with the pending entry. The entry stays in the list until
    // it is due, and is then dropped without running.
    StatusSlot::Schedule schedule()
    {
        return [this](double seconds, std::function<void()> action) -> StatusSlot::Cancel {
            auto cancelled = std::make_shared<bool>(false);
            pending.append({ now + seconds, std::move(action), cancelled });
            return [cancelled] { *cancelled = true; };
        };
    }
    void advance(double seconds)
    {
        now += seconds;
        // Due actions are moved out before the first one runs, so an action may schedule another
        // without disturbing the loop over the pending list.
        QList<Pending> due;
        // Going backwards keeps the indices still to be visited valid after a removal, and
        // prepending restores the order of scheduling. The small tolerance lets an action run when
        // summed fractions fall just short of its due time.
        for (qsizetype i = pending.size() - 1; i >= 0; --i)
            if (pending[i].due <= now + 1e-9)
                due.prepend(pending.takeAt(i));
        // The flag is read just before each call, so an action can still cancel a later one in the
        // same step.
        for (Pending& p : due)
            if (!*p.cancelled)
                p.action();
    }
};

struct StatusBarModelTest : ::testing::Test {
    test::EnglishLocale english;
    ImageLibrary library;
};

TEST_F(StatusBarModelTest, CountsSayWhatIsHiddenShownAndSelected)
{
    QList<std::optional<LabelColor>> labels(120);
    labels[0] = labels[1] = labels[2] = LabelColor::red;
    const QList<ImageAsset> items = test::fill(library, 120, labels);
    // Class 1 is the red label, so this hides the first three items and leaves 117 of 120.
    library.hiddenLabelClasses.set({ 1 });
    library.selectedIDs.set({ items[5].id(), items[6].id() });
    EXPECT_EQ(StatusBarText::itemCountText(library), "3 hidden | 117 in list | 2 selected");

    library.selectedIDs.set({ items[5].id() });
    // The position counts shown items only: index 5 less the three hidden before it is index 2,
    // shown as 3.
    EXPECT_EQ(StatusBarText::itemCountText(library), "3 hidden | 117 in list | 1 selected [3]");
    // A selected item the filter hides has no position.
    library.selectedIDs.set({ items[0].id() });
    EXPECT_EQ(StatusBarText::itemCountText(library), "3 hidden | 117 in list | 1 selected");

    ImageLibrary empty;
    EXPECT_EQ(StatusBarText::itemCountText(empty), "0 in list");
}

TEST_F(StatusBarModelTest, LargeCountsUseTheLocaleGroupingButPositionsDoNot)
{
    const QList<ImageAsset> items = test::fill(library, 1500);
    library.selectedIDs.set({ items[1299].id() });
    EXPECT_EQ(StatusBarText::itemCountText(library), "1,500 in list | 1 selected [1300]");
}

TEST_F(StatusBarModelTest, PathPlaceShowsTheOneSelectedItemOrReady)
{
    const QList<ImageAsset> items = test::fill(library, 3);
    StatusBarState state = StatusBarState::of(library);
    EXPECT_EQ(StatusBarText::statusText(library, state), "Ready.");
    library.userInteractedSinceLoad.set(true);
    EXPECT_EQ(StatusBarText::statusText(library, state), "");
    library.selectedIDs.set({ items[1].id() });
    EXPECT_EQ(StatusBarText::statusText(library, state), "/photos/p1.jpg");
    state.isScanning = true; // busy or not
    EXPECT_EQ(StatusBarText::statusText(library, state), "/photos/p1.jpg");
    library.selectedIDs.set({ items[1].id(), items[2].id() });
    EXPECT_EQ(StatusBarText::statusText(library, state), "");
}

TEST_F(StatusBarModelTest, PhasesOfAnAdd)
{
    StatusBarState state;
    state.isScanning = true;
    EXPECT_EQ(StatusBarWords::phase(state),
        (StatusBarWords::Phase { QString::fromUtf8("Finding files…"), "0 found" }));
    state = {};
    state.addStage = AddStage::previews;
    state.total = 1200;
    // With a total but no loading under way, the total stands on both sides. Once loading is set,
    // the count done is used instead.
    EXPECT_EQ(StatusBarWords::phase(state)->count, "1,200/1,200");
    state.loading = true;
    state.done = 7;
    EXPECT_EQ(StatusBarWords::phase(state)->count, "7/1,200");
    state = {};
    state.addStage = AddStage::details;
    EXPECT_EQ(
        StatusBarWords::phase(state), (StatusBarWords::Phase { QString::fromUtf8("Reading details…"), "" }));
    state.details = WorkCount { 3, 9 };
    EXPECT_EQ(StatusBarWords::phase(state)->count, "3/9");
    // An embed takes the slot from the phase.
    state.embed = EmbedProgress { 2, 12 };
    EXPECT_FALSE(StatusBarText::phaseParts(state));
    EXPECT_EQ(StatusBarText::progressText(state), "2/12 embedded");
    state.stopping = true;
    EXPECT_EQ(StatusBarText::progressText(state), QString::fromUtf8("Stopping…"));
}

TEST_F(StatusBarModelTest, TheBarCountsThePicturesAsTheyAreMade)
{
    library.setAddStage(AddStage::previews);
    library.thumbnailProgress->begin(1200);
    library.thumbnailProgress->done.set(7);
    library.thumbnailProgress->kind.set(PreviewKind::enlarging);
    StatusBarState state = StatusBarState::of(library);
    EXPECT_TRUE(state.loading);
    EXPECT_EQ(StatusBarWords::phase(state),
        (StatusBarWords::Phase { QString::fromUtf8("Making previews…"), "7/1,200" }));
    EXPECT_EQ(StatusBarWords::previewSection(state), "Enlarging small previews");

    // After the last picture and before the details: the total on both sides.
    library.thumbnailProgress->finish(1200);
    state = StatusBarState::of(library);
    EXPECT_FALSE(state.loading);
    EXPECT_EQ(StatusBarWords::phase(state)->count, "1,200/1,200");
    EXPECT_EQ(StatusBarWords::previewSection(state), "");
}

TEST_F(StatusBarModelTest, TemplatesAreAsWideAsTheWidestCount)
{
    EXPECT_EQ(StatusBarWords::countTemplates(3), (QStringList { "999/999", "999 found" }));
    // Zero digits are treated as one, so the template is never without a number.
    EXPECT_EQ(StatusBarWords::countTemplates(0), (QStringList { "9/9", "9 found" }));
    EXPECT_EQ(StatusBarWords::countTemplates(4).first(), "9,999/9,999");
    StatusBarState state;
    // The running drop is a move, yet the template below says "Copying" and fills both numbers
    // with as many nines as the digits asked for.
    state.drop = DropProgress { true, 3, 10 };
    EXPECT_EQ(StatusBarText::progressText(state), QString::fromUtf8("Moving 3 of 10…"));
    EXPECT_EQ(StatusBarText::otherJobTemplate(state, 2), QString::fromUtf8("Copying 99 of 99…"));
}

TEST_F(StatusBarModelTest, SlotLingersOneSecondAfterTheLastJob)
{
    FakeClock clock;
    StatusSlot slot(clock.schedule());
    StatusBarState state;
    state.isScanning = true;
    state.addFound = 12345;
    slot.update(state);
    EXPECT_TRUE(slot.shown());
    EXPECT_FALSE(slot.digits()); // a found count only widens digits already set
    state.isScanning = false;
    state.details = WorkCount { 1, 2500 };
    slot.update(state);
    // The total of 2500 sets four digits. The found count of 12345 is still in the state but no
    // longer widens them, as scanning has ended.
    EXPECT_EQ(slot.digits(), 4);

    // The first idle update starts the one-second wait: the slot still stands at 0.9 and is gone
    // at 1.1, its digits with it.
    slot.update(StatusBarState {});
    EXPECT_TRUE(slot.shown());
    clock.advance(0.9);
    EXPECT_TRUE(slot.shown());
    clock.advance(0.2);
    EXPECT_FALSE(slot.shown());
    EXPECT_FALSE(slot.digits());
}

TEST_F(StatusBarModelTest, SlotLingersLongerWithATransientMessageAndANewJobKeepsIt)
{
    FakeClock clock;
    StatusSlot slot(clock.schedule());
    StatusBarState job;
    job.embed = EmbedProgress { 1, 5 };
    slot.update(job);
    StatusBarState idle;
    // With a transient message the hide comes between 2.4 and 2.6 seconds after the job, not after
    // one second.
    idle.transientShown = true;
    slot.update(idle);
    clock.advance(2.4);
    EXPECT_TRUE(slot.shown());
    slot.update(job); // a new job within the linger
    // The new job must have cancelled the waiting hide, or these five seconds would have run it
    // while the job was still going.
    clock.advance(5);
    EXPECT_TRUE(slot.shown());
    slot.update(idle);
    clock.advance(2.6);
    EXPECT_FALSE(slot.shown());
}

TEST_F(StatusBarModelTest, AFinishedCountAloneHidesAtOnceWhenCleared)
{
    FakeClock clock;
    StatusSlot slot(clock.schedule());
    StatusBarState finished;
    finished.finished = FinishedCount { 12, 12, false };
    slot.update(finished);
    EXPECT_TRUE(slot.finishedOnly());
    slot.update(StatusBarState {});
    EXPECT_FALSE(slot.shown());
    // The slot is not merely out of sight: no hide may be left waiting that could later strike a
    // new job.
    EXPECT_FALSE(slot.hidePending());
}

TEST_F(StatusBarModelTest, SlotStateCountsTheDigitsOfTheFoundCount)
{
    StatusBarState state;
    state.isScanning = true;
    state.addFound = 99;
    const int two = StatusBarText::slotState(state);
    state.addFound = 100;
    // Going from 99 to 100 adds a digit, and the state number must change with it so that the
    // wider count is noticed.
    EXPECT_NE(StatusBarText::slotState(state), two);
    EXPECT_EQ(StatusBarText::slotState(state) & 1023, 1);
}

TEST_F(StatusBarModelTest, LayoutCentresTheMessageAndLimitsThePath)
{
    StatusBarLayout::In in;
    in.barWidth = 1000;
    in.rightWidth = 150;
    in.middleIdeal = 300;
    in.pathIdeal = 600;
    in.middleEmpty = false;
    const StatusBarLayout layout = StatusBarLayout::of(in);
    // The side is the right part plus a gap of 12. The message is centred on the whole bar, (1000
    // - 300) / 2 = 350, and the right part starts at 1000 - 150 = 850.
    EXPECT_EQ(layout.side, 162);
    EXPECT_EQ(layout.middleWidth, 300);
    EXPECT_EQ(layout.middleOffset, 350);
    EXPECT_EQ(layout.pathLimit, 312);
    EXPECT_EQ(layout.rightOffset, 850);
    // A bar with no width yet gives no path limit at all, rather than a zero or negative one.
    in.barWidth = 0;
    EXPECT_FALSE(StatusBarLayout::of(in).pathLimit);
    EXPECT_EQ(StatusBarLayout::statusNeeds(150, 200, true), 386);
    // Without the flag the 200 drops out: 150 + 24 = 174, against 150 + 200 + 36 = 386 with it.
    EXPECT_EQ(StatusBarLayout::statusNeeds(150, 200, false), 174);
}

} // namespace
} // namespace vt
