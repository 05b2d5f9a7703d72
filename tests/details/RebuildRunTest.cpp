/*
 * Runs Rebuild against a real ImageLibrary whose file reads are served by FakeFiles, and checks
 * what the library holds afterwards. A test puts items into a Fixture, gives records for their
 * paths, starts a rebuild and waits for the result through an Outcome. Where timing matters, a
 * path is held so that its read starts but cannot end; the test then edits the library, pauses the
 * run or stops it, and lets the read go. The fake pictures have a width of 4000 and the records
 * carry numbers such as 111, so the pixel width tells whether a read was taken in. Picture passes,
 * sharpening and beeps are counted in Counters.
 */
#include "details/Rebuild.h"
#include "library/ImageLibrary.h"

#include "FakeFiles.h"
#include "catalog/CatalogWork.h"
#include "details/RebuildWords.h"
#include "library/FakePictures.h"
#include "library/LibraryFixtures.h"
#include "metadata/ContentType.h"
#include "platform/WorkPool.h"
#include "support/TestSupport.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Result = Rebuild::Result;
using Failure = Rebuild::Failure;
using test::FakeFiles;
using test::fileRecord;

// Catches the end of one rebuild, so that a test can poll finished and then look at the result.
struct Outcome {
    bool finished = false;
    Result result;
    // The callback holds a pointer to this object, so an Outcome must stay where it is and outlive
    // the run it was given to.
    Rebuild::Done callback()
    {
        return [this](Result r) {
            result = std::move(r);
            finished = true;
        };
    }
};

// The constructor's lambdas capture this, so a copied or moved Counters would leave them counting
// into the first object.
struct Counters {
    int beeps = 0;
    int warms = 0;
    int sharpens = 0;
    // The library's picture passes and sharpening are counted here, not run.
    test::FakePictures pictures;
    Counters()
    {
        pictures.onWarmAll = [this] { ++warms; };
        pictures.onSharpen = [this] { ++sharpens; };
    }
};

// A library of the given pictures whose rebuild reads through fake files.
struct Fixture {
    // The order of the members matters. The counters are built before the library and destroyed
    // after it, since the library holds a pointer to the fake pictures and its beep signal writes
    // here. The last member, end, is destroyed first, while rebuild and library still exist.
    Counters counters;
    ImageLibrary library;
    Rebuild rebuild { library };
    std::shared_ptr<FakeFiles> files = FakeFiles::install(rebuild, library);
    test::ReadsEnd end { files };

    explicit Fixture(const QList<ImageAsset>& items)
    {
        QObject::connect(&library, &ImageLibrary::beepWanted, [this] { ++counters.beeps; });
        // Set before the items go in, so that picture work is already directed to the counters
        // when the list is filled.
        library.setPictures(&counters.pictures);
        library.assets.set(items);
    }
    // Looks the item up by id and returns a copy, which stays valid when the library replaces its
    // list. An unknown id gives an empty value, so a caller that dereferences the result must know
    // the item is there.
    std::optional<ImageAsset> item(const QUuid& id) const
    {
        for (const ImageAsset& asset : library.assets.get())
            if (asset.id() == id)
                return asset;
        return std::nullopt;
    }
};

TEST(RebuildRunTest, ItemRemovedWhileReadIsNeitherChangedNorReported)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset other = test::picture("other.jpg");
    Fixture f({ a, other });
    f.files->give(a.path(), fileRecord(111));
    // The held read cannot deliver its record, which leaves room to take the item away between the
    // start of the read and its result.
    f.files->hold(a.path());
    Outcome outcome;
    f.rebuild.rebuildItems({ a.id() }, outcome.callback());
    ASSERT_TRUE(test::waitUntil([&] { return f.files->entered().size() == 1; }));
    // The whole list is replaced by one without the item that is being read.
    f.library.assets.set({ other });
    f.files->let(a.path());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    // The item is gone by the time its read ends, so it counts neither as rebuilt nor as a
    // failure.
    EXPECT_EQ(outcome.result.rebuilt, 0);
    EXPECT_TRUE(outcome.result.failures.isEmpty());
    EXPECT_EQ(f.library.assets->size(), 1);
    EXPECT_TRUE(f.rebuild.lastRebuiltIDs.isEmpty());
    // The mark set for the read has to be given back even though its item no longer exists.
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
    EXPECT_EQ(f.counters.warms, 0);
}

