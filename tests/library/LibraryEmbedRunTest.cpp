/*
 * Runs the embedding of pending edits into files, with the guard and write steps replaced by fakes
 * so that no file is touched. An edit marks its field as pending, embedTarget collects the values
 * to write for an asset, and applyEmbedBatch takes the result in: it updates the asset's metadata
 * and clears what was written. Some tests go through a whole run and wait for its outcome; others
 * call those two steps by hand to change something between them.
 */
#include "library/ImageLibrary.h"

#include "catalog/CatalogWork.h"
#include "library/LibraryFixtures.h"
#include "previews/CatalogPictures.h"
#include "previews/ThumbnailCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace vt {
namespace {

using Value = MetaFieldWriter::Value;
using LabelEmbed::FieldEdit;

// Record of the calls to the fake write, as path and edits. The lock covers writes that arrive
// from more than one thread.
struct Writes {
    std::mutex lock;
    QList<QPair<QString, QList<FieldEdit>>> calls;
};

// A library with fake seams and short intervals, so that runs finish quickly. The beep hook is
// shared by all libraries: the Fixture built last receives the beeps, and destroying any Fixture
// clears the hook.
struct Fixture {
    int beeps = 0;
    ImageLibrary library;
    std::shared_ptr<Writes> writes = std::make_shared<Writes>();
    std::optional<ImageLibrary::EmbedOutcome> outcome;

    explicit Fixture(const QList<ImageAsset>& items)
    {
        ImageLibrary::hooks().beep = [this] { ++beeps; };
        library.assets.set(items);
        library.embedSeams.batchMilliseconds = 20;
        library.embedSeams.tickMilliseconds = 10;
        // An empty optional means no refusal, so each file goes on to the write step.
        library.embedSeams.guard = [](const QString&) { return std::optional<Refusal>(); };
        // The lambda holds its own shared pointer to the record instead of going through the
        // Fixture, so the record lives as long as the seam does.
        library.embedSeams.write = [writes = writes](const QList<FieldEdit>& edits, const QString& path) {
            std::lock_guard guard(writes->lock);
            writes->calls.append({ path, edits });
            return std::optional<LabelEmbed::EmbedResult>(
                LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), 1234, false, true });
        };
    }
    // The hook captured this Fixture; left in place, a later beep would reach a destroyed object.
    ~Fixture() { ImageLibrary::hooks().beep = nullptr; }

    // The outcome can arrive after embedAllPending has returned, so this waits for the callback
    // before a test looks at it.
    void embedAll()
    {
        library.embedAllPending([this](ImageLibrary::EmbedOutcome result) { outcome = std::move(result); });
        ASSERT_TRUE(test::waitUntil([this] { return outcome.has_value(); }));
    }
    const ImageAsset& item(const QUuid& id) const { return test::itemOf(library, id); }
};

TEST(LibraryEmbedRunTest, ARatingIsWrittenTakenInAndNoLongerPending)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    f.library.setRating(3, { id });
    ASSERT_TRUE(f.library.pendingEmbedFields->value(id).contains(MetaField::rating));
    ASSERT_TRUE(f.library.undoAction.get().has_value());

    f.embedAll();
    EXPECT_EQ(f.outcome->embedded, 1);
    EXPECT_TRUE(f.outcome->failures.isEmpty());
    ASSERT_EQ(f.writes->calls.size(), 1);
    // A rating goes out as one numeric value under its XMP tag, not as text.
    EXPECT_EQ(f.writes->calls.first().second,
        QList<FieldEdit>({ { MetaField::rating, QStringLiteral("XMP-xmp:Rating"), Value::numeric(3) } }));
    // Once written, the value moves from the edit map into the asset's own metadata, so the
    // effective rating stays 3 while both the pending mark and the edit go away. The 1234 is the
    // packet size reported by the fake write.
    EXPECT_FALSE(f.library.pendingEmbedFields->contains(id));
    EXPECT_FALSE(f.library.editedRatings->contains(id));
    EXPECT_EQ(f.item(id).extendedMetadata()->rating(), 3);
    EXPECT_EQ(f.item(id).metadata()->xmpPacketBytes, 1234);
    EXPECT_TRUE(f.library.embeddedSinceSave.contains(id));
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
    // The file now holds the rating: undoing the edit would no longer match it.
    EXPECT_FALSE(f.library.undoAction.get().has_value());
    // The finished count may be set later than the outcome, hence the second wait.
    EXPECT_TRUE(test::waitUntil([&] { return f.library.finishedCount.get().has_value(); }));
    EXPECT_EQ(f.library.finishedCount.get(), (FinishedCount { 1, 1, false }));
    EXPECT_FALSE(f.library.embedProgress.get().has_value());
    EXPECT_TRUE(f.library.embedRuns.isEmpty());
}

