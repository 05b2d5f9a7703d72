/*
 * Drives the details pass over an in-memory library and checks what it reads, stores and shows,
 * from grouping and progress up to stops and log lines. A typical test fills the library with
 * pending items, copies the fixture's seams into the pass, subscribes to the published values it
 * cares about, starts the pass and waits for it to end. Reads are faked through the seams, so the
 * paths need not exist on disk. Subscriptions have to be in place before the pass starts, since
 * they skip the value that is current when they are made. What the fakes collect from other
 * threads is kept behind the fixture's lock.
 */
#include "details/DetailsPass.h"
#include "library/ImageLibrary.h"
#include "platform/Log.h"

#include "catalog/CatalogWork.h"
#include "library/FakePictures.h"
#include "library/LibraryFixtures.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/MainDelivery.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vt {
namespace {

// An item added without its details.
ImageAsset pendingItem(const QString& path, MediaKind kind = MediaKind::image)
{
    ImageAsset asset(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
    AssetMetadata light;
    light.sizeBytes = 10;
    // This flag is what makes the pass pick the item up. Size alone is known at this point, so a
    // test can tell from the flag whether a read was stored.
    light.detailsPending = true;
    asset.setMetadata(light);
    return asset;
}

// What a full read gives: a record with content, no longer pending.
AssetMetadata fullRecord(const QString& title = QStringLiteral("read"))
{
    // detailsPending is left unset here, so storing this record clears the flag to no value rather
    // than to false. That is why the tests compare the flag with true instead of expecting false.
    AssetMetadata record;
    record.sizeBytes = 10;
    record.pixelWidth = 640;
    record.pixelHeight = 480;
    ExtendedMetadata extended;
    extended.setTitle(title);
    record.extendedMetadata = extended;
    return record;
}

// Holds reads until opened. A stopped pass leaves its reads in flight to end
// on their own, maybe after the test: they share the gate instead of reading
// the test's own variables.
class ReadGate {
public:
    // Counts the caller before it waits, so started() above zero tells a test that a read has
    // really reached the gate and is parked there or already through.
    void pass()
    {
        std::unique_lock hold(m_lock);
        ++m_started;
        // The condition covers both a wake-up without cause and a read that arrives after open():
        // with m_open already true it goes straight through.
        m_changed.wait(hold, [this] { return m_open; });
    }
    void open()
    {
        {
            std::lock_guard hold(m_lock);
            m_open = true;
        }
        // Several reads of one group can be parked at once, so they are all woken. The flag is set
        // under the lock first; otherwise a read could check it, miss the signal and sleep on.
        m_changed.notify_all();
    }
    int started()
    {
        std::lock_guard hold(m_lock);
        return m_started;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_started = 0;
};

// Installs fakes for one test and counts what the passes call.
// The first progress a details pass shows from its making on.
struct FirstProgress {
    // The callback holds this object's address, so the object has to stay where it was made for as
    // long as the subscription lives.
    explicit FirstProgress(ImageLibrary& library)
        : watch(library.detailsProgress.subscribe(
            [this](const std::optional<WorkCount>& shown) {
                // Once a count is held, later ones are ignored. An empty value shown earlier
                // leaves the slot open, so a pass that shows nothing but the closing nil ends with
                // no value here.
                if (!value)
                    value = shown;
            },
            Published<std::optional<WorkCount>>::Start::skipCurrentValue))
    {
    }
    std::optional<WorkCount> value;
    // Declared after value so that it is made last and released first: the callback cannot run
    // while value does not exist.
    Subscription watch;
};

// Gives the tests a fake reader, a fake sharpening step and a collector for the summed-up phase
// lines. The seams are a member that a test may alter before copying them into its pass; a change
// made to the member after that copy does not reach the pass.
class DetailsPassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setDiagnosticSink([this](const QString& line) {
            if (line.startsWith(QLatin1String("VT-PHASES"))) {
                // The same lock guards the read paths and the phase lines, because reads are
                // recorded from threads other than the one the test runs on.
                std::lock_guard lock(m_readLock);
                m_phaseLines << line;
            }
        });
        pictures.onSharpen = [this] { ++sharpened; };
        // Stands in for the real file read: it notes the path and hands back a full record without
        // a label. The lock is held just for the note, so reads running side by side are not
        // queued behind one another.
        seams.readOne = [this](const QString& path) {
            {
                std::lock_guard lock(m_readLock);
                readPaths << path;
            }
            return DetailsRead { fullRecord(), std::nullopt };
        };
    }
    // The sink captures the fixture, so it has to be taken out before the fixture is destroyed.
    void TearDown() override { Log::setDiagnosticSink({}); }

    // Follows the add phases of the library from now on, and counts the
    // sharpening that follows them instead of running it.
    void followPhases(ImageLibrary& library)
    {
        library.setPictures(&pictures);
        library.phaseRecord.emplace(library.clock.uptime());
        m_stageWatch = library.addStage.subscribe(
            [this](const AddStage& stage) { stages << stage; }, Published<AddStage>::Start::skipCurrentValue);
    }
    QStringList phaseLines()
    {
        std::lock_guard lock(m_readLock);
        return m_phaseLines;
    }
    // Whether each summed-up add ended before its end.
    QList<bool> phases()
    {
        QList<bool> stopped;
        for (const QString& line : phaseLines())
            stopped << line.endsWith(QLatin1String(" (closed before the end)"));
        return stopped;
    }
    // The counts the details phase ended with: summed up, or still in the record.
    QList<int> ended(const ImageLibrary& library)
    {
        // The number is written with group separators, so they are captured along with the digits
        // and removed before conversion: "1,234 read" gives 1234.
        static const QRegularExpression count(QStringLiteral("details [0-9.]+ s \\(([0-9,]+) read\\)"));
        QList<int> counts;
        for (const QString& line : phaseLines())
            if (const QRegularExpressionMatch match = count.match(line); match.hasMatch())
                counts << match.captured(1).remove(QLatin1Char(',')).toInt();
        const auto details = AddPhaseRecord::Phase::details;
        if (library.phaseRecord && library.phaseRecord->ended.contains(details))
            counts << int(library.phaseRecord->counts.value(details));
        return counts;
    }

    QStringList reads()
    {
        std::lock_guard lock(m_readLock);
        return readPaths;
    }

    static bool passOver(const DetailsPass& pass, const ImageLibrary& library)
    {
        // Both conditions are needed. A stop makes the pass inactive at once, but detailsRunning
        // stays set until the work under way has come back.
        return test::waitUntil([&] { return !pass.detailsPassActive() && !library.detailsRunning; });
    }

    // What the passes of each test's library read through.
    DetailsPass::Seams seams;
    QList<AddStage> stages;
    int sharpened = 0;
    test::FakePictures pictures;
    QStringList readPaths;
    // Guards the note of the first read in the test about the thread of the look. It is separate
    // from m_readLock, which the wrapped reader takes itself a moment later.
    std::mutex m_firstLock;

private:
    std::mutex m_readLock;
    QStringList m_phaseLines;
    Subscription m_stageWatch;
};

// Twenty items make groups of 8, 8 and 4, so the progress runs 0, 8, 16, 20 and then nil. The
// total is known before the first read, hence the opening 0 of 20.
TEST_F(DetailsPassTest, TwentyItemsAreReadInGroupsOfEight)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    ImageLibrary::Items items;
    for (int i = 0; i < 20; ++i)
        items << pendingItem(QStringLiteral("/photos/%1.jpg").arg(i));
    library.assets.set(items);

