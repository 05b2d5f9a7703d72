/*
 * Tests the remaking of provisional thumbnails from the whole photo, with a picture maker
 * controlled by the test. A run asks for pictures through the replaced generate function, the test
 * answers through the callback it was given, and the outcome is read from the library's thumbnail
 * store, progress, counters and announcements. Jobs can be answered out of order or with nothing,
 * which is how failures, follow-up runs and stops are staged. A run counts as running until its
 * last job is answered, even after a stop, so the tests answer what they were asked before waiting
 * for idle.
 */
#include "previews/PreviewSharpening.h"

#include "library/ImageLibrary.h"
#include "platform/WorkTier.h"
#include "previews/CatalogPictures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace vt {
namespace {

using IDSet = ImageLibrary::IDSet;

// Gives a new id at every call, so two items with one path are still different items. The file
// need not exist, as the replaced makers never open it.
ImageAsset itemAt(const QString& path)
{
    return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt,
        MediaKind::image);
}

// A library and its pictures, whose sharpened pictures are made by the test:
// each job waits until the test answers it.
struct Sharpening {
    struct Job {
        QString path;
        ThumbnailService::Done done;
        // The same flag that generate returned to the sharpening. A test reads it to see whether
        // the job was cancelled.
        ThumbnailService::Ticket ticket;
        bool answered = false;
    };
    ImageLibrary library;
    // Declared after library, which it refers to, so it is destroyed first.
    CatalogPictures pictures { library };
    PreviewSharpening& sharpening = pictures.sharpening();
    QList<Job> jobs;
    QList<IDSet> announced;
    Subscription announcements;

    Sharpening()
    {
        // Only records the request and returns the ticket. Nothing is answered inside the call, so
        // jobs stay under way for as long as a test wants.
        pictures.seams.generate = [this](const QString& path, ThumbnailService::Done done) {
            auto ticket = std::make_shared<std::atomic_bool>(false);
            jobs.append({ path, std::move(done), ticket });
            return ticket;
        };
        pictures.seams.driveKnownUnreachable = [](const QString&) { return false; };
        announcements = library.previewsSharpened.add([this](const IDSet& ids) { announced.append(ids); });
    }

    // Items are appended, and the tests expect their jobs in this same order, so job indexes
    // follow the order of these calls.
    ImageAsset addProvisional(const QString& path)
    {
        const ImageAsset item = itemAt(path);
        ImageLibrary::Items items = library.assets.get();
        items.append(item);
        library.assets.set(items);
        // The last argument marks the picture as provisional. The bytes "small" let a test tell
        // this picture from a remade one, which begins with "whole:".
        library.thumbnailStore.put(QByteArray("small"), QStringLiteral("jpg"), item.id(), true);
        return item;
    }

    // Answers the job with bytes made of its path, or with nothing.
    void answer(int index, bool withPicture = true)
    {
        Job& job = jobs[index];
        ASSERT_FALSE(job.answered);
        // Set before the callback, so job is not touched after it. The callback may lead to new
        // jobs being appended, which can move the list's elements and leave the reference
        // dangling.
        job.answered = true;
        if (!withPicture) {
            job.done(std::nullopt);
            return;
        }
        ThumbnailService::Result result;
        // The path is the one the job was asked for, not the item's present one, so the stored
        // bytes show which request they came from.
        result.data = ("whole:" + job.path).toUtf8();
        result.ext = QStringLiteral("heic");
        result.provisional = true; // never marks the item again
        job.done(result);
    }
    bool waitForJobs(int count)
    {
        // Waits for at least this many jobs. Tests that need an exact number compare the size
        // afterwards.
        return test::waitUntil([&] { return jobs.size() >= count; });
    }
    bool waitIdle()
    {
        // Both are needed: after a stop nothing is scheduled any more, but the run goes on until
        // its last job is answered.
        return test::waitUntil([&] { return !sharpening.scheduled() && !sharpening.running(); });
    }
    IDSet allAnnounced() const
    {
        // Joins the announcements, so a test does not depend on how the ids were split among them.
        IDSet all;
        for (const IDSet& ids : announced)
            all.unite(ids);
        return all;
    }
};

TEST(PreviewSharpeningTest, NothingProvisionalMakesNoRunAndRaisesNoAlert)
{
    Sharpening s;
    const ImageAsset item = itemAt("/sharp/plain.jpg");
    s.library.assets.set({ item });
    s.library.thumbnailStore.put(QByteArray("whole"), QStringLiteral("jpg"), item.id(), false);
    // The item waits for an alert although its picture is already whole. The call must clear the
    // waiting set without raising the alert.
    s.library.addedAwaitingSharpenAlert = { item.id() };

    s.sharpening.sharpenPreviews();

    EXPECT_FALSE(s.sharpening.scheduled());
    EXPECT_FALSE(s.library.sharpenProgress.get());
    EXPECT_TRUE(s.library.addedAwaitingSharpenAlert.isEmpty());
    EXPECT_EQ(s.library.sharpenAlertDue.get(), 0);
    EXPECT_TRUE(s.jobs.isEmpty());
}