TEST(RebuildRunTest, ChangesMadeWhileReadAreKeptAndReported)
{
    // The change is made while the read is held, and kept checks after the run that the change is
    // still there.
    struct Case {
        const char* name;
        std::function<void(ImageLibrary&, const QUuid&)> change;
        std::function<void(const ImageLibrary&, const QUuid&)> kept;
    };
    // The item starts with a red label and its file holds blue. Green, or no label at all,
    // therefore shows that the change made meanwhile won over both. A removed label counts as a
    // change too, not as a gap to be filled from the file.
    const QList<Case> cases {
        { "label",
            [](ImageLibrary& l, const QUuid& id) {
                auto items = l.assets.get();
                items[0].setLabel(LabelColor::green);
                l.assets.set(items);
                Q_UNUSED(id);
            },
            [](const ImageLibrary& l, const QUuid&) {
                EXPECT_EQ(l.assets->at(0).label(), LabelColor::green);
            } },
        { "label removed",
            [](ImageLibrary& l, const QUuid&) {
                auto items = l.assets.get();
                items[0].setLabel(std::nullopt);
                l.assets.set(items);
            },
            [](const ImageLibrary& l, const QUuid&) { EXPECT_FALSE(l.assets->at(0).label().has_value()); } },
        { "pending field",
            [](ImageLibrary& l, const QUuid& id) {
                // Here the item itself stays the same; a change to the pending fields kept beside
                // it is enough to turn the read down.
                l.pendingEmbedFields.set({ { id, { MetaField::title } } });
            },
            [](const ImageLibrary& l, const QUuid& id) {
                EXPECT_EQ(l.pendingEmbedFields->value(id), MetaFieldSet { MetaField::title });
            } },
        { "rating edited", [](ImageLibrary& l, const QUuid& id) { l.setRating(4, { id }); },
            [](const ImageLibrary& l, const QUuid& id) { EXPECT_EQ(l.editedRatings->value(id), 4); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageAsset a = test::picture("a.jpg", {}, LabelColor::red);
        Fixture f({ a });
        f.files->give(a.path(), fileRecord(111), LabelColor::blue);
        f.files->hold(a.path());
        Outcome outcome;
        f.rebuild.rebuildItems({ a.id() }, outcome.callback());
        ASSERT_TRUE(test::waitUntil([&] { return f.files->entered().size() == 1; }));
        c.change(f.library, a.id());
        f.files->let(a.path());
        ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
        EXPECT_EQ(outcome.result.rebuilt, 0);
        // The item is reported with its path and the reason, so the read that was turned down does
        // not pass silently.
        EXPECT_EQ(
            outcome.result.failures, (QList<Failure> { { a.path(), RebuildWords::changedDuringRebuild() } }));
        // The read record would have brought 111. The old 4000 shows that nothing of it was taken,
        // not even the values the change did not touch.
        EXPECT_EQ(f.library.assets->at(0).metadata()->pixelWidth, 4000);
        c.kept(f.library, a.id());
    }
}

TEST(RebuildRunTest, SecondRebuildOfAnItemBeingReadReadsNothing)
{
    const ImageAsset a = test::picture("a.jpg");
    Fixture f({ a });
    f.files->give(a.path(), fileRecord(111));
    f.files->hold(a.path());
    Outcome first;
    f.rebuild.rebuildItems({ a.id() }, first.callback());
    ASSERT_TRUE(test::waitUntil([&] { return f.files->entered().size() == 1; }));
    Outcome second;
    f.rebuild.rebuildItems({ a.id() }, second.callback());
    // Checked without waiting: the refused rebuild calls back before rebuildItems returns, while
    // the first read is still held.
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.result.rebuilt, 0);
    EXPECT_EQ(second.result.failures, (QList<Failure> { { a.path(), RebuildWords::beingWritten() } }));
    // The beep comes from the refused call.
    EXPECT_EQ(f.counters.beeps, 1);
    f.files->let(a.path());
    ASSERT_TRUE(test::waitUntil([&] { return first.finished; }));
    EXPECT_EQ(first.result.rebuilt, 1);
    // The path was entered once in all, by the first run, which the refusal did not disturb.
    EXPECT_EQ(f.files->entered().size(), 1);
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
}

TEST(RebuildRunTest, StopBeforeTheFirstReadLeavesEveryItem)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    Fixture f({ a, b });
    // The stop goes through the catalog's long work; pictures are still counted, not made.
    CatalogWork work(f.library);
    f.library.setPictures(&f.counters.pictures);
    // The only worker thread is busy, so the reader cannot begin before the stop.
    QThreadPool* pool = vt::WorkPool::shared();
    // The pool is shared by the whole process, so its old limit is remembered and put back below.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    ImageLibrary blocker;
    Rebuild blockerRebuild(blocker);
    auto blockerFiles = FakeFiles::install(blockerRebuild, blocker);
    blockerFiles->hold(QStringLiteral("/photos/busy.jpg"));
    const ImageAsset busyItem(QUuid::createUuid(), QStringLiteral("/photos/busy.jpg"), QStringLiteral("jpg"));
    blocker.assets.set({ busyItem });
    Outcome blocked;
    blockerRebuild.rebuildItems({ busyItem.id() }, blocked.callback());
    // The busy read must hold the only thread before the rebuild under test is started; otherwise
    // that rebuild could take the thread first and read.
    ASSERT_TRUE(test::waitUntil([&] { return blockerFiles->entered().size() == 1; }));

    Outcome outcome;
    f.rebuild.rebuildItems({ a.id(), b.id() }, outcome.callback());
    // The run is still queued at this point. When letAll frees the thread, its reader begins with
    // the stop already asked for.
    f.library.stopLongJob(QStringLiteral("menu"));
    blockerFiles->letAll();
    // Waits for the blocking rebuild as well, because its library and outcome are locals of this
    // test.
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished && blocked.finished; }));
    pool->setMaxThreadCount(threads);
    EXPECT_EQ(outcome.result.rebuilt, 0);
    // Both items were left unread by the stop: 0 rebuilt and 2 left over.
    EXPECT_EQ(f.rebuild.lastRebuildLeftOver, 2);
    EXPECT_TRUE(f.files->entered().isEmpty());
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
}

