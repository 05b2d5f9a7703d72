/*
 * Runs the reading of files changed by another app, and the update of an item to a new file found
 * at its location, and checks the items, pictures, notes, status text and undo steps that the
 * library holds afterwards. The first tests read through fake files, whose records, failures and
 * delays they choose. The later ones use real JPEG files and tell old from new by colour and size,
 * and the last two add a check run whose jobs and reads they hold back. Reads end on a later turn
 * of the event loop, so tests wait for the recheck counter or for an undo step before looking at
 * results.
 */
#include "details/ReadChanges.h"
#include "library/ImageLibrary.h"

#include "FakeFiles.h"
#include "catalog/CatalogWork.h"
#include "details/Rebuild.h"
#include "edits/UndoRunner.h"
#include "filecheck/FileCheckRun.h"
#include "library/LibraryFixtures.h"
#include "library/UndoWords.h"
#include "platform/NotificationCenter.h"
#include "platform/WorkPool.h"
#include "previews/CatalogPictures.h"
#include "previews/PictureShrink.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::FakeFiles;
using test::fileRecord;
using A = UndoableAction;

// A library of the given items with the catalog's work, which undo reaches
// through the library, reading through fake files.
struct Fixture {
    // Declared before the library, so the counter still exists for as long as the library can emit
    // the signal that raises it.
    int beeps = 0;
    ImageLibrary library;
    CatalogWork work { library };
    std::shared_ptr<FakeFiles> files = FakeFiles::install(work.rebuild(), library);
    // Declared last and so destroyed first, while the files, the work and the library are all
    // still there.
    test::ReadsEnd end { files };

    // By default each item is noted as changed, which is what makes it eligible for reading. Tests
    // of Update to New File pass false and fill changedIDs instead.
    explicit Fixture(const QList<ImageAsset>& items, bool changed = true)
    {
        QObject::connect(&library, &ImageLibrary::beepWanted, [this] { ++beeps; });
        library.assets.set(items);
        if (!changed)
            return;
        QHash<QUuid, FileNote> notes;
        for (const ImageAsset& item : items)
            notes.insert(item.id(), FileNote::changed());
        library.fileNotes.set(notes);
    }

    // Reads changes and waits until the read has been taken in.
    bool read(const QList<QUuid>& ids)
    {
        // The counter is noted before the call, so that a read which ended earlier is not taken
        // for this one. The result is false if the counter does not move before the wait gives up.
        const int recheck = library.realChangeRecheck.get();
        work.readChanges().readChanges(ids);
        return test::waitUntil([&] { return library.realChangeRecheck.get() > recheck; });
    }
    ImageAsset item(int index) const { return library.assets->at(index); }
};

TEST(ReadChangesTest, NothingChangedByAnotherAppBeepsAndReadsNothing)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    Fixture f({ a, b }, false);
    // One item has no note at all and the other has a note of another kind; neither counts as
    // changed.
    f.library.fileNotes.set({ { b.id(), FileNote::cloudOnly() } });
    f.work.readChanges().readChanges({ a.id(), b.id() });
    EXPECT_EQ(f.beeps, 1);
    EXPECT_EQ(f.library.transientStatus.get(),
        QStringLiteral("Nothing to read: no selected item was changed by another app"));
    // Looked at without waiting: the refusal happens inside the call, before any item is marked as
    // being written.
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
    EXPECT_EQ(f.library.realChangeRecheck.get(), 0);
}

TEST(ReadChangesTest, OneFileReadIsNamedLongNamesShortened)
{
    struct Case {
        QString name;
        QString shown;
    };
    // The cases lie on both sides of the limit. The second name loses the two characters "he" and
    // gains the ellipsis: 19 + 1 + 20 makes 40, the longest length shown.
    const QList<Case> cases {
        // 40 characters: shown whole.
        { QStringLiteral("bour at dawn from the old lighthouse.jpg"),
            QStringLiteral("bour at dawn from the old lighthouse.jpg") },
        // 41 characters: the first 19, an ellipsis and the last 20.
        { QStringLiteral("bour at dawn from the old lighthouse.jpeg"),
            QStringLiteral("bour at dawn from t\u2026 old lighthouse.jpeg") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const ImageAsset a = test::picture(c.name);
        Fixture f({ a });
        // The record's width of 111 differs from the 4000 that the fixture pictures start with, so
        // the width alone tells whether an item was read.
        f.files->give(a.path(), fileRecord(111));
        ASSERT_TRUE(f.read({ a.id() }));
        EXPECT_EQ(f.library.transientStatus.get(),
            QStringLiteral("Changes to \u201C") + c.shown + QStringLiteral("\u201D read from its file."));
    }
}

TEST(ReadChangesTest, UnreadableFileIsLeftAsItWas)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    Fixture f({ a, b });
    f.files->give(a.path(), fileRecord(111));
    // The second file was given no record, so its read fails. It is asked for first, to show that
    // a failure does not stop the read after it.
    ASSERT_TRUE(f.read({ b.id(), a.id() }));
    EXPECT_EQ(f.item(0).metadata()->pixelWidth, 111);
    EXPECT_EQ(f.item(1).metadata()->pixelWidth, 4000);
    // An equal stamp shows that the unread item's metadata was not even set again to the same
    // values.
    EXPECT_EQ(f.item(1).metadataStamp(), b.metadataStamp());
    EXPECT_EQ(
        f.library.transientStatus.get(), QStringLiteral("Changes to \u201Ca.jpg\u201D read from its file."));
    ASSERT_TRUE(f.library.undoAction.get());
    const auto* undo = f.library.undoAction.get()->as<A::ReadChanges>();
    ASSERT_TRUE(undo);
    // Undo keeps a snapshot of the item that was read and none of the failed one, which has
    // nothing to put back.
    ASSERT_EQ(undo->snapshots.size(), 1);
    EXPECT_EQ(undo->snapshots[0].asset.id(), a.id());
    // The failed item keeps its note, so it still counts as changed and can be read another time.
    EXPECT_EQ(f.library.fileNotes.get(), (QHash<QUuid, FileNote> { { b.id(), FileNote::changed() } }));
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
    EXPECT_TRUE(f.library.followedSinceSave.contains(a.id()));
    EXPECT_FALSE(f.library.followedSinceSave.contains(b.id()));
    // Reading changes never asks for a download.
    EXPECT_EQ(f.files->cloudAllowed(), (QList<bool> { false, false }));
}