TEST(PreviewSharpeningTest, ProvisionalPicturesAreRemadeFromTheWholePhoto)
{
    Sharpening s;
    const ImageAsset a = s.addProvisional("/sharp/a.jpg");
    const ImageAsset b = s.addProvisional("/sharp/b.jpg");
    const ImageAsset stopped = s.addProvisional("/sharp/stopped.jpg");
    const ImageAsset failing = s.addProvisional("/sharp/failing.jpg");
    // Four items are provisional but one is stopped, so the total below is 3 and the third job
    // belongs to the failing item.
    s.library.stoppedIDs.insert(stopped.id());

    s.sharpening.sharpenPreviews();
    ASSERT_TRUE(s.library.sharpenProgress.get());
    EXPECT_EQ(s.library.sharpenProgress.get()->total, 3);
    EXPECT_EQ(s.library.sharpenProgress.get()->done, 0);
    ASSERT_TRUE(s.waitForJobs(3));
    EXPECT_EQ(s.jobs.at(0).path, a.path());
    EXPECT_EQ(s.jobs.at(1).path, b.path());
    EXPECT_EQ(s.jobs.at(2).path, failing.path());

    s.answer(0);
    // Answered before job 1 and with nothing. A failure also counts as done in the progress, so
    // one picture and one failure make 2.
    s.answer(2, false);
    ASSERT_TRUE(test::waitUntil([&] { return s.library.sharpenProgress.get()->done == 2; }));
    s.answer(1);
    ASSERT_TRUE(s.waitIdle());

    EXPECT_EQ(s.jobs.size(), 3); // the stopped item is not taken, the failing one not retried
    EXPECT_FALSE(s.library.sharpenProgress.get());
    EXPECT_EQ(s.library.thumbnailStore.provisionalIDs, (IDSet { stopped.id(), failing.id() }));
    EXPECT_EQ(s.library.thumbnailStore.cachedData(a.id()), ("whole:" + a.path()).toUtf8());
    EXPECT_TRUE(s.library.thumbnailStore.has(ThumbnailStore::fileName(b.id(), "heic")));
    EXPECT_EQ(s.library.thumbnailStore.cachedData(failing.id()), QByteArray("small"));
    // Counts stored pictures only: a and b, not the failed one, although the progress counted
    // three jobs.
    EXPECT_EQ(s.library.sharpenedCount, 2);
    EXPECT_EQ(s.allAnnounced(), (IDSet { a.id(), b.id() }));
}

// An add's phases are written when a run ends; that must not keep any reason for
// another run from being looked at.
TEST(PreviewSharpeningTest, EveryFollowUpReasonStartsAnotherRunAlsoDuringAnAdd)
{
    // The three reasons are each run with and without an add, six cases in all. The trace shows
    // the reason as 0, 1 or 2.
    enum class Reason { askedAgain, moved, newProvisional };
    for (const Reason reason : { Reason::askedAgain, Reason::moved, Reason::newProvisional }) {
        for (const bool duringAdd : { true, false }) {
            SCOPED_TRACE(testing::Message() << int(reason) << " add " << duringAdd);
            Sharpening s;
            // A phase record stands for an add in progress. It must be gone once the follow-up's
            // job has been asked for.
            if (duringAdd)
                s.library.phaseRecord.emplace(0.0);
            const ImageAsset a = s.addProvisional("/follow/a.jpg");
            const ImageAsset b = s.addProvisional("/follow/b.jpg");
            s.sharpening.sharpenPreviews();
            ASSERT_TRUE(s.waitForJobs(2));

            QString secondPath;
            if (reason == Reason::askedAgain) {
                // Three requests during one run must lead to a single follow-up, which the exact
                // job counts below check.
                s.sharpening.sharpenPreviews();
                s.sharpening.sharpenPreviews();
                s.sharpening.sharpenPreviews();
                secondPath = b.path(); // its picture cannot be made this time
            } else if (reason == Reason::moved) {
                ImageLibrary::Items items = s.library.assets.get();
                // Same id, new path, while job 1 is still under way for /follow/b.jpg. That job's
                // picture must be dropped and the item asked for again under its new path.
                items[1] = ImageAsset(
                    b.id(), "/follow/renamed.jpg", "jpg", std::nullopt, std::nullopt, MediaKind::image);
                s.library.assets.set(items);
                secondPath = "/follow/renamed.jpg";
            } else {
                // Made provisional while the run goes on, as on-demand display does.
                const ImageAsset c = s.addProvisional("/follow/c.jpg");
                secondPath = c.path();
            }
            s.answer(0);
            // When the run is merely asked for again, b has to fail here. Otherwise nothing would
            // be left provisional and the follow-up would have no job.
            s.answer(1, reason != Reason::askedAgain);
            ASSERT_TRUE(s.waitForJobs(3));
            // Two jobs of the first run and one of the second: a is finished and must not be asked
            // for again.
            EXPECT_EQ(s.jobs.size(), 3);
            EXPECT_EQ(s.jobs.at(2).path, secondPath);
            EXPECT_FALSE(s.library.phaseRecord.has_value());
            s.answer(2);
            ASSERT_TRUE(s.waitIdle());
            EXPECT_EQ(s.jobs.size(), 3); // exactly one follow-up run
            EXPECT_FALSE(s.library.thumbnailStore.provisionalIDs.contains(a.id()));
            if (reason != Reason::askedAgain) {
                EXPECT_TRUE(s.library.thumbnailStore.provisionalIDs.isEmpty());
            }
            // Renamed during the run: stored only from the picture of its new path.
            if (reason == Reason::moved) {
                EXPECT_EQ(
                    s.library.thumbnailStore.cachedData(b.id()), QByteArray("whole:/follow/renamed.jpg"));
            }
        }
    }
}