TEST(RebuildRunTest, StopDuringTheFirstReadKeepsThatItem)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    const ImageAsset c = test::picture("c.jpg");
    Fixture f({ a, b, c });
    // The stop goes through the catalog's long work; pictures are still counted, not made.
    CatalogWork work(f.library);
    f.library.setPictures(&f.counters.pictures);
    for (const ImageAsset& item : { a, b, c })
        f.files->give(item.path(), fileRecord(111));
    // Just the first path is held. Had the stop been ignored, the other two would be read at once
    // and show up in entered.
    f.files->hold(a.path());
    Outcome outcome;
    f.rebuild.rebuildItems({ a.id(), b.id(), c.id() }, outcome.callback());
    ASSERT_TRUE(test::waitUntil([&] { return f.files->entered().size() == 1; }));
    f.library.stopLongJob(QStringLiteral("menu"));
    f.files->let(a.path());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    // A read already under way is finished and taken in, so of three items 1 is rebuilt and 2 are
    // left over.
    EXPECT_EQ(outcome.result.rebuilt, 1);
    EXPECT_EQ(f.rebuild.lastRebuildLeftOver, 2);
    EXPECT_EQ(f.rebuild.lastRebuiltIDs, ImageLibrary::IDSet { a.id() });
    EXPECT_EQ(f.files->entered(), QStringList { a.path() });
    EXPECT_EQ(f.library.assets->at(1).metadata()->pixelWidth, 4000);
}

TEST(RebuildRunTest, PausedThenStoppedEndsWithoutReadingMore)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    Fixture f({ a, b });
    f.files->give(a.path(), fileRecord(111));
    f.files->give(b.path(), fileRecord(222));
    f.files->hold(a.path());
    Outcome outcome;
    f.rebuild.rebuildItems({ a.id(), b.id() }, outcome.callback());
    ASSERT_TRUE(test::waitUntil([&] { return f.files->entered().size() == 1; }));
    // A shared pointer of the test's own keeps the run usable after the library has dropped it.
    // The list has an entry here because the read has already been entered.
    const std::shared_ptr<FileWorkRun> run = f.library.rebuildRuns.first();
    {
        // The lock guards paused and done, which the reader's thread also uses. The inner block
        // releases it before the read is let go.
        std::lock_guard guard(run->lock);
        // Set while the first read is held, so the pause takes hold between the first item and the
        // second.
        run->paused = true;
    }
    f.files->let(a.path());
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard guard(run->lock);
        return run->done == 1;
    }));
    // Taken in while the run waits.
    ASSERT_TRUE(test::waitUntil([&] { return f.library.assets->at(0).metadata()->pixelWidth == 111; }));
    // One item of two is done, and the run stays open for the second one.
    EXPECT_EQ(f.library.rebuildProgress.get(), (EmbedProgress { 1, 2 }));
    EXPECT_FALSE(outcome.finished);
    // The pause is never lifted, so the stop alone has to wake the waiting run; otherwise the
    // callback would not come.
    run->requestStop();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result.rebuilt, 1);
    EXPECT_EQ(f.rebuild.lastRebuildLeftOver, 1);
    // The second path had its record ready and was not held, so its absence here shows that the
    // stop prevented the read.
    EXPECT_EQ(f.files->entered(), QStringList { a.path() });
}