TEST(ReadChangesTest, NoFileReadSaysNothingAndRegistersNoUndo)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    Fixture f({ a, b });
    const std::uint64_t revision = f.library.cacheRevision;
    f.work.readChanges().readChanges({ a.id(), b.id() });
    // Both items are marked as being written as soon as the call returns, before any result is in,
    // and the marks go even when every read fails.
    EXPECT_EQ(f.library.writingIDs, (ImageLibrary::IDSet { a.id(), b.id() }));
    ASSERT_TRUE(test::waitUntil([&] { return f.library.realChangeRecheck.get() == 1; }));
    EXPECT_FALSE(f.library.transientStatus->has_value());
    EXPECT_FALSE(f.library.undoAction->has_value());
    // The revision goes up once for the whole request, not once per item, and does so although
    // nothing was read.
    EXPECT_EQ(f.library.cacheRevision, revision + 1);
    EXPECT_TRUE(f.library.writingIDs.isEmpty());
    EXPECT_EQ(f.library.fileNotes->size(), 2);
    EXPECT_EQ(f.beeps, 0);
}

TEST(ReadChangesTest, TheCatalogsOwnStateIsKept)
{
    // The trust choice and the red label are set on the item before the read. The file's record
    // offers a blue label below, so a label taken from the file would show.
    const ImageAsset a = test::picture(
        "a.jpg", [](ExtendedMetadata& m) { m.setGpsTrustChoice(QStringLiteral("dontTrust")); },
        LabelColor::red);
    Fixture f({ a });
    // An edited rating that is still waiting to be written into the file must outlast the read, or
    // the user's edit would be lost.
    f.library.editedRatings.set({ { a.id(), 4 } });
    f.library.pendingEmbedFields.set({ { a.id(), { MetaField::rating } } });
    f.files->give(a.path(), fileRecord(111), LabelColor::blue, FileIdentity { QStringLiteral("VOL"), 9 });
    ASSERT_TRUE(f.read({ a.id() }));
    const ImageAsset now = f.item(0);
    EXPECT_EQ(now.metadata()->pixelWidth, 111);
    EXPECT_EQ(now.label(), LabelColor::red);
    EXPECT_EQ(now.extendedMetadata()->gpsTrustChoice(), QStringLiteral("dontTrust"));
    EXPECT_EQ(now.identity(), (FileIdentity { QStringLiteral("VOL"), 9 }));
    // The version goes up by one because the file's content counts as new, and the metadata stamp
    // changes with it. The identity is taken from the file, unlike the label and the trust choice.
    EXPECT_EQ(now.contentVersion(), a.contentVersion() + 1);
    EXPECT_NE(now.metadataStamp(), a.metadataStamp());
    EXPECT_EQ(f.library.editedRatings->value(a.id()), 4);
    EXPECT_EQ(f.library.pendingEmbedFields->value(a.id()), MetaFieldSet { MetaField::rating });
    EXPECT_FALSE(f.library.fileNotes->contains(a.id()));
}