TEST(LibraryEmbedRunTest, ARunOfRefusalsOnlyKeepsUndoAndPending)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")), test::picture(QStringLiteral("b.jpg")) });
    const QUuid a = f.library.assets->at(0).id();
    const QUuid b = f.library.assets->at(1).id();
    f.library.setRating(2, { a, b });
    const std::optional<UndoableAction> undo = f.library.undoAction.get();
    ASSERT_TRUE(undo.has_value());
    // Set after the rating and before the run: both files are refused, each for a different
    // reason, and neither reaches the write step.
    f.library.embedSeams.guard = [](const QString& path) {
        return std::optional<Refusal>(path.endsWith(QLatin1String("a.jpg"))
                ? Refusal { Refusal::Kind::readOnlyFile, {} }
                : Refusal { Refusal::Kind::locked, {} });
    };
    f.embedAll();
    EXPECT_EQ(f.outcome->embedded, 0);
    ASSERT_EQ(f.outcome->failures.size(), 2);
    QStringList codes;
    for (const auto& failure : f.outcome->failures)
        codes << failure.message;
    EXPECT_TRUE(codes.contains((Refusal { Refusal::Kind::readOnlyFile, {} }.code())));
    EXPECT_TRUE(codes.contains((Refusal { Refusal::Kind::locked, {} }.code())));
    EXPECT_TRUE(f.writes->calls.isEmpty());
    // One beep for the whole run, not one for each refused file.
    EXPECT_EQ(f.beeps, 1);
    // No file changed, so undoing the rating still matches what the files hold and the action is
    // kept.
    EXPECT_EQ(f.library.undoAction.get(), undo);
    EXPECT_TRUE(f.library.pendingEmbedFields->value(a).contains(MetaField::rating));
    EXPECT_EQ(f.library.editedRatings->value(b), 2);
}

TEST(LibraryEmbedRunTest, KnownFileStateRefusesBeforeAnyRun)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    f.library.setRating(5, { id });
    f.library.missingIDs.set({ id });
    bool called = false;
    // A file already known to be missing is refused inside this call: the callback runs before it
    // returns, so the test checks the flag without waiting. No run is started and no finished
    // count appears.
    f.library.embedAllPending([&](ImageLibrary::EmbedOutcome result) {
        called = true;
        ASSERT_EQ(result.failures.size(), 1);
        EXPECT_EQ(result.failures.first().message, (Refusal { Refusal::Kind::notFound, {} }.code()));
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(f.beeps, 1);
    EXPECT_TRUE(f.library.embedRuns.isEmpty());
    EXPECT_FALSE(f.library.finishedCount.get().has_value());
}

TEST(LibraryEmbedRunTest, AnEmptyLimitEmbedsNothingWithoutABeep)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    f.library.setRating(5, { f.library.assets->first().id() });
    std::optional<ImageLibrary::EmbedOutcome> result;
    // An empty set means no assets, not "no limit": the pending rating is left out, and the result
    // has neither successes nor failures.
    f.library.embedPendingLabels(ImageLibrary::IDSet(), [&](ImageLibrary::EmbedOutcome r) { result = r; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->embedded, 0);
    EXPECT_TRUE(result->failures.isEmpty());
    EXPECT_EQ(f.beeps, 0);
}

TEST(LibraryEmbedRunTest, APendingFieldWithoutAnEditIsHandledWithoutAWrite)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    // The map is copied, changed and set again as a whole. This marks the caption as pending with
    // no caption edit behind it.
    auto pending = f.library.pendingEmbedFields.get();
    pending[id] = { MetaField::caption };
    f.library.pendingEmbedFields.set(pending);
    f.embedAll();
    // With nothing to write, the asset still counts as embedded and its pending mark is dropped;
    // otherwise it would come up again in each run.
    EXPECT_EQ(f.outcome->embedded, 1);
    EXPECT_TRUE(f.writes->calls.isEmpty());
    EXPECT_FALSE(f.library.pendingEmbedFields->contains(id));
}