    QList<std::optional<WorkCount>> progress;
    const Subscription watch
        = library.detailsProgress.subscribe([&](const std::optional<WorkCount>& value) { progress << value; },
            Published<std::optional<WorkCount>>::Start::skipCurrentValue);
    followPhases(library);
    pass.readPendingDetails();
    // The pass counts as active as soon as it is asked for, before any of its work has had a turn.
    EXPECT_TRUE(pass.detailsPassActive());
    ASSERT_TRUE(passOver(pass, library));

    const QList<std::optional<WorkCount>> expected { WorkCount { 0, 20 }, WorkCount { 8, 20 },
        WorkCount { 16, 20 }, WorkCount { 20, 20 }, std::nullopt };
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(reads().size(), 20);
    for (const ImageAsset& item : library.assets.get()) {
        ASSERT_TRUE(item.metadata());
        EXPECT_NE(item.metadata()->detailsPending, true);
        EXPECT_EQ(item.extendedMetadata()->title(), QStringLiteral("read"));
    }
    EXPECT_EQ(ended(library), QList<int> { 20 });
    EXPECT_EQ(sharpened, 1);
    // One summed-up add that was not cut short. The sharpening here is just a counter, so the pass
    // itself closes the phases.
    EXPECT_EQ(phases(), QList<bool> { false });
    EXPECT_FALSE(library.detailsReader);
    EXPECT_FALSE(library.transientStatus.get());
    // No add ran: the stage was never moved.
    EXPECT_TRUE(stages.isEmpty());
}

// The total stays what it was at the start. Ten items are counted and five arrive later, so 15 are
// read while the progress stops at 10 of 10 instead of running past its total.
TEST_F(DetailsPassTest, ItemsAddedDuringThePassAreReadButNotCounted)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    ImageLibrary::Items items;
    for (int i = 0; i < 10; ++i)
        items << pendingItem(QStringLiteral("/photos/%1.jpg").arg(i));
    library.assets.set(items);
    QList<std::optional<WorkCount>> progress;
    const Subscription watch = library.detailsProgress.subscribe(
        [&](const std::optional<WorkCount>& value) {
            progress << value;
            // Reacts to the opening value alone, so the five items are added once. The change is
            // posted rather than made here, so that the list is not altered in the middle of the
            // pass's own step.
            if (progress.size() == 1)
                MainDelivery::post([&library] {
                    ImageLibrary::Items more = library.assets.get();
                    for (int i = 0; i < 5; ++i)
                        more << pendingItem(QStringLiteral("/photos/late%1.jpg").arg(i));
                    library.assets.set(more);
                });
        },
        Published<std::optional<WorkCount>>::Start::skipCurrentValue);
    followPhases(library);
    pass.readPendingDetails();
    ASSERT_TRUE(passOver(pass, library));
    const QList<std::optional<WorkCount>> expected { WorkCount { 0, 10 }, WorkCount { 8, 10 },
        WorkCount { 10, 10 }, std::nullopt };
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(reads().size(), 15);
    EXPECT_EQ(ended(library), QList<int> { 15 });
}