TEST(ReadChangesTest, UndoPutsThreeItemsBackAndRedoReadsThemAgain)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset b = test::picture("b.jpg");
    const ImageAsset c = test::picture("c.jpg");
    const ImageAsset untouched = test::picture("d.jpg");
    Fixture f({ a, b, c, untouched });
    QList<QUuid> ids;
    for (const ImageAsset& item : { a, b, c }) {
        ids << item.id();
        f.files->give(item.path(), fileRecord(111));
        // The stored bytes are just the item's path, not a picture. That is enough to recognise
        // each item's own entry when undo brings it back.
        f.library.thumbnailStore.store(
            ThumbnailStore::fileName(item.id(), QStringLiteral("jpg")), item.path().toUtf8());
    }
    // The fourth item has no record and fails, so the status speaks of three files although four
    // were asked for.
    ASSERT_TRUE(f.read(ids + QList<QUuid> { untouched.id() }));
    EXPECT_EQ(f.library.transientStatus.get(), QStringLiteral("3 changed files read."));
    for (const QUuid& id : ids)
        EXPECT_FALSE(f.library.thumbnailStore.hasCached(id));
    EXPECT_EQ(f.library.fileNotes->size(), 1); // the unreadable fourth
    ASSERT_TRUE(f.library.undoAction.get());
    EXPECT_EQ(f.library.undoAction.get()->as<A::ReadChanges>()->snapshots.size(), 3);

    // Undo works inside the call: the old width, the thumbnail bytes and the notes are back at
    // once. The placeholders shown meanwhile go a little later, which is why they are waited for
    // after the loop.
    UndoRunner::performUndo(f.library);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ImageAsset now = f.item(i);
        EXPECT_EQ(now.metadata()->pixelWidth, 4000);
        const auto entry = f.library.thumbnailStore.entry(now.id());
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->data, now.path().toUtf8());
        EXPECT_EQ(f.library.fileNotes->value(now.id()), FileNote::changed());
        EXPECT_TRUE(f.library.placeholderIDs.contains(now.id()));
    }
    EXPECT_TRUE(test::waitUntil([&] { return f.library.placeholderIDs.isEmpty(); }));

    // Redo reads again only the three that were read.
    ASSERT_TRUE(f.library.redoAction.get());
    // The counter already moved in the first read, so the redo is recognised by a further step
    // from here.
    const int recheck = f.library.realChangeRecheck.get();
    UndoRunner::performRedo(f.library);
    ASSERT_TRUE(test::waitUntil([&] { return f.library.realChangeRecheck.get() > recheck; }));
    // The first read entered four files, the unreadable one included. Skipping those four leaves
    // the redo's own reads, which do not try the failed file again.
    EXPECT_EQ(f.files->entered().mid(4), (QStringList { a.path(), b.path(), c.path() }));
    EXPECT_EQ(f.item(0).metadata()->pixelWidth, 111);
    ASSERT_TRUE(f.library.undoAction.get());
    EXPECT_EQ(f.library.undoAction.get()->as<A::ReadChanges>()->snapshots.size(), 3);
    EXPECT_FALSE(f.library.redoAction->has_value());
}

TEST(ReadChangesTest, UpdateToNewFileIsOneUndoStep)
{
    const ImageAsset a = test::picture("a.jpg");
    Fixture f({ a }, false);
    // This item has no note of a changed file. Its id in changedIDs says that its location holds
    // another file, and the update works from that.
    f.library.changedIDs.set({ a.id() });
    // An older step put here on purpose: the update removes it at once, so the step that appears
    // after the wait below must be the update's own.
    f.library.setUndo(A { A::ReadChanges { {} } });
    f.files->give(a.path(), fileRecord(111));
    f.work.readChanges().swapChangedTile(a.id());
    // These changes are made inside the call, before the new file has been read: the item no
    // longer counts as replaced and shows a placeholder.
    EXPECT_FALSE(f.library.changedIDs->contains(a.id()));
    EXPECT_TRUE(f.library.placeholderIDs.contains(a.id()));
    EXPECT_TRUE(f.library.followedSinceSave.contains(a.id()));
    EXPECT_FALSE(f.library.undoAction->has_value());

    ASSERT_TRUE(test::waitUntil([&] { return f.library.undoAction->has_value(); }));
    EXPECT_EQ(UndoWords::menuTitle(*f.library.undoAction.get()), QStringLiteral("Undo Update to New File"));
    EXPECT_EQ(f.library.realChangeRecheck.get(), 1);
    EXPECT_EQ(f.item(0).metadata()->pixelWidth, 111);
    // The placeholder outlives the read and goes on its own a little later, so it is still there
    // when the undo step appears.
    EXPECT_TRUE(f.library.placeholderIDs.contains(a.id()));
    EXPECT_TRUE(test::waitUntil([&] { return f.library.placeholderIDs.isEmpty(); }));

    UndoRunner::performUndo(f.library);
    EXPECT_EQ(f.item(0).metadata()->pixelWidth, 4000);
    // Undo gives back the mark as well as the old facts, since the file on disk is still the other
    // one.
    EXPECT_TRUE(f.library.changedIDs->contains(a.id()));
    // Redo adopts the new file again.
    UndoRunner::performRedo(f.library);
    // The mark goes inside the redo call, while the file's facts arrive only with the undo step
    // that is waited for next.
    EXPECT_FALSE(f.library.changedIDs->contains(a.id()));
    ASSERT_TRUE(test::waitUntil([&] { return f.library.undoAction->has_value(); }));
    EXPECT_EQ(f.item(0).metadata()->pixelWidth, 111);
}