TEST(PreviewSharpeningTest, TheReadyAlertIsDueOncePerAdd)
{
    Sharpening s;
    const ImageAsset a = s.addProvisional("/alert/a.jpg");
    const ImageAsset b = s.addProvisional("/alert/b.jpg");
    s.library.addedAwaitingSharpenAlert = { a.id(), b.id() };

    s.sharpening.sharpenPreviews();
    // The alert is due as soon as the run is asked for, before any picture is answered, and two
    // waiting items raise it by one only.
    EXPECT_EQ(s.library.sharpenAlertDue.get(), 1);
    EXPECT_TRUE(s.library.addedAwaitingSharpenAlert.isEmpty());
    ASSERT_TRUE(s.waitForJobs(2));
    // Both jobs fail, so both items stay provisional and the next run has the same work.
    s.answer(0, false);
    s.answer(1, false);
    ASSERT_TRUE(s.waitIdle());

    // The same items, still provisional, in a second run: no second alert.
    s.sharpening.sharpenPreviews();
    // Two jobs from the first run and two from the second.
    ASSERT_TRUE(s.waitForJobs(4));
    EXPECT_EQ(s.library.sharpenAlertDue.get(), 1);
    s.answer(2, false);
    s.answer(3, false);
    ASSERT_TRUE(s.waitIdle());

    // An add whose items are no longer provisional raises none.
    const ImageAsset c = itemAt("/alert/c.jpg");
    // c has no stored picture, so it is not provisional. It is dropped from the waiting set
    // without an alert.
    s.library.addedAwaitingSharpenAlert = { c.id() };
    s.sharpening.sharpenPreviews();
    EXPECT_EQ(s.library.sharpenAlertDue.get(), 1);
    EXPECT_TRUE(s.library.addedAwaitingSharpenAlert.isEmpty());
    // a and b are still provisional, so this call does start a run: 2 + 2 + 2 = 6 jobs, none of
    // them for c.
    ASSERT_TRUE(s.waitForJobs(6));
    s.answer(4, false);
    s.answer(5, false);
    ASSERT_TRUE(s.waitIdle());
}

TEST(PreviewSharpeningTest, AStopLeavesTheRestProvisionalAndAnnouncesWhatWasDone)
{
    Sharpening s;
    s.library.phaseRecord.emplace(0.0);
    const ImageAsset a = s.addProvisional("/stop/a.jpg");
    const ImageAsset b = s.addProvisional("/stop/b.jpg");
    // One minute is longer than the test should take, so no timed announcement can come between
    // the first picture and the stop.
    s.pictures.seams.announceMilliseconds = 60000; // only the end announces
    s.sharpening.sharpenPreviews();
    ASSERT_TRUE(s.waitForJobs(2));
    s.answer(0);
    ASSERT_TRUE(test::waitUntil([&] { return s.library.sharpenedCount == 1; }));
    EXPECT_TRUE(s.announced.isEmpty());

    s.sharpening.stopSharpening("test");
    // The schedule and the progress are gone as soon as stopSharpening() returns, while running()
    // stays true for the job still out.
    EXPECT_FALSE(s.sharpening.scheduled());
    EXPECT_FALSE(s.library.sharpenProgress.get());
    EXPECT_TRUE(s.sharpening.running()); // until its last job comes back
    EXPECT_TRUE(*s.jobs.at(1).ticket);
    // The cancelled job still delivers a picture. It must be dropped, so b keeps its small one.
    s.answer(1);
    ASSERT_TRUE(s.waitIdle());

    EXPECT_EQ(s.allAnnounced(), IDSet { a.id() });
    EXPECT_TRUE(s.library.thumbnailStore.provisionalIDs.contains(b.id()));
    EXPECT_EQ(s.library.thumbnailStore.cachedData(b.id()), QByteArray("small"));
    ASSERT_TRUE(s.library.phaseRecord.has_value());
    // A stopped run must not write its phase as ended, and the record stays. A run that finishes
    // during an add removes the record, as the follow-up test checks.
    EXPECT_FALSE(s.library.phaseRecord->ended.contains(AddPhaseRecord::Phase::sharpening));
    // b is still provisional, but a stop must not be followed by another run.
    EXPECT_EQ(s.jobs.size(), 2);
}