// A pass with nothing to read still goes through its closing steps: it records a details count of
// 0, starts the sharpening and takes the stage through details to none.
TEST_F(DetailsPassTest, NothingPendingStillEndsThePassInFull)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    library.assets.set({ test::picture(QStringLiteral("done.jpg")) });
    // An add is under way here, unlike in the test of twenty items, so the pass does move the
    // stage. It is set before the watch begins and therefore does not appear in the expected
    // stages.
    library.addStage.set(AddStage::previews);
    int progressSets = 0;
    const Subscription watch = library.detailsProgress.subscribe(
        [&](const std::optional<WorkCount>& value) {
            ++progressSets;
            EXPECT_FALSE(value);
        },
        Published<std::optional<WorkCount>>::Start::skipCurrentValue);
    followPhases(library);
    pass.readPendingDetails();
    ASSERT_TRUE(passOver(pass, library));
    EXPECT_EQ(progressSets, 1); // only the nil at the end
    EXPECT_TRUE(reads().isEmpty());
    EXPECT_EQ(ended(library), QList<int> { 0 });
    EXPECT_EQ(sharpened, 1);
    EXPECT_EQ(stages, (QList<AddStage> { AddStage::details, AddStage::none }));
    EXPECT_FALSE(library.transientStatus.get());
}

// When sharpening has work of its own, the add is not over with the details pass. Its progress
// being set is the sign for that, and the pass then leaves the phase record open instead of
// summing it up.
TEST_F(DetailsPassTest, SharpeningStartedLeavesThePhasesToIt)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    library.assets.set({ pendingItem(QStringLiteral("/photos/a.jpg")) });
    followPhases(library);
    // Replaces the fixture's counter with a step that behaves as if three pictures were waiting to
    // be sharpened.
    pictures.onSharpen = [&library] { library.sharpenProgress.set(WorkCount { 0, 3 }); };
    pass.readPendingDetails();
    ASSERT_TRUE(passOver(pass, library));
    EXPECT_TRUE(phases().isEmpty());
}

// The closed flag holds back all three entry points used here, the details pass as well as the
// audio and video ones, even though a pending item is there to be read.
TEST_F(DetailsPassTest, AClosedCatalogStartsNoPass)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    library.assets.set({ pendingItem(QStringLiteral("/photos/a.jpg")) });
    library.isClosed = true;
    pass.readPendingDetails();
    EXPECT_FALSE(pass.detailsPassActive());
    pass.readPendingAudioInfo();
    pass.readVideoMakes();
    EXPECT_FALSE(pass.audioVideo().audioInfoRunning);
    EXPECT_FALSE(pass.audioVideo().videoMakesRunning);
}

// Of nine pending items three are left to read. Missing, replaced, trashed, offline and stopped
// ones are passed over, as is the one on a drive known not to answer. A cloud-only note or a
// changed note does not keep an item out.
TEST_F(DetailsPassTest, UnusableStoppedAndUnreachableItemsAreNeitherReadNorCounted)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    const ImageAsset plain = pendingItem(QStringLiteral("/photos/plain.jpg"));
    const ImageAsset cloud = pendingItem(QStringLiteral("/photos/cloud.jpg"));
    const ImageAsset byApp = pendingItem(QStringLiteral("/photos/byapp.jpg"));
    const ImageAsset missing = pendingItem(QStringLiteral("/photos/missing.jpg"));
    const ImageAsset replaced = pendingItem(QStringLiteral("/photos/replaced.jpg"));
    const ImageAsset trashed = pendingItem(QStringLiteral("/photos/trashed.jpg"));
    const ImageAsset offline = pendingItem(QStringLiteral("/photos/offline.jpg"));
    const ImageAsset stopped = pendingItem(QStringLiteral("/photos/stopped.jpg"));
    const ImageAsset dead = pendingItem(QStringLiteral("/mnt/dead/far.jpg"));
    library.assets.set({ plain, cloud, byApp, missing, replaced, trashed, offline, stopped, dead });
    library.missingIDs.set({ missing.id() });
    // An entry in changedIDs rules the item out, whereas the changed note given to byApp just
    // below does not. The two marks have to be kept apart.
    library.changedIDs.set({ replaced.id() });
    library.fileNotes.set(
        { { trashed.id(), FileNote::inTrash() }, { offline.id(), FileNote::offline("Travel") },
            { cloud.id(), FileNote::cloudOnly() }, { byApp.id(), FileNote::changed() } });
    library.stoppedIDs = { stopped.id() };
    pass.seams.driveKnownUnreachable
        = [](const QString& path) { return path.startsWith(QLatin1String("/mnt/dead/")); };

    const FirstProgress first(library);
    followPhases(library);
    pass.readPendingDetails();
    ASSERT_TRUE(passOver(pass, library));
    // The items passed over are missing from the total too; otherwise the progress would begin at
    // 0 of 9 and could not reach its end.
    EXPECT_EQ(first.value, (WorkCount { 0, 3 }));
    QStringList got = reads();
    // Reads of one group run side by side and may be noted in any order, so the paths are sorted
    // before they are compared.
    got.sort();
    EXPECT_EQ(got, (QStringList { byApp.path(), cloud.path(), plain.path() }));
    EXPECT_EQ(ended(library), QList<int> { 3 });
}