// Undone, the item is again the one whose location holds another file; once
// a check finds its own file there again, there is nothing left to adopt.
TEST(ReadChangesTest, RedoOfAnUpdateWhoseLocationWasFixedAgainDoesNothing)
{
    const ImageAsset a = test::picture("a.jpg");
    Fixture f({ a }, false);
    f.library.changedIDs.set({ a.id() });
    f.files->give(a.path(), fileRecord(111));
    f.work.readChanges().swapChangedTile(a.id());
    ASSERT_TRUE(test::waitUntil([&] { return f.library.undoAction->has_value(); }));
    UndoRunner::performUndo(f.library);
    ASSERT_TRUE(f.library.redoAction->has_value());
    // The update read the file once. The count must still be one at the end, which shows that the
    // redo started no read.
    ASSERT_EQ(f.files->entered().size(), 1);

    // Stands in for a check that found the item's own file at its location again.
    f.library.changedIDs.set({});
    UndoRunner::performRedo(f.library);
    // The redo step is used up although it did nothing, and it leaves no undo step that would have
    // nothing to undo.
    EXPECT_FALSE(f.library.redoAction->has_value());
    EXPECT_FALSE(f.library.undoAction->has_value());
    EXPECT_TRUE(f.library.ownFileOperations.underWay().isEmpty());
    // An update would have started its rebuild by the next turn of the loop.
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ASSERT_TRUE(test::waitUntil([&] { return turned; }));
    EXPECT_FALSE(f.library.writingIDs.contains(a.id()));
    EXPECT_EQ(f.files->entered().size(), 1);
    EXPECT_EQ(f.item(0).metadata()->pixelWidth, 4000);
}

TEST(ReadChangesTest, UpdateOfAnItemRemovedMeanwhileRegistersNoUndo)
{
    const ImageAsset a = test::picture("a.jpg");
    const ImageAsset other = test::picture("other.jpg");
    Fixture f({ a, other }, false);
    f.library.changedIDs.set({ a.id() });
    f.files->give(a.path(), fileRecord(111));
    // The read is held at this path until it is let go, which leaves time to remove the item in
    // the middle of it.
    f.files->hold(a.path());
    f.work.readChanges().swapChangedTile(a.id());
    // Waits until the read has really begun; removing the item earlier would test a different
    // order of events.
    ASSERT_TRUE(test::waitUntil([&] { return f.files->entered().size() == 1; }));
    f.library.assets.set({ other });
    f.files->let(a.path());
    // The read still ends in the normal way, counter included, although its item is gone. Only the
    // undo step is left out, as there is no item to put back.
    ASSERT_TRUE(test::waitUntil([&] { return f.library.realChangeRecheck.get() == 1; }));
    EXPECT_FALSE(f.library.undoAction->has_value());
    // The placeholder of the removed item is not forgotten: it goes by the same delayed clearing
    // as that of an item still in the library.
    EXPECT_TRUE(f.library.placeholderIDs.contains(a.id()));
    EXPECT_TRUE(test::waitUntil([&] { return f.library.placeholderIDs.isEmpty(); }));
}

