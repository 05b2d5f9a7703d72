/*
 * Runs Rebuild::rebuildItems on a small ImageLibrary and checks what comes back: how many items
 * were rebuilt, which paths failed with which text, and how often the library beeped. Items that
 * are refused up front are answered before the call returns, while items whose files are read
 * answer later, so those tests wait for the callback. Some tests build a Rebuild directly on the
 * library; those that need pictures made or a run stopped take it from a CatalogWork. The library
 * carries the shared state: notes and id sets put in before a run decide what is refused, and its
 * progress, runs and status text are looked at afterwards.
 */
#include "details/Rebuild.h"
#include "library/ImageLibrary.h"

#include "catalog/CatalogWork.h"
#include "details/RebuildWords.h"
#include "filestate/DriveStatus.h"
#include "library/LibraryFixtures.h"
#include "platform/WorkPool.h"
#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Result = Rebuild::Result;
using Failure = Rebuild::Failure;

using test::BeepCounter;

// Builds the marker form of a refusal instead of readable words: the character 0x1F, then
// "refused:", then the case. A detail follows the case after a bar, so an offline drive named
// Travel gives "refused:drive|Travel" behind that character.
QString refused(const char* caseName)
{
    return QChar(0x1F) + QStringLiteral("refused:") + QLatin1String(caseName);
}

// Holds what the callback delivered. The callback writes through a reference, so an Outcome has to
// outlive the run it was passed to.
struct Outcome {
    bool finished = false;
    Result result;
};

void rebuild(Rebuild& rebuilder, const QList<QUuid>& ids, Outcome& outcome)
{
    rebuilder.rebuildItems(ids, [&outcome](Result result) {
        // The result is stored before finished is set, so a test that sees finished can read the
        // result.
        outcome.result = std::move(result);
        outcome.finished = true;
    });
}

TEST(RebuildTest, RefusedAndBusyItemsAreLeftOut)
{
    struct Case {
        const char* name;
        std::function<void(ImageLibrary&, const QUuid&)> set;
        std::optional<QString> message; // none: the item is rebuilt
    };
    // Each case puts one item into one state. The cases with two states at once fix which reason
    // wins when both apply.
    const QList<Case> cases {
        { "missing", [](ImageLibrary& l, const QUuid& id) { l.missingIDs.set({ id }); },
            refused("notFound") },
        { "replaced", [](ImageLibrary& l, const QUuid& id) { l.changedIDs.set({ id }); },
            refused("replaced") },
        { "missing and replaced",
            [](ImageLibrary& l, const QUuid& id) {
                // Both sets name the item, and the expected text is the one for a missing file:
                // missing goes before replaced.
                l.missingIDs.set({ id });
                l.changedIDs.set({ id });
            },
            refused("notFound") },
        { "in the Trash",
            [](ImageLibrary& l, const QUuid& id) {
                l.fileNotes.set({ { id, FileNote::inTrash() } });
            },
            refused("inTrash") },
        { "drive not connected",
            [](ImageLibrary& l, const QUuid& id) {
                l.fileNotes.set({ { id, FileNote::offline("Travel") } });
            },
            refused("drive|Travel") },
        { "being written", [](ImageLibrary& l, const QUuid& id) { l.writingIDs.insert(id); },
            RebuildWords::beingWritten() },
        { "in the Trash while written",
            [](ImageLibrary& l, const QUuid& id) {
                // The Trash refusal wins over the being-written text, whichever of the two was set
                // first.
                l.writingIDs.insert(id);
                l.fileNotes.set({ { id, FileNote::inTrash() } });
            },
            refused("inTrash") },
        { "only in the cloud",
            [](ImageLibrary& l, const QUuid& id) {
                // A note on an item is not a refusal by itself: cloud-only and changed files may
                // still be rebuilt, unlike trashed and offline ones.
                l.fileNotes.set({ { id, FileNote::cloudOnly() } });
            },
            std::nullopt },
        { "changed by another application",
            [](ImageLibrary& l, const QUuid& id) {
                l.fileNotes.set({ { id, FileNote::changed() } });
            },
            std::nullopt },
    };
    for (const Case& c : cases) {
        BeepCounter beep;
        ImageLibrary library;
        beep.watch(library);
        Rebuild rebuilder(library);
        const ImageAsset item = test::picture("a.jpg");
        library.assets.set({ item });
        c.set(library, item.id());
        if (c.message) {
            Outcome outcome;
            rebuild(rebuilder, { item.id() }, outcome);
            ASSERT_TRUE(outcome.finished) << c.name; // nothing to read: answered at once
            EXPECT_EQ(outcome.result.rebuilt, 0) << c.name;
            EXPECT_EQ(outcome.result.failures, (QList<Failure> { { item.path(), *c.message } })) << c.name;
            // The run rebuilt nothing and had a failure to tell, which gives one beep.
            EXPECT_EQ(beep.beeps, 1) << c.name;
        } else {
            // No rebuild is started for these cases. The library is asked directly whether it
            // refuses the item, and the item must not be among those being written.
            EXPECT_EQ(library.refusal(item.id()), std::nullopt) << c.name;
            EXPECT_FALSE(library.writingIDs.contains(item.id())) << c.name;
        }
    }
}