TEST(RebuildRunTest, EveryItemFailingLeavesThePicturesAlone)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    Fixture f({ a, b });
    // A leftover id from an imagined earlier run. The run must clear it although it rebuilds
    // nothing itself.
    f.rebuild.lastRebuiltIDs = { QUuid::createUuid() };
    const std::uint64_t revision = f.library.cacheRevision;
    Outcome outcome;
    // No record was given for either path, which makes both reads fail.
    f.rebuild.rebuildItems({ a.id(), b.id() }, outcome.callback());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result.rebuilt, 0);
    EXPECT_EQ(outcome.result.failures,
        (QList<Failure> {
            { a.path(), RebuildWords::couldNotRead() }, { b.path(), RebuildWords::couldNotRead() } }));
    // An unchanged revision means that the pictures already made for these items stay in use.
    EXPECT_EQ(f.library.cacheRevision, revision);
    EXPECT_TRUE(f.rebuild.lastRebuiltIDs.isEmpty());
    EXPECT_EQ(f.library.missingIDs.get(), (ImageLibrary::IDSet { a.id(), b.id() }));
    EXPECT_EQ(f.library.assets->at(0).metadata()->pixelWidth, 4000);
    // Failed items were tried, so they do not count as left over; that number is for items a stop
    // kept from being read.
    EXPECT_EQ(f.rebuild.lastRebuildLeftOver, 0);
    EXPECT_EQ(f.counters.warms, 0);
    // Sharpening would follow within a few polls.
    EXPECT_FALSE(test::waitUntil([&] { return f.counters.sharpens > 0; }, std::chrono::milliseconds(60)));
}

TEST(RebuildRunTest, RebuiltItemsMakeTheirPicturesThenSharpen)
{
    const ImageAsset a = test::picture("a.jpg");
    Fixture f({ a });
    f.files->give(a.path(), fileRecord(111));
    // An old thumbnail is planted so that the test can see the rebuild throw it away.
    f.library.thumbnailStore.store(
        ThumbnailStore::fileName(a.id(), QStringLiteral("jpg")), QByteArray("old"));
    // Stands for pictures still being made, which holds the sharpening back until the flag is
    // cleared below.
    f.library.thumbnailsLoading = true;
    const std::uint64_t revision = f.library.cacheRevision;
    Outcome outcome;
    f.rebuild.rebuildItems({ a.id() }, outcome.callback());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result.rebuilt, 1);
    EXPECT_EQ(f.library.cacheRevision, revision + 1);
    EXPECT_EQ(f.counters.warms, 1);
    EXPECT_FALSE(f.library.thumbnailStore.hasCached(a.id()));
    EXPECT_EQ(f.rebuild.lastRebuiltIDs, ImageLibrary::IDSet { a.id() });
    EXPECT_EQ(f.library.finishedCount.get(), (FinishedCount { 1, 1, true }));
    // Previews are sharpened only once the pictures are made.
    EXPECT_EQ(f.counters.sharpens, 0);
    f.library.thumbnailsLoading = false;
    EXPECT_TRUE(test::waitUntil([&] { return f.counters.sharpens == 1; }));
}