// A picture of one flat colour at high quality, so that its average stays close to that colour
// after encoding, shrinking and decoding.
QByteArray jpegOf(const QColor& colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Takes the mean of each channel over all pixels, with sums in 64 bits so that large images do not
// overflow. An empty image gives an invalid colour, which is neither reddish nor bluish.
QColor averageColour(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    const qint64 n = qint64(rgb.width()) * rgb.height();
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// The limits leave room for JPEG losses but keep mixtures out: a purple of 128, 0, 128 is neither
// reddish nor bluish, and white fails because its blue is not below 80.
bool reddish(const QColor& c)
{
    return c.red() > 180 && c.blue() < 80;
}
bool bluish(const QColor& c)
{
    return c.blue() > 180 && c.red() < 80;
}

// The file number tells a file written over in place, which keeps it, from one replaced by rename,
// which does not. It is 0 if the file cannot be looked at.
ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// What the catalog's pictures give for the item now, and what its store holds.
struct Pictures {
    // Empty if no answer came in time, or if the answer was that there is no picture.
    std::optional<QImage> asked;
    // Decoded from the store's own bytes, so an old picture left there shows even when the one in
    // memory is new.
    std::optional<QImage> stored;
};

// Asks for the picture and waits for the answer, which may come on a later turn of the loop. The
// store is looked at after that, so it shows what the request left in it.
Pictures picturesOf(ImageLibrary& library, CatalogPictures& pictures, int index)
{
    Pictures got;
    bool answered = false;
    pictures.thumbnail(library.assets->at(index), 256, [&](std::optional<QImage> image) {
        got.asked = std::move(image);
        answered = true;
    });
    if (!test::waitUntil([&] { return answered; }))
        return got;
    if (const auto entry = library.thumbnailStore.entry(library.assets->at(index).id()))
        got.stored = PictureShrink::decode(entry->data, 256);
    return got;
}

// A catalogued photo written over in place, keeping its file number, by
// another picture or by a rating only: reading its changes makes the catalog's
// picture again from the file, both the one in memory and the stored one.
TEST(ReadChangesTest, ReadingChangesMakesThePictureAgainFromTheFile)
{
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> change;
        bool blue; // the file shows another picture now
        std::optional<qint64> rating;
        int width;
    };
    const QList<Case> cases {
        { "another picture written over it",
            [](const QString& path) {
                // Opening with truncation empties the existing file and keeps its number, where a
                // rename would bring a new one. The width changes from 120 to 90 with the colour.
                QFile file(path);
                return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && file.write(jpegOf(Qt::blue, QSize(90, 60))) > 0;
            },
            true, std::nullopt, 90 },
        { "a rating written into it",
            [&exiftool](const QString& path) {
                QProcess tool;
                // The in-place option makes exiftool write back into the same file, which the
                // check of the file number below depends on.
                tool.start(exiftool,
                    { QStringLiteral("-q"), QStringLiteral("-overwrite_original_in_place"),
                        QStringLiteral("-Rating=3"), path });
                return tool.waitForFinished(60000) && tool.exitCode() == 0;
            },
            false, 3, 120 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the tool this case fails, but the loop goes on, so a case that does not need it
        // is still tested.
        if (!c.blue && exiftool.isEmpty()) {
            ADD_FAILURE() << "exiftool is not installed";
            continue;
        }
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("IMG_00022.JPG"));
        ASSERT_TRUE(folder.write(QStringLiteral("IMG_00022.JPG"), jpegOf(Qt::red, QSize(120, 80))));

        ImageLibrary library;
        CatalogWork work(library);
        work.rebuild().seams.batchMilliseconds = 5;
        const ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
        library.assets.set({ item });
        bool rebuilt = false;
        // Catalogues the item from the red file first, as the item starts with no metadata.
        work.rebuild().rebuildItems({ item.id() }, [&rebuilt](Rebuild::Result) { rebuilt = true; });
        ASSERT_TRUE(test::waitUntil([&] { return rebuilt; }));
        // Asking for the picture fills memory and store with the red one. Without it there would
        // be no old picture for the read to clear.
        const Pictures before = picturesOf(library, work.pictures(), 0);
        ASSERT_TRUE(before.asked && before.stored);
        EXPECT_TRUE(reddish(averageColour(*before.asked)));
        EXPECT_TRUE(reddish(averageColour(*before.stored)));

        const ino_t inode = inodeOf(path);
        ASSERT_TRUE(c.change(path));
        ASSERT_EQ(inodeOf(path), inode);
        // No check runs in this test, so the note that makes the item eligible for reading is set
        // by hand.
        library.fileNotes.set({ { item.id(), FileNote::changed() } });
        const int version = library.assets->at(0).contentVersion();
        // The old pictures are gone, in memory and in the store, when the read
        // ends: looked at then, since the file being usable again soon has a
        // pass make its new picture.
        std::optional<bool> oldPictureKept;
        // Runs at the moment the counter moves. If it never ran, the value would stay empty and
        // differ from the false expected below, so a missing call fails the test too.
        const Subscription whenRead = library.realChangeRecheck.subscribe(
            [&](int) {
                oldPictureKept = library.thumbnailStore.hasCached(item.id())
                    || work.pictures().cached(CatalogPictures::thumbnailCacheKey(path, 256));
            },
            Published<int>::Start::skipCurrentValue);
        work.readChanges().readChanges({ item.id() });
        ASSERT_TRUE(test::waitUntil([&] { return library.realChangeRecheck.get() == 1; }));
        const ImageAsset read = library.assets->at(0);
        EXPECT_EQ(read.metadata()->pixelWidth, c.width);
        // The blue file was written afresh without a rating, so none is expected; the other case
        // expects the 3 written by the tool.
        EXPECT_EQ(read.extendedMetadata()->rating(), c.rating);
        EXPECT_EQ(read.contentVersion(), version + 1);
        EXPECT_EQ(oldPictureKept, std::optional<bool>(false));

        const Pictures after = picturesOf(library, work.pictures(), 0);
        ASSERT_TRUE(after.asked && after.stored);
        for (const QImage& picture : { *after.asked, *after.stored }) {
            const QColor colour = averageColour(picture);
            EXPECT_TRUE(c.blue ? bluish(colour) : reddish(colour)) << colour.name().toStdString();
        }
        // Work still in the pool could use the file or the library, and both go at the end of each
        // round.
        vt::WorkPool::shared()->waitForDone();
    }
}

TEST(ReadChangesTest, ChangedFileOnDiskIsRebuiltAndRead)
{
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    if (exiftool.isEmpty())
        GTEST_SKIP() << "exiftool is not installed";
    // Without the in-place option, exiftool writes a new file and renames it over the old one, so
    // this test also covers a change that brings a new file number.
    const auto setMake = [&exiftool](const QString& path, const QString& make) {
        QProcess tool;
        tool.start(exiftool,
            { QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-Make=") + make,
                path });
        return tool.waitForFinished(60000) && tool.exitCode() == 0;
    };
    test::TempFolder folder;
    const QString path = folder.file("harbour.jpg");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(path, "jpg"));
    ASSERT_TRUE(setMake(path, QStringLiteral("Before")));

    ImageLibrary library;
    // The rebuilt item's picture is made by the catalog's pictures.
    CatalogWork work(library);
    Rebuild& rebuild = work.rebuild();
    ReadChanges& changes = work.readChanges();
    rebuild.seams.batchMilliseconds = 5;
    const ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
    library.assets.set({ item });
    bool finished = false;
    rebuild.rebuildItems({ item.id() }, [&finished](Rebuild::Result) { finished = true; });
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    ASSERT_TRUE(library.assets->at(0).extendedMetadata());
    EXPECT_EQ(library.assets->at(0).extendedMetadata()->make(), QStringLiteral("Before"));
    EXPECT_EQ(library.assets->at(0).metadata()->pixelWidth, 64);
    // The file stamp may arrive after the rebuild has reported its end. Waiting for it makes sure
    // the item is matched to the first version of the file before the second is written.
    ASSERT_TRUE(test::waitUntil([&] { return library.assets->at(0).fileStamp() == FileStamp::of(path); }));
    EXPECT_TRUE(test::waitUntil([&] { return library.thumbnailStore.hasCached(item.id()); }));

    // Another application writes into the file.
    ASSERT_TRUE(setMake(path, QStringLiteral("After, by another app")));
    library.fileNotes.set({ { item.id(), FileNote::changed() } });
    changes.readChanges({ item.id() });
    ASSERT_TRUE(test::waitUntil([&] { return library.realChangeRecheck.get() == 1; }));
    EXPECT_EQ(library.assets->at(0).extendedMetadata()->make(), QStringLiteral("After, by another app"));
    EXPECT_FALSE(library.fileNotes->contains(item.id()));
    // The stamp is waited for again: after the read it has to follow the file as the other
    // application left it.
    EXPECT_TRUE(test::waitUntil([&] { return library.assets->at(0).fileStamp() == FileStamp::of(path); }));
    vt::WorkPool::shared()->waitForDone();
}