// The beep belongs to the run, not to the item: two failures still give one.
TEST(RebuildTest, TrashedAndEmbeddingItemsGiveTwoFailuresAndOneBeep)
{
    BeepCounter beep;
    ImageLibrary library;
    beep.watch(library);
    Rebuild rebuilder(library);
    const ImageAsset trashed = test::picture("trashed.jpg");
    const ImageAsset written = test::picture("written.jpg");
    library.assets.set({ trashed, written });
    library.fileNotes.set({ { trashed.id(), FileNote::inTrash() } });
    library.writingIDs.insert(written.id());
    Outcome outcome;
    // The id in the middle belongs to no item in the library. It adds neither a failure nor a
    // rebuilt item, and the other two failures keep the order in which they were asked for.
    rebuild(rebuilder, { trashed.id(), QUuid::createUuid(), written.id() }, outcome);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result.rebuilt, 0);
    EXPECT_EQ(outcome.result.failures,
        (QList<Failure> {
            { trashed.path(), refused("inTrash") }, { written.path(), RebuildWords::beingWritten() } }));
    EXPECT_EQ(beep.beeps, 1);
}

// An unknown id alone leaves nothing to do. The callback still comes, before the call returns, but
// without failures there is no beep, so zero rebuilt items are not enough to cause one.
TEST(RebuildTest, NothingAskedNothingBeeped)
{
    BeepCounter beep;
    ImageLibrary library;
    beep.watch(library);
    Rebuild rebuilder(library);
    Outcome outcome;
    rebuild(rebuilder, { QUuid::createUuid() }, outcome);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result.rebuilt, 0);
    EXPECT_TRUE(outcome.result.failures.isEmpty());
    EXPECT_EQ(beep.beeps, 0);
}