// Which threads asked whether an item's drive answers, and whether the main thread was one.
class DriveAsks {
public:
    // Files the path under the thread that asked, then answers by its prefix. The lock is needed
    // because the question can come from the main thread and from others.
    bool answer(const QString& path)
    {
        std::lock_guard lock(m_lock);
        (QThread::currentThread() == QCoreApplication::instance()->thread() ? m_onMain : m_elsewhere) << path;
        return path.startsWith(QLatin1String("/mnt/dead/"));
    }
    QStringList onMain()
    {
        std::lock_guard lock(m_lock);
        return m_onMain;
    }
    QStringList elsewhere()
    {
        std::lock_guard lock(m_lock);
        return m_elsewhere;
    }

private:
    std::mutex m_lock;
    QStringList m_onMain;
    QStringList m_elsewhere;
};

// The count and the first group need a look at the whole list. The test notes which thread asks
// about each drive and expects the main thread to have asked nothing by the time the first read
// begins.
TEST_F(DetailsPassTest, TheLookAtEveryItemForTheCountAndFirstGroupIsMadeOffTheMainThread)
{
    // At a million items the look is a whole walk of the list: none of it in a turn of the main thread.
    struct Case {
        const char* name;
        QStringList pending;
        QStringList read;
    };
    const QList<Case> cases {
        { "none can be read", { "/mnt/dead/a.jpg", "/mnt/dead/b.jpg", "/mnt/dead/c.jpg" }, {} },
        { "one group", { "/mnt/dead/a.jpg", "/photos/b.jpg", "/mnt/dead/c.jpg", "/photos/d.jpg" },
            { "/photos/b.jpg", "/photos/d.jpg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture, so the paths of the earlier case have to go before the
        // next one is checked.
        readPaths.clear();
        ImageLibrary library;
        DetailsPass pass(library);
        pass.seams = seams;
        // Held by shared pointer and copied into the seams, so a question asked late from another
        // thread still finds it.
        const auto asks = std::make_shared<DriveAsks>();
        pass.seams.driveKnownUnreachable = [asks](const QString& path) { return asks->answer(path); };
        // Asked on the main thread before the first read: a walk in the pass's first turns.
        auto askedFirst = std::make_shared<std::optional<QStringList>>();
        // Wraps the fixture's reader. The first read to arrive stores what the main thread had
        // asked up to then, and later reads leave that note alone, since questions for later
        // groups may rightly come from the main thread.
        pass.seams.readOne = [this, asks, askedFirst, read = seams.readOne](const QString& path) {
            {
                std::lock_guard lock(m_firstLock);
                if (!*askedFirst)
                    *askedFirst = asks->onMain();
            }
            return read(path);
        };
        // An item that is not pending. It does not appear in the expected questions, which shows
        // that the drive is asked about for pending items alone.
        ImageLibrary::Items items { test::picture(QStringLiteral("/photos/done.jpg")) };
        for (const QString& path : c.pending)
            items << pendingItem(path);
        library.assets.set(items);
        const FirstProgress first(library);
        followPhases(library);
        pass.readPendingDetails();
        ASSERT_TRUE(passOver(pass, library));
        // Later groups are looked for on the main thread.
        EXPECT_EQ(askedFirst->value_or(asks->onMain()), QStringList {});
        // Compared unsorted: the look goes through the list in order and asks about each pending
        // item once.
        EXPECT_EQ(asks->elsewhere(), c.pending);
        QStringList got = reads();
        got.sort();
        EXPECT_EQ(got, c.read);
        // With no readable item there is no opening count at all, not a 0 of 0. The second case
        // has two readable items out of four and opens with 0 of 2.
        EXPECT_EQ(first.value,
            c.read.isEmpty() ? std::nullopt : std::optional(WorkCount { 0, int(c.read.size()) }));
    }
}

// Holds the pass's look off the main thread at its first item until opened.
struct HeldLook {
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    std::function<bool(const QString&)> seam()
    {
        // The gate is copied into the function, so the look can still wait on it after this object
        // has gone. The main thread is let through because it is the one that opens the gate;
        // holding it would block the test for good.
        return [gate = gate](const QString&) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                gate->pass();
            return false;
        };
    }
};

// The list is replaced while the look is parked at its first item, so a result taken from the old
// list would miss the new item. The expected 0 of 2 shows that the look was made again before
// anything was displayed.
TEST_F(DetailsPassTest, ItemsChangedDuringTheFirstLookAreLookedAtAgain)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    HeldLook held;
    pass.seams.driveKnownUnreachable = held.seam();
    const ImageAsset early = pendingItem(QStringLiteral("/photos/early.jpg"));
    library.assets.set({ early });
    const FirstProgress first(library);
    followPhases(library);
    pass.readPendingDetails();
    ASSERT_TRUE(test::waitUntil([&] { return held.gate->started() > 0; }));
    // Added while the look is under way: counted and read.
    const ImageAsset late = pendingItem(QStringLiteral("/photos/late.jpg"));
    // The new item goes in front, so the position of the one already looked at shifts as well.
    library.assets.set({ late, early });
    held.gate->open();
    ASSERT_TRUE(passOver(pass, library));
    EXPECT_EQ(first.value, (WorkCount { 0, 2 }));
    QStringList got = reads();
    got.sort();
    EXPECT_EQ(got, (QStringList { early.path(), late.path() }));
}