TEST(LibraryEmbedRunTest, FieldsOfAFileComeInRawValueOrder)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const ImageAsset asset = f.library.assets->first();
    // The edits are made in a different order from the one expected below, so the result cannot
    // simply be the order of entry.
    f.library.setText(MetaField::subLocation, QStringLiteral("Quay"), { asset.id() });
    f.library.applyListItem(MetaField::subjectCodes,
        ImageLibrary::ListItemChange::add(QStringLiteral("04000000")), { asset.id() });
    f.library.setRating(1, { asset.id() });
    // The asset is fetched again because the copy above was taken before the edits.
    const auto target = f.library.embedTarget(test::itemOf(f.library, asset.id()));
    ASSERT_TRUE(target.has_value());
    QStringList order;
    for (const FieldEdit& edit : target->edits)
        order << MetaFields::rawValue(edit.field);
    // Raw values are compared by character code, where capitals come before small letters:
    // "subLocation" precedes "subjectCodes" because L sorts before j. Ignoring case would swap the
    // two.
    EXPECT_EQ(order, QStringList({ "rating", "subLocation", "subjectCodes" }));
}

TEST(LibraryEmbedRunTest, AValueChangedWhileTheFileWasWrittenStaysPending)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    f.library.setRating(3, { id });
    const auto target = f.library.embedTarget(test::itemOf(f.library, id));
    ASSERT_TRUE(target.has_value());
    // The target already holds 3, so this stands for a user changing the rating while the file is
    // being written.
    f.library.setRating(4, { id });
    const ImageLibrary::EmbedApplied applied
        = f.library.applyEmbedBatch({ ImageLibrary::EmbedWritten { *target, std::nullopt,
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true }, {}, {} } });
    EXPECT_EQ(applied.embedded, 1);
    // The batch counts the file as embedded but does not report the edit as settled. The metadata
    // takes 3, which the file now holds, while the newer 4 stays as an edit and pending for the
    // next run. Clearing by field alone would lose the 4.
    EXPECT_FALSE(applied.wrote);
    EXPECT_TRUE(f.library.pendingEmbedFields->value(id).contains(MetaField::rating));
    EXPECT_EQ(f.library.editedRatings->value(id), 4);
    EXPECT_EQ(f.item(id).extendedMetadata()->rating(), 3);
}

TEST(LibraryEmbedRunTest, AWrittenOrientationTurnsTheCachedPicture)
{
    Fixture f({ test::picture(QStringLiteral("turned.jpg"), [](ExtendedMetadata& m) { m.setOrientation(1); }) });
    // The cached pictures are the catalog's pictures'.
    CatalogWork work(f.library);
    const ImageAsset asset = f.library.assets->first();
    const QString key = CatalogPictures::thumbnailCacheKey(asset.path(), 256);
    // The key is made from the path and the size 256. The cached picture lies flat, 256 by 192, to
    // match orientation 1.
    ThumbnailCache::shared().insert(key, QImage(256, 192, QImage::Format_RGB32), 1);
    ImageLibrary::EmbedTarget target;
    target.id = asset.id();
    target.url = asset.path();
    // The target carries no field edits, only the orientation. Going from 1 to 6 turns the cached
    // picture as well, so 256 by 192 becomes 192 by 256 under the same key.
    target.orientationWritten = 6; // a quarter turn clockwise
    f.library.applyEmbedBatch({ ImageLibrary::EmbedWritten { target, std::nullopt,
        LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true }, {}, {} } });
    EXPECT_EQ(f.item(asset.id()).extendedMetadata()->orientation(), 6);
    const auto cached = ThumbnailCache::shared().object(key);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->size(), QSize(192, 256));
    // The cache is shared beyond this test, so the entry is removed again.
    work.pictures().evictThumbnails(asset.path(), false);
}