TEST(RebuildTest, ItemIsReadAgainFromItsFileKeepingEdits)
{
    BeepCounter beep;
    test::TempFolder folder;
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = folder.file("again.jpg");
    ASSERT_TRUE(image.save(path, "jpg"));

    ImageLibrary library;
    beep.watch(library);
    // The rebuilt item's picture is made by the catalog's pictures.
    CatalogWork work(library);
    Rebuild& rebuilder = work.rebuild();
    ImageAsset item(QUuid::createUuid(), path, "jpg");
    // These values are wrong for the 640 by 480 file on purpose, so that one left over from before
    // the rebuild shows up in the checks below.
    AssetMetadata stale;
    stale.pixelWidth = 4000;
    stale.pixelHeight = 3000;
    stale.sizeBytes = 1;
    ExtendedMetadata ext;
    // The make and the GPS trust choice are set together to tell the two kinds of field apart: the
    // first has to come from the file and is lost, the second is the user's and survives.
    ext.setMake(QStringLiteral("Kept Make"));
    ext.setGpsTrustChoice(QStringLiteral("trust"));
    stale.extendedMetadata = ext;
    item.setMetadata(stale);
    // An earlier "no picture" mark, like the entry in cantShowIDs below, has to be gone after a
    // successful rebuild.
    item.setNoPicture(FileStamp { 1, 1 });
    const ImageAsset trashed = test::picture("trashed.jpg");
    // The trashed item comes first, so the rebuilt one is at index 1, which the later at(1) calls
    // rely on.
    library.assets.set({ trashed, item });
    library.fileNotes.set({ { trashed.id(), FileNote::inTrash() } });
    // The edited rating is kept in the library beside the item's metadata, and reading the file
    // again must not disturb it.
    library.editedRatings.set({ { item.id(), 4 } });
    library.cantShowIDs.set({ item.id() });

    Outcome outcome;
    rebuild(rebuilder, { trashed.id(), item.id() }, outcome);
    // Looked at before waiting, while the run is still going; both the job and its progress have
    // to be gone once the callback has come.
    EXPECT_TRUE(library.longJobRunning());
    EXPECT_TRUE(library.rebuildProgress->has_value());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result.rebuilt, 1);
    EXPECT_EQ(outcome.result.failures, (QList<Failure> { { trashed.path(), refused("inTrash") } }));
    // One item failed but another was rebuilt, so the run stays silent.
    EXPECT_EQ(beep.beeps, 0);
    EXPECT_FALSE(library.longJobRunning());
    EXPECT_FALSE(library.rebuildProgress->has_value());

    // This is a copy taken when the run ended. What arrives later, such as the file stamp, has to
    // be asked of the library again.
    const ImageAsset now = library.assets->at(1);
    ASSERT_TRUE(now.metadata());
    EXPECT_EQ(now.metadata()->pixelWidth, 640);
    EXPECT_EQ(now.metadata()->pixelHeight, 480);
    EXPECT_EQ(now.metadata()->sizeBytes, QFileInfo(path).size());
    ASSERT_TRUE(now.metadata()->modified);
    // Whole seconds are compared with a tolerance of one, so rounding of the file time does not
    // matter.
    EXPECT_NEAR(now.metadata()->modified->toDateTime().toSecsSinceEpoch(),
        QFileInfo(path).lastModified().toSecsSinceEpoch(), 1);
    ASSERT_TRUE(now.extendedMetadata());
    // The record is read anew from the file, which names no make; the user's GPS
    // trust choice, which no file gives, stays.
    EXPECT_FALSE(now.extendedMetadata()->make().has_value());
    EXPECT_EQ(now.extendedMetadata()->gpsTrustChoice(), QStringLiteral("trust"));
    // The file's stamp is taken as known once it has been looked up.
    ASSERT_TRUE(test::waitUntil([&] { return library.assets->at(1).fileStamp().has_value(); }));
    EXPECT_EQ(library.assets->at(1).fileStamp()->size, QFileInfo(path).size());
    EXPECT_TRUE(now.identity().has_value());
    EXPECT_FALSE(now.noPicture().has_value());
    EXPECT_FALSE(library.cantShowIDs->contains(item.id()));
    EXPECT_EQ(library.editedRatings->value(item.id()), 4);
    EXPECT_TRUE(library.followedSinceSave.contains(item.id()));
    // Its picture is made again and stored.
    EXPECT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(item.id()); }));
}

// The file was never written, but the item is not marked missing either. It is therefore not
// refused up front: the failure comes from trying to read it, later and with a different text from
// "notFound".
TEST(RebuildTest, FileThatCannotBeReadIsAFailure)
{
    test::TempFolder folder;
    ImageLibrary library;
    Rebuild rebuilder(library);
    const ImageAsset item(QUuid::createUuid(), folder.file("vanished.jpg"), "jpg");
    library.assets.set({ item });
    Outcome outcome;
    rebuild(rebuilder, { item.id() }, outcome);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result.rebuilt, 0);
    EXPECT_EQ(outcome.result.failures, (QList<Failure> { { item.path(), RebuildWords::couldNotRead() } }));
}