// Reads of the rebuild that wait while the gate is shut; shared with the
// reading threads.
class ReadGate {
public:
    // Holds back reads that reach the gate from now on; a read that has already passed it runs on.
    void shut()
    {
        std::lock_guard guard(m_lock);
        m_open = false;
    }
    // The flag is set under the lock, so a read either sees the gate open or is already waiting
    // when the notice goes out. All waiting reads are woken, not just one.
    void open()
    {
        {
            std::lock_guard guard(m_lock);
            m_open = true;
        }
        m_opened.notify_all();
    }
    // Called on the reading threads. It returns at once if the gate is open, and the condition is
    // tested again after each wake-up, so a spurious one lets nothing through.
    void pass()
    {
        std::unique_lock guard(m_lock);
        m_opened.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    // Open from the start, so the photo can be catalogued before a test decides to shut the gate.
    bool m_open = true;
};

// A catalogued photo whose file another program replaced, as `cp x.jpg .t &&
// mv .t NEW_0003.JPG` does: a new file under the old name. The catalog has its
// work and a check run of its files as a window has them; the check's look
// and merge wait in a queue until the test lets them run, and the rebuild's
// reads wait behind a gate, so that a check can be caught in the middle of
// Update to New File. What the checks tell is kept: the status lines and the
// notices that become the window's alert about changes made outside.
class ReplacedOnDisk {
public:
    // Declared first and so removed last, after everything that works with the file in it.
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("NEW_0003.JPG"));
    ImageLibrary library;
    CatalogWork work { library };
    std::deque<std::function<void()>> jobs;
    std::unique_ptr<FileCheckRun> run;
    // Shared with the read function below, which keeps its own copy, so the gate exists for as
    // long as a read may wait at it.
    std::shared_ptr<ReadGate> gate = std::make_shared<ReadGate>();
    QList<FileStateMerge::Outside> told;
    QStringList statuses;
    Subscription statusWatch;
    NotificationCenter::Token observer {};
    QUuid id = QUuid::createUuid();
    // What the item had before the file was replaced. It is empty until catalogueAndReplace has
    // recorded it.
    std::optional<FileIdentity> oldIdentity;

    ReplacedOnDisk()
    {
        work.rebuild().seams.batchMilliseconds = 5;
        // The read is the real one from the file; the gate in front of it only decides when it may
        // start.
        work.rebuild().seams.read
            = [gate = gate](const Rebuild::Target& target, const std::optional<AssetMetadata>& previous,
                  bool allowCloudDownload) {
                  gate->pass();
                  return Rebuild::readFromFile(target, previous, allowCloudDownload);
              };
        library.placeholderMilliseconds = 40;
        FileCheckRun::Seams seams;
        // Jobs of the check are queued rather than run, and nothing happens to them until settle
        // takes them out.
        seams.background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        run = std::make_unique<FileCheckRun>(library, seams);
        Rebuild* rebuild = &work.rebuild();
        // Connects the check to the rebuild, so that items whose stamps the check wants adopted
        // are passed on to it.
        run->stampAdoption = [rebuild](const QSet<QUuid>& ids) { rebuild->adoptStamps(ids); };
        // The notification centre is shared by the process and no sender is given here, so the
        // handler itself leaves out notices from other libraries.
        observer = NotificationCenter::shared().observe(
            QString::fromLatin1(FileCheckRun::outsideChangesName), nullptr, [this](const Notification& n) {
                if (n.sender == &library)
                    told << n.userInfo.value(QStringLiteral("outside")).value<FileStateMerge::Outside>();
            });
        // Texts are collected and the clearing of the status is ignored, so the list holds each
        // message that was shown, even if it has gone since.
        statusWatch = library.transientStatus.subscribe(
            [this](const std::optional<QString>& text) {
                if (text)
                    statuses << *text;
            },
            Published<std::optional<QString>>::Start::skipCurrentValue);
    }
    // The order matters. The observer goes first, as it writes into this object. The gate must
    // open before the wait for the pool, or a read held at it would keep that wait from ending.
    // The run goes while the library it refers to still exists.
    ~ReplacedOnDisk()
    {
        NotificationCenter::shared().removeObserver(observer);
        gate->open();
        run.reset();
        vt::WorkPool::shared()->waitForDone();
    }