// The stop comes while the look is still held. Its late result must not open the progress, make a
// reader or start a read; the single nil expected comes from the stop itself.
TEST_F(DetailsPassTest, AStopDuringTheFirstLookShowsAndReadsNothing)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    HeldLook held;
    pass.seams.driveKnownUnreachable = held.seam();
    library.assets.set({ pendingItem(QStringLiteral("/photos/a.jpg")) });
    QList<std::optional<WorkCount>> progress;
    const Subscription watch
        = library.detailsProgress.subscribe([&](const std::optional<WorkCount>& value) { progress << value; },
            Published<std::optional<WorkCount>>::Start::skipCurrentValue);
    followPhases(library);
    pass.readPendingDetails();
    ASSERT_TRUE(test::waitUntil([&] { return held.gate->started() > 0; }));
    pass.stopDetails();
    held.gate->open();
    ASSERT_TRUE(test::waitUntil([&] { return !library.detailsRunning; }));
    // A turn for anything the look would still post.
    bool turned = false;
    MainDelivery::post([&] { turned = true; });
    ASSERT_TRUE(test::waitUntil([&] { return turned; }));
    EXPECT_EQ(progress, (QList<std::optional<WorkCount>> { std::nullopt }));
    EXPECT_FALSE(library.detailsReader);
    EXPECT_TRUE(reads().isEmpty());
    EXPECT_TRUE(ended(library).isEmpty());
}

// While an embed run is listed the pass is active but reads nothing. It looks again by itself, so
// emptying the list is enough to let it go on, without a second start.
TEST_F(DetailsPassTest, AnEmbedRunHoldsThePassUntilItEnds)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    library.assets.set(
        { pendingItem(QStringLiteral("/photos/a.jpg")), pendingItem(QStringLiteral("/photos/b.jpg")) });
    library.embedRuns << std::make_shared<FileWorkRun>(1);
    followPhases(library);
    pass.readPendingDetails();
    ASSERT_TRUE(test::waitUntil([&] { return library.detailsRunning; }));
    // Several looks at the embed run go by without a read.
    EXPECT_FALSE(test::waitUntil([&] { return !reads().isEmpty(); }, std::chrono::milliseconds(1200)));
    EXPECT_TRUE(pass.detailsPassActive());

    library.embedRuns.clear();
    ASSERT_TRUE(test::waitUntil([&] { return reads().size() == 2; }));
    ASSERT_TRUE(passOver(pass, library));
    EXPECT_EQ(ended(library), QList<int> { 2 });
}

// Results that come back after a stop are dropped whole. The fake read also returns a red label,
// so a partial store would show in the label as well as in the pending flag and the stamp.
TEST_F(DetailsPassTest, StopDuringAGroupStoresNothingOfIt)
{
    const auto gate = std::make_shared<ReadGate>();
    // The gate is captured by shared pointer because a read may outlive the test. The reader is
    // replaced before the seams are copied into the pass, as the copy is what the pass uses.
    seams.readOne = [gate](const QString&) {
        gate->pass();
        return DetailsRead { fullRecord(), LabelColor::red };
    };
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    library.assets.set(
        { pendingItem(QStringLiteral("/photos/a.jpg")), pendingItem(QStringLiteral("/photos/b.jpg")) });
    followPhases(library);
    pass.readPendingDetails();
    ASSERT_TRUE(test::waitUntil([&] { return gate->started() > 0; }));
    // Taken while a read is parked at the gate, so the stamps in it are from before any result
    // could arrive.
    const ImageLibrary::Items before = library.assets.get();

    pass.stopDetails();
    // These effects of a stop are seen before the gate opens: no active pass, no progress, no
    // reader, the add summed up as closed early and the stage back at none.
    EXPECT_FALSE(pass.detailsPassActive());
    EXPECT_FALSE(library.detailsProgress.get());
    EXPECT_FALSE(library.detailsReader);
    EXPECT_EQ(phases(), QList<bool> { true });
    EXPECT_EQ(library.addStage.get(), AddStage::none);
    gate->open();
    // Waiting for detailsRunning matters here: until it falls, the held reads may not have
    // returned and the checks below would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return !library.detailsRunning; }));
    for (qsizetype i = 0; i < before.size(); ++i) {
        const ImageAsset& item = library.assets.get()[i];
        EXPECT_EQ(item.metadata()->detailsPending, true);
        EXPECT_FALSE(item.label());
        EXPECT_EQ(item.metadataStamp(), before[i].metadataStamp());
    }
    EXPECT_TRUE(ended(library).isEmpty());
    EXPECT_EQ(sharpened, 0);
}

// The start merely schedules the first step. A stop in the same turn gets there first, so the
// details stage is not entered and the stage goes from previews directly to none.
TEST_F(DetailsPassTest, AStopBeforeThePassBeganShowsNothing)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    library.assets.set({ pendingItem(QStringLiteral("/photos/a.jpg")) });
    library.addStage.set(AddStage::previews);
    QList<std::optional<WorkCount>> progress;
    const Subscription watch
        = library.detailsProgress.subscribe([&](const std::optional<WorkCount>& value) { progress << value; },
            Published<std::optional<WorkCount>>::Start::skipCurrentValue);
    followPhases(library);
    pass.readPendingDetails();
    pass.stopDetails();
    // Work posted now runs after the pass's first step.
    bool turned = false;
    MainDelivery::post([&] { turned = true; });
    ASSERT_TRUE(test::waitUntil([&] { return turned; }));
    EXPECT_EQ(progress, (QList<std::optional<WorkCount>> { std::nullopt }));
    EXPECT_FALSE(library.detailsRunning);
    EXPECT_FALSE(library.detailsReader);
    EXPECT_EQ(stages, QList<AddStage> { AddStage::none });
    EXPECT_TRUE(reads().isEmpty());
    EXPECT_TRUE(ended(library).isEmpty());
}