TEST(RebuildTest, StoppedRunEndsItsProgress)
{
    test::TempFolder folder;
    ImageLibrary library;
    CatalogWork work(library);
    Rebuild& rebuilder = work.rebuild();
    QList<QUuid> ids;
    ImageLibrary::Items items;
    // Forty files of one byte give the run enough items to be stopped while it is under way.
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("f%1.jpg").arg(i);
        ASSERT_TRUE(folder.write(name, QByteArray("x")));
        items << ImageAsset(QUuid::createUuid(), folder.file(name), "jpg");
        ids << items.last().id();
    }
    library.assets.set(items);
    Outcome outcome;
    rebuild(rebuilder, ids, outcome);
    ASSERT_EQ(library.rebuildRuns.size(), 1);
    library.stopLongJob(QStringLiteral("menu"));
    // The run has to be looked at before waiting, because it leaves rebuildRuns when it ends.
    EXPECT_TRUE(library.rebuildRuns.first()->stopRequested());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    // How many items were done before the stop depends on timing, so just the upper bound can be
    // checked.
    EXPECT_LE(outcome.result.rebuilt, 40);
    EXPECT_TRUE(library.rebuildRuns.isEmpty());
    // The stopping flag may clear later than the callback comes, so it is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return !library.stopping.get(); }));
}

TEST(RebuildTest, AShareThatStopsAnsweringIsNamedAndStopEndsTheRunWhileItsReadIsStuck)
{
    test::HungShare share;
    if (!share.skipReason().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(share.skipReason()));
        GTEST_SKIP() << share.skipReason().toStdString();
    }
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The picture is written through the backing folder and read through the mount point, so only
    // the reading goes by way of the share.
    ASSERT_TRUE(image.save(share.backing() + QStringLiteral("/a.jpg"), "jpg"));
    const QString path = share.mountPoint() + QStringLiteral("/a.jpg");
    // Shows that the share works before it hangs; after hang() this question could itself get
    // stuck.
    ASSERT_TRUE(QFileInfo::exists(path));

    ImageLibrary library;
    CatalogWork work(library);
    Rebuild& rebuilder = work.rebuild();
    const ImageAsset item(QUuid::createUuid(), path, "jpg");
    library.assets.set({ item });
    share.hang();
    Outcome outcome;
    rebuild(rebuilder, { item.id() }, outcome);

    // The read waits in the kernel; the status bar says which drive does not answer, and since when.
    ASSERT_TRUE(test::waitUntil([&] {
        return library.transientStatus->value_or(QString()).contains(QStringLiteral("is not answering"));
    }));
    const QString said = *library.transientStatus.get();
    EXPECT_TRUE(said.startsWith(QStringLiteral("“share” is not answering (since "))) << said.toStdString();
    EXPECT_TRUE(DriveStatus::shared().isKnownUnreachable(path));
    EXPECT_FALSE(outcome.finished);

    // Stop ends the run at once, though the read is still stuck.
    library.stopLongJob(QStringLiteral("menu"));
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    // The share is still hung here, so the run ended because of the stop and not because the read
    // came back.
    EXPECT_TRUE(share.isHung());
    EXPECT_EQ(outcome.result.rebuilt, 0);
    EXPECT_TRUE(library.rebuildRuns.isEmpty());
    EXPECT_FALSE(library.rebuildProgress->has_value());
    EXPECT_FALSE(library.longJobRunning());
    EXPECT_TRUE(test::waitUntil([&] { return !library.stopping.get(); }));
    // The one read that was abandoned is counted as left over.
    EXPECT_EQ(rebuilder.lastRebuildLeftOver, 1);

    // What the abandoned read gives once the share answers again is dropped.
    share.answer();
    // The order matters: first the drive answers, then the pool finishes the stuck read, then
    // waiting events are delivered. Checking the item earlier could pass just because the late
    // result had not arrived yet.
    ASSERT_TRUE(test::waitUntil([&] { return DriveStatus::shared().answerNow(share.mountPoint(), true); }));
    vt::WorkPool::shared()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(library.assets->first().metadata().has_value());
}

} // namespace
} // namespace vt