TEST(PreviewSharpeningTest, AnItemRemovedDuringTheRunIsNotStored)
{
    Sharpening s;
    const ImageAsset a = s.addProvisional("/removed/a.jpg");
    s.sharpening.sharpenPreviews();
    ASSERT_TRUE(s.waitForJobs(1));
    // The item leaves the library while its job is out. The answer does carry a picture, so the
    // item must be looked for again before anything is stored.
    s.library.assets.set({});
    s.answer(0);
    ASSERT_TRUE(s.waitIdle());
    EXPECT_FALSE(s.library.thumbnailStore.has(ThumbnailStore::fileName(a.id(), "heic")));
    EXPECT_EQ(s.library.sharpenedCount, 0);
}

TEST(PreviewSharpeningTest, AtTheReducedTierPicturesAreMadeOneAtATime)
{
    // The tier is shared by the whole process, so the old value is put back at the end for the
    // tests that follow.
    auto& tier = WorkTier::shared().tier;
    const WorkTier::Tier before = tier.get();
    tier.set(WorkTier::Tier::reduced);
    Sharpening s;
    s.addProvisional("/tier/a.jpg");
    s.addProvisional("/tier/b.jpg");
    s.sharpening.sharpenPreviews();
    ASSERT_TRUE(s.waitForJobs(1));
    // waitForJobs(1) would also pass with two jobs. Handling the pending events first gives a
    // second request the chance to show up before the exact count.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.jobs.size(), 1);
    s.answer(0);
    // The second job may appear only after the first is answered.
    ASSERT_TRUE(s.waitForJobs(2));
    s.answer(1);
    ASSERT_TRUE(s.waitIdle());
    tier.set(before);
}

// The library's end: the sharpening cancels its pictures under way and waits
// until the picture maker has answered every one of them.
TEST(PreviewSharpeningEndTest, ALibrarysEndCancelsItsPicturesAndWaitsForThem)
{
    ImageLibrary library;
    // Held by pointer so that the test can end it at a chosen moment while the library still
    // lives.
    auto pictures = std::make_unique<CatalogPictures>(library);
    std::shared_ptr<std::atomic_bool> ticket;
    // A way out for the maker thread if no cancel comes: the join below then still returns and the
    // test fails instead of hanging.
    std::atomic_bool giveUp = false;
    std::atomic_bool answering = false;
    std::thread maker;
    pictures->seams.driveKnownUnreachable = [](const QString&) { return false; };
    pictures->seams.generate = [&](const QString&, ThumbnailService::Done done) {
        ticket = std::make_shared<std::atomic_bool>(false);
        // A picture maker that answers once it is cancelled.
        maker = std::thread([t = ticket, done = std::move(done), &giveUp, &answering] {
            while (!t->load() && !giveUp.load())
                std::this_thread::yield();
            // Set before done() is called, so finding it true right after the reset shows that the
            // maker had begun to answer by then.
            answering = true;
            done(std::nullopt);
        });
        return ticket;
    };
    const ImageAsset item = itemAt(QStringLiteral("/photos/a.jpg"));
    library.assets.set({ item });
    library.thumbnailStore.put(QByteArray("small"), QStringLiteral("jpg"), item.id(), true);
    pictures->sharpening().sharpenPreviews();
    ASSERT_TRUE(test::waitUntil([&] { return ticket != nullptr; }));

    pictures.reset();
    // Both flags are read before giveUp is set. Afterwards the maker would answer in any case, and
    // answering would prove nothing about the wait.
    const bool cancelled = ticket->load();
    const bool waited = answering.load();
    giveUp = true;
    maker.join();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(waited);
}

} // namespace
} // namespace vt