// Two passes overlap: the first is stopped with its read still held, and the second starts before
// that read returns. The end of the old one must not clear detailsRunning, which by then belongs
// to the new one.
TEST_F(DetailsPassTest, AStopThenANewPassLeavesTheNewPassRunning)
{
    const auto gate = std::make_shared<ReadGate>();
    seams.readOne = [gate](const QString&) {
        gate->pass();
        return DetailsRead { fullRecord(), std::nullopt };
    };
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    library.assets.set({ pendingItem(QStringLiteral("/photos/a.jpg")) });
    followPhases(library);
    pass.readPendingDetails();
    // Waits until the first pass has a reader, so the stop hits a pass that is truly under way and
    // not one that has yet to begin.
    ASSERT_TRUE(test::waitUntil([&] { return library.detailsRunning && library.detailsReader; }));
    pass.stopDetails();
    // The stop summed up the first add; the new pass belongs to a new one.
    library.phaseRecord.emplace(library.clock.uptime());
    pass.readPendingDetails();
    ASSERT_TRUE(test::waitUntil([&] { return library.detailsReader != nullptr; }));
    // The stopped pass ends meanwhile without taking the flag from the new one.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(library.detailsRunning);
    gate->open();
    ASSERT_TRUE(passOver(pass, library));
    EXPECT_EQ(library.assets.get()[0].metadata()->detailsPending, std::nullopt);
    // One count, from the second pass. The stopped one left no details count behind in its
    // summed-up line.
    EXPECT_EQ(ended(library), QList<int> { 1 });
}

// A line is due when a group carries the count over a multiple of a hundred, and detailsLogged
// then holds the count itself. With 200 items the step from 96 to 104 gives 104, and the step from
// 192 to 200 gives 200, although fewer than a hundred items lie between them.
TEST_F(DetailsPassTest, RunningLinesComeOncePerHundredItems)
{
    struct Case {
        int items;
        int loggedBefore;
        int loggedAfter;
    };
    const Case cases[] = {
        { 20, 350, 0 }, // an earlier pass's count starts again from zero
        { 104, 0, 104 }, // 96 to 104 in one group
        { 200, 0, 200 },
        { 96, 0, 0 },
    };
    for (const Case& c : cases) {
        ImageLibrary library;
        DetailsPass pass(library);
        pass.seams = seams;
        ImageLibrary::Items items;
        for (int i = 0; i < c.items; ++i)
            items << pendingItem(QStringLiteral("/photos/%1.jpg").arg(i));
        library.assets.set(items);
        pass.detailsLogged = c.loggedBefore;
        pass.readPendingDetails();
        ASSERT_TRUE(passOver(pass, library));
        EXPECT_EQ(pass.detailsLogged, c.loggedAfter) << c.items;
    }
}

// Fourteen items make two groups, yet the status is set a single time, after the last one, with
// the totals of the pass: two unreadable sidecars and one damaged.
TEST_F(DetailsPassTest, SidecarProblemsAreSaidOnceAtTheEnd)
{
    seams.readOne = [](const QString& path) {
        AssetMetadata record = fullRecord();
        ExtendedMetadata& extended = record.extendedMetadata.edit();
        if (path.contains(QLatin1String("unreadable")))
            extended.setSidecarUnreadable(QStringLiteral("x.xmp"));
        if (path.contains(QLatin1String("damaged")))
            extended.setSidecarDamaged(QStringLiteral("y.xmp"));
        return DetailsRead { record, std::nullopt };
    };
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    ImageLibrary::Items items;
    for (const char* name : { "unreadable1.nef", "fine.nef", "damaged.nef", "unreadable2.nef" })
        items << pendingItem(QStringLiteral("/photos/") + QLatin1String(name));
    for (int i = 0; i < 10; ++i)
        items << pendingItem(QStringLiteral("/photos/more%1.jpg").arg(i));
    library.assets.set(items);
    int messages = 0;
    const Subscription watch
        = library.transientStatus.subscribe([&](const std::optional<QString>&) { ++messages; },
            Published<std::optional<QString>>::Start::skipCurrentValue);
    pass.readPendingDetails();
    ASSERT_TRUE(passOver(pass, library));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(library.transientStatus.get(), MediaFormats::sidecarProblemWords(2, 1));
    // The message speaks for the pass as a whole, so it is not tied to particular items.
    EXPECT_FALSE(library.transientIDs);
}