TEST(LibraryEmbedRunTest, ARefusedLocationShownStaysPendingAndIsMarked)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg")) });
    const QUuid id = f.library.assets->first().id();
    ShownPlace place;
    place.city = QStringLiteral("Oslo");
    f.library.setLocationShown(QList<ShownPlace> { place }, { id });
    f.library.setRating(2, { id });
    const auto target = f.library.embedTarget(test::itemOf(f.library, id));
    ASSERT_TRUE(target.has_value());
    // The first true in the result says that the shown location was refused although the file was
    // written. The rating therefore leaves the pending set, while the location stays pending,
    // keeps its edit and is marked as refused.
    f.library.applyEmbedBatch({ ImageLibrary::EmbedWritten { *target, std::nullopt,
        LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, true, true }, {}, {} } });
    EXPECT_EQ(f.library.pendingEmbedFields->value(id), QSet<MetaField> { MetaField::locationShown });
    EXPECT_TRUE(f.library.locationShownRefusedIDs->contains(id));
    EXPECT_TRUE(f.library.editedLocationShown->contains(id));
}

TEST(LibraryEmbedRunTest, GPSTrustChoiceIsReadWhateverItsLetterCase)
{
    Fixture f({ test::picture(QStringLiteral("a.jpg"),
        [](ExtendedMetadata& m) { m.setGpsTrustChoice(QStringLiteral("Trust")); }) });
    const ImageAsset asset = f.library.assets->first();
    const MetaFieldWriter::Contribution answer
        = MetaFieldWriter::contribution(MetaField::gpsTrust, asset, f.library);
    // The choice is recognised with its capital T and passed on in the file's own spelling.
    EXPECT_EQ(answer,
        MetaFieldWriter::Contribution::write(
            QStringLiteral("XMP-vantorelle:GPSTrust"), Value::string(QStringLiteral("Trust"))));
    // Without a choice in the metadata there is nothing to contribute, rather than an empty value
    // to write.
    Fixture none({ test::picture(QStringLiteral("b.jpg")) });
    EXPECT_EQ(MetaFieldWriter::contribution(MetaField::gpsTrust, none.library.assets->first(), none.library),
        MetaFieldWriter::Contribution::nothing());
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// The count shown while files are written never runs ahead of the files done,
// and after the run it gives way to the finished count.
TEST(LibraryEmbedProgressTest, TheShownCountFollowsTheFilesDoneAndEndsWithTheFinishedCount)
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
    f.library.embedSeams.write = [written](const QList<FieldEdit>&, const QString&) {
        // Longer than the 10 ms tick, so that progress can be published while files are still
        // being written.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        ++*written;
        return std::optional<LabelEmbed::EmbedResult>(
            LabelEmbed::EmbedResult { QDateTime::currentDateTimeUtc(), {}, false, true });
    };
    QList<EmbedProgress> shown;
    bool ahead = false;
    const auto subscription
        = f.library.embedProgress.subscribe([&](const std::optional<EmbedProgress>& value) {
              // An empty value marks the end of the progress display and is not a count to
              // compare.
              if (!value)
                  return;
              shown << *value;
              int done = 0;
              // Adds up the files done over the current runs, each read under its own lock because
              // writing may go on meanwhile. This sum is taken after the value was published, so a
              // shown count above it was ahead of the work.
              for (const auto& run : f.library.embedRuns) {
                  std::lock_guard guard(run->lock);
                  done += run->done;
              }
              // With no runs left the sum is 0, and a closing count of 12 would wrongly look as if
              // it ran ahead.
              if (!f.library.embedRuns.isEmpty() && value->done > done)
                  ahead = true;
          });
    f.embedAll();
    EXPECT_EQ(f.outcome->embedded, 12);
    EXPECT_TRUE(test::waitUntil([&] { return f.library.finishedCount.get().has_value(); }));
    EXPECT_EQ(f.library.finishedCount.get(), (FinishedCount { 12, 12, false }));
    EXPECT_FALSE(f.library.embedProgress.get().has_value());
    EXPECT_FALSE(f.library.embedTickerRunning());
    EXPECT_FALSE(ahead);
    ASSERT_FALSE(shown.isEmpty());
    // The display starts at 0, ends at 12 of 12 and may repeat a count in between, but must not
    // fall back.
    EXPECT_EQ(shown.first().done, 0);
    EXPECT_EQ(shown.last(), (EmbedProgress { 12, 12 }));
    for (qsizetype i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i].done, shown[i - 1].done);
}

} // namespace
} // namespace vt