TEST(RebuildRunTest, FinishedCountWaitsForTheLastRun)
{
    for (const bool embedding : { false, true }) {
        SCOPED_TRACE(embedding ? "an embed run going" : "no embed run");
        const ImageAsset a = test::picture("a.jpg");
        const ImageAsset b = test::picture("b.jpg");
        Fixture f({ a, b });
        // This run is merely listed and nothing ever finishes it, so for the library an embed is
        // going on to the end of the test.
        if (embedding)
            f.library.embedRuns << std::make_shared<FileWorkRun>(3);
        // An old count that the next rebuild must clear as soon as it starts, as the check right
        // after the call expects.
        f.library.finishedCount.set(FinishedCount { 9, 9, false });
        f.files->give(a.path(), fileRecord(111));
        f.files->give(b.path(), fileRecord(222));
        f.files->hold(a.path());
        f.files->hold(b.path());
        Outcome first;
        Outcome second;
        f.rebuild.rebuildItems({ a.id() }, first.callback());
        EXPECT_FALSE(f.library.finishedCount->has_value());
        f.rebuild.rebuildItems({ b.id() }, second.callback());
        // Progress is added up over the runs: 0 of 1 and 0 of 1 give 0 of 2.
        EXPECT_EQ(f.library.rebuildProgress.get(), (EmbedProgress { 0, 2 }));
        // Both reads are under way at once and held separately, so the first run can end while the
        // second goes on.
        ASSERT_TRUE(test::waitUntil([&] { return f.files->entered().size() == 2; }));
        f.files->let(a.path());
        ASSERT_TRUE(test::waitUntil([&] { return first.finished; }));
        // The ended run takes its share out of the sum, leaving 0 of 1 instead of 1 of 2.
        EXPECT_EQ(f.library.rebuildProgress.get(), (EmbedProgress { 0, 1 }));
        EXPECT_FALSE(f.library.finishedCount->has_value());
        f.files->let(b.path());
        ASSERT_TRUE(test::waitUntil([&] { return second.finished; }));
        EXPECT_FALSE(f.library.rebuildProgress->has_value());
        if (embedding) {
            EXPECT_FALSE(f.library.finishedCount->has_value());
        } else {
            // The count is that of the last run alone, 1 and 1, not the sum of both runs.
            EXPECT_EQ(f.library.finishedCount.get(), (FinishedCount { 1, 1, true }));
        }
    }
}