// Hands results straight to the storing step, with no pass running, to fix the rules for labels: a
// label already on the item wins over the file's, and a label still waiting to be written to the
// file keeps the file's old one out.
TEST_F(DetailsPassTest, ApplyingKeepsLabelsTheItemAlreadyHas)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    ImageAsset userLabelled = pendingItem(QStringLiteral("/photos/user.jpg"));
    userLabelled.setLabel(LabelColor::green);
    const ImageAsset unlabelled = pendingItem(QStringLiteral("/photos/none.jpg"));
    const ImageAsset labelPending = pendingItem(QStringLiteral("/photos/pending.jpg"));
    const ImageAsset unread = pendingItem(QStringLiteral("/photos/unread.jpg"));
    const ImageAsset done = test::picture(QStringLiteral("done.jpg"));
    library.assets.set({ userLabelled, unlabelled, labelPending, unread, done });
    // The label of this item is still to be embedded, so having none is its current state. The red
    // in the file is out of date and must not come back.
    library.pendingEmbedFields.set({ { labelPending.id(), { MetaField::label } } });
    // Stamps are noted beforehand because an unchanged stamp is the proof that a record was left
    // alone.
    const quint64 unreadStamp = unread.metadataStamp();
    const quint64 doneStamp = done.metadataStamp();
    // Blue and pink are hidden; yellow, a label the item never gets, too.
    auto classOf = [](LabelColor label) {
        ImageAsset one = test::picture(QStringLiteral("c.jpg"));
        one.setLabel(label);
        return ImageLibrary::labelClass(one);
    };
    library.hiddenLabelClasses.set(
        { classOf(LabelColor::blue), classOf(LabelColor::pink), classOf(LabelColor::yellow) });

    const QUuid deleted = QUuid::createUuid();
    // The results cover the awkward cases too. The second one for the same item finds it no longer
    // pending and is dropped, yellow label included. The last one names an item that is not in the
    // list and changes nothing.
    const DetailsPass::SidecarProblems problems = pass.applyDetails({
        { userLabelled.id(), fullRecord(), LabelColor::red },
        { unlabelled.id(), fullRecord(QStringLiteral("first")), LabelColor::blue },
        { unlabelled.id(), fullRecord(QStringLiteral("second")), LabelColor::yellow },
        { labelPending.id(), fullRecord(), LabelColor::red },
        { unread.id(), std::nullopt, LabelColor::pink },
        { done.id(), fullRecord(QStringLiteral("late")), LabelColor::red },
        { deleted, fullRecord(), LabelColor::red },
    });
    EXPECT_EQ(problems, (DetailsPass::SidecarProblems { 0, 0 }));

    const ImageLibrary::Items& items = library.assets.get();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].label(), LabelColor::green);
    EXPECT_EQ(items[1].label(), LabelColor::blue);
    EXPECT_EQ(items[1].extendedMetadata()->title(), QStringLiteral("first"));
    EXPECT_FALSE(items[2].label());
    // A result without a record can still carry a label. The pink is taken, while the item stays
    // pending with its old stamp, so its details can be read another time.
    EXPECT_EQ(items[3].label(), LabelColor::pink);
    EXPECT_EQ(items[3].metadata()->detailsPending, true);
    EXPECT_EQ(items[3].metadataStamp(), unreadStamp);
    EXPECT_FALSE(items[4].label());
    EXPECT_NE(items[4].extendedMetadata()->title(), QStringLiteral("late"));
    EXPECT_EQ(items[4].metadataStamp(), doneStamp);
    for (int i : { 0, 1, 2 }) {
        EXPECT_NE(items[i].metadata()->detailsPending, true) << i;
        EXPECT_NE(items[i].metadataStamp(), 0u) << i;
    }
    EXPECT_NE(items[0].metadataStamp(), userLabelled.metadataStamp());
    // The items that took a label from their files stay in view.
    EXPECT_EQ(library.hiddenLabelClasses.get(), QSet<int> { classOf(LabelColor::yellow) });
}

// Problems are counted for records that are actually stored. The third result carries both kinds,
// but its item was not pending, so the totals stay at one and one.
TEST_F(DetailsPassTest, ApplyingCountsSidecarProblemsOfStoredRecords)
{
    ImageLibrary library;
    DetailsPass pass(library);
    pass.seams = seams;
    const ImageAsset a = pendingItem(QStringLiteral("/photos/a.nef"));
    const ImageAsset b = pendingItem(QStringLiteral("/photos/b.nef"));
    const ImageAsset done = test::picture(QStringLiteral("done.nef"));
    library.assets.set({ a, b, done });
    AssetMetadata unreadable = fullRecord();
    unreadable.extendedMetadata.edit().setSidecarUnreadable(QStringLiteral("a.xmp"));
    AssetMetadata damaged = fullRecord();
    damaged.extendedMetadata.edit().setSidecarDamaged(QStringLiteral("b.xmp"));
    // A result for an item no longer pending counts nothing.
    AssetMetadata both = fullRecord();
    both.extendedMetadata.edit().setSidecarDamaged(QStringLiteral("c.xmp"));
    both.extendedMetadata.edit().setSidecarUnreadable(QStringLiteral("c.xmp"));
    const auto problems = pass.applyDetails({ { a.id(), unreadable, std::nullopt },
        { b.id(), damaged, std::nullopt }, { done.id(), both, std::nullopt } });
    EXPECT_EQ(problems, (DetailsPass::SidecarProblems { 1, 1 }));
}