    // Catalogues a red photo as adding it does, with its picture stored, then
    // replaces the file by a blue one of another size; the first check, which
    // counts nothing, is made before.
    bool catalogueAndReplace()
    {
        if (!folder.write(QStringLiteral("NEW_0003.JPG"), jpegOf(Qt::red, QSize(120, 80))))
            return false;
        library.assets.set({ ImageAsset(id, path, QStringLiteral("jpg")) });
        bool rebuilt = false;
        work.rebuild().rebuildItems({ id }, [&rebuilt](Rebuild::Result) { rebuilt = true; });
        // The stamp is part of the condition, because the item must be matched to the red file
        // before that file is replaced.
        if (!test::waitUntil([&] { return rebuilt && item().fileStamp() == FileStamp::of(path); }))
            return false;
        const Pictures before = pictures();
        if (!before.asked || !before.stored || !reddish(averageColour(*before.asked)))
            return false;
        // Taken now, since after an update the item carries the new file's identity.
        oldIdentity = item().identity();
        if (!check())
            return false;

        const ino_t inode = inodeOf(path);
        // The new file is written in the same folder and then renamed over the old one, so the
        // name never stands for a half-written file.
        if (!folder.write(QStringLiteral(".t"), jpegOf(Qt::blue, QSize(90, 60)))
            || ::rename(QFile::encodeName(folder.file(QStringLiteral(".t"))).constData(),
                   QFile::encodeName(path).constData())
                != 0)
            return false;
        // Both files exist until the rename, so their numbers differ. An equal number would mean
        // that the file was not replaced, and the tests would prove nothing.
        return inodeOf(path) != inode;
    }

    // Lets the queued look and merge run until the check and its follow-ups are done.
    bool settle()
    {
        // Each job is taken out of the queue before it runs, because it may add another one. The
        // check is over when the run says so and the queue is empty too; either alone could be
        // true between two steps.
        return test::waitUntil([this] {
            while (!jobs.empty()) {
                std::function<void()> job = std::move(jobs.front());
                jobs.pop_front();
                job();
            }
            return !run->running() && jobs.empty();
        });
    }
    // A full check, as the window asks for one when it gets the keyboard back.
    bool check()
    {
        library.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
        return settle();
    }
    // Until the item's file stamps are the new file's.
    bool stamped()
    {
        // An empty stampingIDs alone would also be true before stamping has begun, so the stamp
        // itself is compared as well.
        return test::waitUntil(
            [this] { return library.stampingIDs.isEmpty() && item().fileStamp() == FileStamp::of(path); });
    }
    // A copy of the only item as it is now; later changes to the library do not show in it.
    ImageAsset item() const { return library.assets->at(0); }
    Pictures pictures() { return picturesOf(library, work.pictures(), 0); }
};