TEST(RebuildRunTest, WhatARebuiltItemKeepsDependsOnItsFile)
{
    // The flags and values say what must survive the rebuild; the checks that do not use them hold
    // for all the cases.
    struct Case {
        const char* name;
        QString file;
        MediaKind kind;
        bool cantShow;
        bool editsKept; // rating, caption, title and keywords
        bool orientationKept;
        std::optional<LabelColor> label;
        std::optional<QString> trustChoice;
    };
    // Red and "trust" belong to the old item, blue to the file. The plain JPEG gives up its edits,
    // label and trust choice for what was read. The HEIC does the same but keeps its edited
    // orientation. The video keeps them all, and so does a JPEG marked as one that cannot be
    // shown.
    const QList<Case> cases {
        { "JPEG", "a.jpg", MediaKind::image, false, false, false, LabelColor::blue, std::nullopt },
        { "video", "v.mp4", MediaKind::video, false, true, true, LabelColor::red, QStringLiteral("trust") },
        { "HEIC", "h.heic", MediaKind::image, false, false, true, LabelColor::blue, std::nullopt },
        { "JPEG that cannot be shown", "c.jpg", MediaKind::image, true, true, true, LabelColor::red,
            QStringLiteral("trust") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageAsset old = test::picture(
            c.file, [](ExtendedMetadata& m) { m.setGpsTrustChoice(QStringLiteral("trust")); },
            LabelColor::red, c.kind);
        const QUuid id = old.id();
        Fixture f({ old });
        if (c.cantShow)
            f.library.cantShowIDs.set({ id });
        // From here each kind of edit and mark is set for the item, so that a check for a missing
        // entry proves it was removed.
        f.library.editedRatings.set({ { id, 3 } });
        f.library.editedCaptions.set({ { id, QStringLiteral("caption") } });
        f.library.editedOrientations.set({ { id, 6 } });
        f.library.editedTextFields.set({ { MetaField::title, { { id, QStringLiteral("title") } } } });
        f.library.editedListFields.set({ { MetaField::keywords, { { id, { QStringLiteral("k") } } } } });
        f.library.pendingEmbedFields.set({ { id, { MetaField::rating } } });
        f.library.missingIDs.set({ id });
        f.library.fileNotes.set({ { id, FileNote::changed() } });
        f.library.stoppedIDs = { id };
        f.files->give(
            old.path(), fileRecord(111), LabelColor::blue, FileIdentity { QStringLiteral("VOL"), 7 });
        Outcome outcome;
        f.rebuild.rebuildInPlace({ { id, old.path() } }, true, outcome.callback());
        ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
        // Asserted first, because the checks below dereference the item and compare it with the
        // read record.
        ASSERT_EQ(outcome.result.rebuilt, 1);

        const ImageAsset now = *f.item(id);
        EXPECT_EQ(now.metadata()->pixelWidth, 111);
        EXPECT_EQ(now.label(), c.label);
        EXPECT_EQ(now.extendedMetadata()->gpsTrustChoice(), c.trustChoice);
        EXPECT_EQ(now.identity(), (FileIdentity { QStringLiteral("VOL"), 7 }));
        // The version goes up by exactly one and the stamp changes, even where the edits and the
        // label are kept.
        EXPECT_EQ(now.contentVersion(), old.contentVersion() + 1);
        EXPECT_NE(now.metadataStamp(), old.metadataStamp());
        EXPECT_EQ(now.mediaKind(), c.kind);
        EXPECT_FALSE(f.library.pendingEmbedFields->contains(id));
        EXPECT_EQ(f.library.editedRatings->contains(id), c.editsKept);
        EXPECT_EQ(f.library.editedCaptions->contains(id), c.editsKept);
        // The item was the only one with an edited title, so a dropped edit must take the whole
        // field entry with it and not leave an empty map behind.
        EXPECT_EQ(f.library.editedTextFields->contains(MetaField::title), c.editsKept);
        EXPECT_EQ(f.library.editedListFields->contains(MetaField::keywords), c.editsKept);
        EXPECT_EQ(f.library.editedOrientations->contains(id), c.orientationKept);
        EXPECT_FALSE(f.library.missingIDs->contains(id));
        EXPECT_FALSE(f.library.fileNotes->contains(id));
        EXPECT_FALSE(f.library.stoppedIDs.contains(id));
        // The mark goes even in the case that sets it. What that case keeps depends on the mark,
        // so the choice has to be made before the mark is cleared.
        EXPECT_FALSE(f.library.cantShowIDs->contains(id));
    }
}

TEST(RebuildRunTest, FileWithoutExtensionTakesItsContentCode)
{
    // The old values and the remembered code go in; the extension, content type and kind are what
    // the item must have afterwards.
    struct Case {
        const char* name;
        std::optional<QString> oldType;
        std::optional<QString> remembered;
        QString extension;
        std::optional<QString> contentType;
        MediaKind oldKind;
        MediaKind kind;
    };
    // With "heic" remembered for the path, a document becomes an image. An item that already has
    // "mov" stays audio. With no code from either source, an image falls back to a document with
    // an empty extension.
    const QList<Case> cases {
        { "code remembered for the path", std::nullopt, QStringLiteral("heic"), QStringLiteral("heic"),
            QStringLiteral("heic"), MediaKind::document, MediaKind::image },
        // The item's kind stays with its code.
        { "item already has a code", QStringLiteral("mov"), std::nullopt, QStringLiteral("mov"),
            QStringLiteral("mov"), MediaKind::audio, MediaKind::audio },
        { "no code at all", std::nullopt, std::nullopt, QString(), std::nullopt, MediaKind::image,
            MediaKind::document },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What ContentType remembers is tied to the path and outlives the fixture, so a new number
        // per case keeps one case's code from reaching the next.
        const QString path = QStringLiteral("/photos/rebuild-no-extension-%1").arg(++n);
        if (c.remembered)
            ContentType::remember(path, *c.remembered);
        ImageAsset old(
            QUuid::createUuid(), path, c.oldType.value_or(QString()), c.oldType, std::nullopt, c.oldKind);
        Fixture f({ old });
        f.files->give(path, fileRecord(111));
        Outcome outcome;
        f.rebuild.rebuildInPlace({ { old.id(), path } }, false, outcome.callback());
        ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
        const ImageAsset now = *f.item(old.id());
        EXPECT_EQ(now.fileExtension(), c.extension);
        EXPECT_EQ(now.contentType(), c.contentType);
        EXPECT_EQ(now.mediaKind(), c.kind);
        // The code must also be known for the path afterwards. In the "mov" case nothing was
        // remembered beforehand, so it can only have come from the item; without any code, nothing
        // is remembered.
        EXPECT_EQ(ContentType::known(path), c.contentType);
    }
}

} // namespace
} // namespace vt