TEST_F(DetailsPassTest, DiagnosticLinesAreWordedWithTheirNumbers)
{
    const QLocale before;
    // The expected texts hold a grouped number, 1,234, and decimal points, both of which depend on
    // the default locale. It is put back below so that other tests are not affected.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DetailsPass::detailsRunningLine(1234, 2.0, 3, 1.5),
        QStringLiteral(
            "VT-DETAILS 1,234 read in 2.0 s (617.0 a second); through ExifTool 3, ExifTool's time 1.5 s"));
    // The time used for the rate has a lower bound of a thousandth of a second: 5 divided by 0.001
    // gives 5000.0, where 0.0 would have meant a division by zero.
    EXPECT_EQ(DetailsPass::detailsRunningLine(5, 0.0, 0, 0.0),
        QStringLiteral(
            "VT-DETAILS 5 read in 0.0 s (5000.0 a second); through ExifTool 0, ExifTool's time 0.0 s"));
    EXPECT_EQ(DetailsPass::detailsDoneLine(20, 3.04, 2, 0.5),
        QStringLiteral("VT-DETAILS done: 20 read in 3.0 s; through ExifTool 2, ExifTool's time 0.5 s"));
    QLocale::setDefault(before);

    // The totals are shared by the whole process and may hold reads from other tests. The snapshot
    // lets the line speak of the difference since then, and the largest file has to be reset
    // separately.
    DetailsIO::totals().resetLargest();
    const DetailsIO::Totals::Snapshot since = DetailsIO::totals().snapshot();
    DetailsIO::totals().add(DetailsIO::File { 3000, 1, 0, 2 }, QStringLiteral("big.jpg"));
    DetailsIO::totals().add(DetailsIO::File { 1000, 0, 1, 0 }, QStringLiteral("small.mov"));
    // Two files with 3000 and 1000 bytes average 2000, shown as 2 KB. The openings are summed by
    // reader: 1 and 0 for Exiv2, 0 and 1 for FFmpeg, 2 and 0 for ExifTool.
    EXPECT_EQ(DetailsPass::detailsIOWords(since),
        QStringLiteral(
            "; from the drive: Vantorelle’s own reads 2 KB a file on average, largest 3 KB (big.jpg); "
            "files opened by Exiv2 1, FFmpeg 1, ExifTool 2"));
    // Nothing read since: no division by a count below two.
    DetailsIO::totals().resetLargest();
    EXPECT_EQ(DetailsPass::detailsIOWords(DetailsIO::totals().snapshot()),
        QStringLiteral("; from the drive: Vantorelle’s own reads 0 KB a file on average, largest 0 KB (-); "
                       "files opened by Exiv2 0, FFmpeg 0, ExifTool 0"));
}

// Calls the real reader on real files. The count of files in the totals shows whether one was
// touched, and it is compared with a starting value because the totals span the whole process.
TEST_F(DetailsPassTest, ReadOneOpensNothingOnADriveThatDoesNotAnswer)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("notes.txt"), "plain words"));
    ASSERT_TRUE(folder.write(QStringLiteral("broken.jpg"), "not a picture"));
    const QString far = folder.file(QStringLiteral("notes.txt"));
    seams.driveKnownUnreachable = [far](const QString& path) { return path == far; };

    const std::int64_t files = DetailsIO::totals().snapshot().files;
    // An unreachable drive yields neither record nor label, and the file count stays put, although
    // the file exists and could be read.
    const DetailsRead none = DetailsPass::readOne(far, seams.driveKnownUnreachable);
    EXPECT_FALSE(none.metadata);
    EXPECT_FALSE(none.label);
    EXPECT_EQ(DetailsIO::totals().snapshot().files, files);

    seams.driveKnownUnreachable = [](const QString&) { return false; };
    // A document no reader knows gives its facts; a picture that gives only its
    // facts is a failed read.
    const DetailsRead document = DetailsPass::readOne(far, seams.driveKnownUnreachable);
    ASSERT_TRUE(document.metadata);
    // The eleven bytes of "plain words". The record is complete for a document, so the pending
    // flag has no value.
    EXPECT_EQ(document.metadata->sizeBytes, 11);
    EXPECT_FALSE(document.metadata->detailsPending);
    EXPECT_FALSE(DetailsPass::readOne(folder.file(QStringLiteral("broken.jpg")), seams.driveKnownUnreachable)
                     .metadata);
    EXPECT_FALSE(
        DetailsPass::readOne(folder.file(QStringLiteral("gone.jpg")), seams.driveKnownUnreachable).metadata);
    // The document, the broken picture and the absent file each count once, whether or not they
    // gave a record. The earlier question about the unreachable file added nothing.
    EXPECT_EQ(DetailsIO::totals().snapshot().files, files + 3);
}

// The library's own calls reach the passes just while a CatalogWork exists for it. The inner block
// ends that life, and the calls after it show the library on its own.
TEST_F(DetailsPassTest, TheLibraryHandsThePassesToTheCatalogsWork)
{
    ImageLibrary library;
    library.assets.set({ pendingItem(QStringLiteral("/photos/a.jpg")) });
    {
        CatalogWork work(library);
        // The fake reader has to be in place before the library is asked to read, as the path does
        // not lead to a real picture.
        work.detailsPass().seams = seams;
        library.readPendingDetails();
        EXPECT_TRUE(library.detailsPassActive());
        ASSERT_TRUE(passOver(work.detailsPass(), library));
        EXPECT_EQ(reads(), QStringList { QStringLiteral("/photos/a.jpg") });
    }
    // With the work gone the library starts nothing, and a wait on the
    // sidecars is answered at once.
    library.assets.set({ pendingItem(QStringLiteral("/photos/b.jpg")) });
    library.readPendingDetails();
    EXPECT_FALSE(library.detailsPassActive());
    // Left empty at first, so that an answer of 0 can be told from no answer at all.
    std::optional<int> stored;
    library.rereadUnreadableSidecars([&](int count) { stored = count; });
    EXPECT_EQ(stored, 0);
}

} // namespace
} // namespace vt