// Update to New File over a file replaced outside, with a check of the folder
// meeting it as the window's checks do: the item takes the new file's identity,
// facts and picture, and no check tells of a change made outside (no alert to
// use Update to New File, no "put back outside"), also afterwards.
TEST(ReadChangesTest, UpdateToNewFileOnDiskLeavesNothingForTheChecksToTell)
{
    struct Case {
        const char* name;
        bool checkUnderWay; // else asked for as the alert closes
    };
    // The two cases swap the order of the check and the choice, since a check begun earlier may
    // hold a view of the item from before the update.
    for (const Case& c : { Case { "a check asked for just after the choice", false },
             Case { "a check under way when the choice is made", true } }) {
        SCOPED_TRACE(c.name);
        ReplacedOnDisk f;
        ASSERT_TRUE(f.catalogueAndReplace());
        // This check finds the replacement and puts the item into changedIDs, the state in which
        // the user is offered the update.
        ASSERT_TRUE(f.check());
        // The replacement itself is told, once.
        ASSERT_TRUE(f.library.changedIDs->contains(f.id));
        ASSERT_EQ(f.told.size(), 1);
        EXPECT_EQ(f.told[0].replaced, 1);
        EXPECT_EQ(f.statuses,
            QStringList { QStringLiteral("\u201CNEW_0003.JPG\u201D replaced outside Vantorelle") });
        // Emptied so that whatever is found in the lists at the end was told after the choice was
        // made.
        f.told.clear();
        f.statuses.clear();

        // Shut before the choice, so the new file cannot be read until the check has been applied.
        f.gate->shut();
        if (c.checkUnderWay) {
            f.library.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
            // One queued job shows that the check has started but has not yet looked at the files.
            ASSERT_EQ(f.jobs.size(), 1u);
        }
        f.library.swapChangedTile(f.id);
        if (!c.checkUnderWay)
            f.library.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
        // The check looks and is applied while the new file is being read.
        ASSERT_TRUE(f.settle());
        // From here the read can finish, and its result meets a library that the check has already
        // gone over.
        f.gate->open();
        ASSERT_TRUE(test::waitUntil([&] { return f.library.undoAction->has_value(); }));
        EXPECT_EQ(
            UndoWords::menuTitle(*f.library.undoAction.get()), QStringLiteral("Undo Update to New File"));
        ASSERT_TRUE(f.stamped());
        // One more check after the stamps are in, to see that the finished update does not look
        // like an outside change either.
        ASSERT_TRUE(f.check());

        EXPECT_TRUE(f.told.isEmpty());
        for (const QString& status : std::as_const(f.statuses))
            EXPECT_FALSE(status.contains(QStringLiteral("outside Vantorelle"))) << status.toStdString();
        EXPECT_TRUE(f.library.changedIDs->isEmpty());
        EXPECT_TRUE(f.library.missingIDs->isEmpty());
        EXPECT_TRUE(f.library.fileNotes->isEmpty());
        EXPECT_FALSE(f.library.fileUnavailableReason(f.id));

        const ImageAsset item = f.item();
        EXPECT_EQ(item.identity(), FileIdentity::of(f.path));
        EXPECT_NE(item.identity(), f.oldIdentity);
        // Not every file system gives an origin, so it is compared only where the file has one.
        if (FileOrigin::of(f.path)) {
            ASSERT_TRUE(item.identity());
            EXPECT_EQ(item.identity()->origin, FileOrigin::of(f.path));
        }
        ASSERT_TRUE(item.metadata());
        // The new file measures 90 by 60 and the old one 120 by 80, so either number tells which
        // file the facts came from.
        EXPECT_EQ(item.metadata()->pixelWidth, 90);
        EXPECT_EQ(item.metadata()->pixelHeight, 60);
        const Pictures after = f.pictures();
        ASSERT_TRUE(after.asked && after.stored);
        for (const QImage& picture : { *after.asked, *after.stored })
            EXPECT_TRUE(bluish(averageColour(picture))) << averageColour(picture).name().toStdString();
    }
}

// Undo puts the item back as the catalog had it, picture included, not the
// picture made of the new file meanwhile; the location holds another file
// again, which checks do not tell anew. Redo adopts the new file again.
TEST(ReadChangesTest, UndoOfUpdateToNewFileOnDiskPutsTheOldItemAndPictureBack)
{
    ReplacedOnDisk f;
    ASSERT_TRUE(f.catalogueAndReplace());
    ASSERT_TRUE(f.check());
    ASSERT_TRUE(f.library.changedIDs->contains(f.id));
    f.told.clear();
    f.library.swapChangedTile(f.id);
    ASSERT_TRUE(test::waitUntil([&] { return f.library.undoAction->has_value(); }));
    ASSERT_TRUE(f.stamped());
    // Asks for the blue picture before the undo, so that it really is in use and the undo has
    // something to replace.
    const Pictures updated = f.pictures();
    ASSERT_TRUE(updated.asked && bluish(averageColour(*updated.asked)));

    UndoRunner::performUndo(f.library);
    EXPECT_TRUE(f.library.changedIDs->contains(f.id));
    // The old identity comes back although no file with it is at the location any more, and that
    // mismatch is what the mark in changedIDs stands for.
    EXPECT_EQ(f.item().identity(), f.oldIdentity);
    EXPECT_EQ(f.item().metadata()->pixelWidth, 120);
    // The red picture can no longer be made from the disk, where the file is blue, so it has to
    // come from what the undo step kept.
    const Pictures undone = f.pictures();
    ASSERT_TRUE(undone.asked && undone.stored);
    for (const QImage& picture : { *undone.asked, *undone.stored })
        EXPECT_TRUE(reddish(averageColour(picture))) << averageColour(picture).name().toStdString();
    // The check meets the other file again, but the item is already marked, so it keeps the mark
    // and sends no second notice.
    ASSERT_TRUE(f.check());
    EXPECT_TRUE(f.told.isEmpty());
    EXPECT_TRUE(f.library.changedIDs->contains(f.id));

    // The check just made must not have used up the redo step, because the mark it depends on is
    // still there.
    ASSERT_TRUE(f.library.redoAction->has_value());
    UndoRunner::performRedo(f.library);
    ASSERT_TRUE(test::waitUntil([&] { return f.library.undoAction->has_value(); }));
    ASSERT_TRUE(f.stamped());
    // As after the first update, a full check has nothing to tell once the new file's stamps are
    // in.
    ASSERT_TRUE(f.check());
    EXPECT_TRUE(f.told.isEmpty());
    EXPECT_TRUE(f.library.changedIDs->isEmpty());
    EXPECT_EQ(f.item().identity(), FileIdentity::of(f.path));
    const Pictures redone = f.pictures();
    ASSERT_TRUE(redone.asked);
    EXPECT_TRUE(bluish(averageColour(*redone.asked)));
}

} // namespace
} // namespace vt
