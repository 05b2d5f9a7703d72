/*
 * Checks when a picture that could not be made may be tried again and when it is given up.
 * PictureTries counts failures per item, reads the time from the library's clock and records its
 * verdict in the library: the can't-show set, the item's saved no-picture mark and the pending
 * embeds. Some of this arrives later, through the event loop or a file lookup on the work pool, so
 * tests process events or wait before they look. Waiting times are tested by moving a fixed clock,
 * not by sleeping.
 */
#include "previews/PictureTries.h"

#include "library/ImageLibrary.h"
#include "platform/WorkPool.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include <memory>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Try = PictureTries::ThumbnailTry;

// The path need not exist: most tests use made-up ones, and only those about file stamps write a
// real file. Each call makes a new id, so two items for the same path are different items.
ImageAsset itemAt(const QString& path, MediaKind kind = MediaKind::image)
{
    return ImageAsset(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
}

// A library whose clock stands still until the test moves it, and its tries.
struct ClockedLibrary {
    // tries refers to library, so library must be declared first; it is then built before tries
    // and destroyed after it.
    ImageLibrary library;
    PictureTries tries { library };
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    ClockedLibrary()
    {
        // The clock function captures this, so the object must stay where it was made and must not
        // be copied or moved.
        library.clock.now = [this] { return now; };
    }
    // Fractions count down to the millisecond: 1.75 seconds add 1750.
    void advance(double seconds) { now = now.addMSecs(qint64(seconds * 1000)); }
};

// The failure of a save is only noted, since a fatal assertion cannot be used in a function that
// returns a value.
QString jpegWithColour(const test::TempFolder& folder, const QString& name, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.file(name);
    EXPECT_TRUE(image.save(path, "jpg"));
    return path;
}

TEST(PictureTriesTest, TryStateFollowsTheFailures)
{
    ClockedLibrary c;
    const ImageAsset item = itemAt("/photos/a.jpg");
    c.library.assets.set({ item });
    EXPECT_EQ(c.tries.thumbnailTryState(item).kind, Try::tryNow);

    c.tries.noteThumbnailFailure(item);
    c.advance(1);
    auto state = c.tries.thumbnailTryState(item);
    EXPECT_EQ(state.kind, Try::waitSeconds);
    // The answers fit a wait of four seconds from the failure with a floor of 0.3: 4 - 1 = 3.0
    // here, and 0.3 once ten seconds have passed.
    EXPECT_DOUBLE_EQ(state.seconds, 3.0);
    c.advance(9);
    state = c.tries.thumbnailTryState(item);
    EXPECT_EQ(state.kind, Try::waitSeconds);
    EXPECT_DOUBLE_EQ(state.seconds, 0.3);

    // These two follow without any wait between them; failures count however close together they
    // are.
    c.tries.noteThumbnailFailure(item);
    c.tries.noteThumbnailFailure(item);
    EXPECT_EQ(c.tries.thumbnailTryState(item).kind, Try::givenUp);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.library.cantShowIDs->contains(item.id()));
}

TEST(PictureTriesTest, TriesAreAllowedAgainAfterAWhileUntilTheThird)
{
    ClockedLibrary c;
    const ImageAsset item = itemAt("/photos/a.jpg");
    c.library.assets.set({ item });
    EXPECT_TRUE(c.tries.thumbnailTryAllowed(item));
    // The wait starts anew with each failure: 2 seconds after it a try is refused, and 2 + 1.75 =
    // 3.75 seconds after it one is allowed.
    for (int failure = 1; failure <= 2; ++failure) {
        c.tries.noteThumbnailFailure(item);
        c.advance(2);
        EXPECT_FALSE(c.tries.thumbnailTryAllowed(item)) << failure;
        c.advance(1.75);
        EXPECT_TRUE(c.tries.thumbnailTryAllowed(item)) << failure;
    }
    c.tries.noteThumbnailFailure(item);
    // After the third failure time no longer helps, not even an hour.
    c.advance(3600);
    EXPECT_FALSE(c.tries.thumbnailTryAllowed(item));
    // A picture stored by other means forgets the failures.
    c.tries.noteThumbnailMade(item.id());
    EXPECT_TRUE(c.tries.thumbnailTryAllowed(item));
    EXPECT_FALSE(c.library.cantShowIDs->contains(item.id()));
}

TEST(PictureTriesTest, AudioGivesUpAtOnceWithoutCantShow)
{
    ClockedLibrary c;
    const ImageAsset song = itemAt("/music/a.mp3", MediaKind::audio);
    c.library.assets.set({ song });
    // One failure is enough for audio, where an image takes three.
    c.tries.noteThumbnailFailure(song);
    EXPECT_EQ(c.tries.thumbnailTryState(song).kind, Try::givenUp);
    EXPECT_FALSE(c.library.cantShowIDs->contains(song.id()));
}

TEST(PictureTriesTest, SavedNoPictureMarkIsGivenUpOnOpening)
{
    ClockedLibrary c;
    ImageAsset item = itemAt("/photos/a.jpg");
    item.setNoPicture(FileStamp { 1700000000.5, 1234 });
    c.library.assets.set({ item });
    // No failure was noted in this run; the mark saved with the item is enough.
    EXPECT_EQ(c.tries.thumbnailTryState(item).kind, Try::givenUp);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.library.cantShowIDs->contains(item.id()));
    EXPECT_FALSE(c.tries.thumbnailTryAllowed(item));
}

TEST(PictureTriesTest, SavedMarkHoldsUntilTheFileChanges)
{
    test::TempFolder folder;
    const QString path = jpegWithColour(folder, "marked.jpg", Qt::gray, QSize(64, 48));
    const QFileInfo info(path);
    // Milliseconds are turned into seconds with a fraction, the form in which the marks hold their
    // time.
    const FileStamp onDisk { double(info.lastModified().toMSecsSinceEpoch()) / 1000.0, info.size() };
    struct Case {
        const char* name;
        FileStamp mark;
        bool triedAgain;
    };
    // Each mark is set against the file as it is on disk. Half a second of difference in time
    // still counts as the same file; five seconds, or ten bytes in size, mean that it changed.
    const QList<Case> cases {
        { "unchanged", onDisk, false },
        { "touched within a second", FileStamp { onDisk.modified - 0.5, onDisk.size }, false },
        { "replaced by a larger file", FileStamp { onDisk.modified, onDisk.size - 10 }, true },
        { "modified later", FileStamp { onDisk.modified - 5, onDisk.size }, true },
    };
    for (const Case& c : cases) {
        ImageLibrary library;
        PictureTries tries(library);
        ImageAsset item = itemAt(path);
        item.setNoPicture(c.mark);
        library.assets.set({ item });
        // No stamp is known yet: the mark is trusted.
        EXPECT_FALSE(tries.thumbnailTryAllowed(item)) << c.name;
        QCoreApplication::processEvents();
        EXPECT_TRUE(library.cantShowIDs->contains(item.id())) << c.name;
        // The lookup of the file's stamp runs on the pool and answers on the
        // main thread; once it is in, the file decides.
        vt::WorkPool::shared()->waitForDone();
        QCoreApplication::processEvents();
        // The item is read from the library again, because a mark that no longer holds is removed
        // there, while the local copy still carries it.
        EXPECT_EQ(tries.thumbnailTryAllowed(library.assets->first()), c.triedAgain) << c.name;
        EXPECT_EQ(library.cantShowIDs->contains(item.id()), !c.triedAgain) << c.name;
        EXPECT_EQ(library.assets->first().noPicture().has_value(), !c.triedAgain) << c.name;
    }
}

TEST(PictureTriesTest, ThirdFailureSavesTheFilesStamp)
{
    test::TempFolder folder;
    // These four bytes are no picture, and their count is the size expected in the saved mark.
    ASSERT_TRUE(folder.write("bad.jpg", QByteArray("nope")));
    ClockedLibrary c;
    const ImageAsset item = itemAt(folder.file("bad.jpg"));
    c.library.assets.set({ item });
    for (int i = 0; i < 3; ++i)
        c.tries.noteThumbnailFailure(item);
    // The stamp arrives from the lookup and is saved as the item's mark.
    ASSERT_TRUE(test::waitUntil([&] { return c.library.assets->first().noPicture().has_value(); }));
    EXPECT_EQ(c.library.assets->first().noPicture()->size, 4);
    EXPECT_TRUE(c.library.cantShowIDs->contains(item.id()));
}

TEST(PictureTriesTest, StoppedItemsAreNotTried)
{
    ClockedLibrary c;
    const ImageAsset item = itemAt("/photos/a.jpg");
    c.library.assets.set({ item });
    c.library.stoppedIDs.insert(item.id());
    // Not one failure has been noted; being stopped is reason enough to refuse.
    EXPECT_FALSE(c.tries.thumbnailTryAllowed(item));
}

// A file whose picture cannot be made cannot be read either: the annotations
// waiting for it are not written into it by a later embed, and only the first
// note changes them.
TEST(PictureTriesTest, AnItemThatCannotShowLosesItsPendingEmbed)
{
    ClockedLibrary c;
    const ImageAsset broken = itemAt("/photos/broken.jpg");
    const ImageAsset fine = itemAt("/photos/fine.jpg");
    c.library.assets.set({ broken, fine });
    c.library.pendingEmbedFields.set(
        { { broken.id(), { MetaField::rating } }, { fine.id(), { MetaField::rating, MetaField::label } } });
    int changes = 0;
    // Skipping the current value keeps the count at 0 until something changes. The subscription is
    // kept in a variable so that it lasts through the counting.
    const Subscription counting = c.library.pendingEmbedFields.subscribe(
        [&](const auto&) { ++changes; }, decltype(c.library.pendingEmbedFields)::Start::skipCurrentValue);
    for (int failure = 0; failure < 3; ++failure)
        c.tries.noteThumbnailFailure(broken);
    QCoreApplication::processEvents();
    ASSERT_TRUE(c.library.cantShowIDs->contains(broken.id()));
    EXPECT_FALSE(c.library.pendingEmbedFields->contains(broken.id()));
    EXPECT_TRUE(c.library.pendingEmbedFields->contains(fine.id()));
    // Three failures cause a single change: once the entry is gone, nothing is published again.
    EXPECT_EQ(changes, 1);
    c.library.pendingEmbedFields.set({ { broken.id(), { MetaField::rating } } });
    // Setting the fields above was itself counted, so the count starts over before the next
    // failure.
    changes = 0;
    c.tries.noteThumbnailFailure(broken);
    EXPECT_EQ(changes, 0);
    // An item already taken as unable to show is not cleared again, so an embed put back later
    // stays pending.
    EXPECT_TRUE(c.library.pendingEmbedFields->contains(broken.id()));
}

// The can't-show set takes the item on a later turn, not while its tile asks:
// the pending changes go at once, a picture made before that turn keeps the
// item out, and a library gone by then is left alone.
TEST(PictureTriesTest, AnItemIsTakenAsUnableToShowOnALaterTurn)
{
    ClockedLibrary c;
    ImageAsset marked = itemAt("/photos/marked.jpg");
    marked.setNoPicture(FileStamp { 1700000000.5, 1234 });
    const ImageAsset made = itemAt("/photos/made.jpg");
    c.library.assets.set({ marked, made });
    c.library.pendingEmbedFields.set({ { marked.id(), { MetaField::rating } } });

    // Asking for the state is what sets things going: the embed is dropped within this call, while
    // the can't-show set waits for the event loop.
    EXPECT_EQ(c.tries.thumbnailTryState(marked).kind, Try::givenUp);
    EXPECT_FALSE(c.library.cantShowIDs->contains(marked.id()));
    EXPECT_FALSE(c.library.pendingEmbedFields->contains(marked.id()));
    for (int failure = 0; failure < 3; ++failure)
        c.tries.noteThumbnailFailure(made);
    // Coming before the events are processed, this cancels the giving up that the three failures
    // had queued.
    c.tries.noteThumbnailMade(made.id());
    QCoreApplication::processEvents();
    EXPECT_EQ(c.library.cantShowIDs.get(), ImageLibrary::IDSet { marked.id() });

    // Held by pointer so that library and tries can be destroyed while the queued step is still
    // waiting.
    auto gone = std::make_unique<ClockedLibrary>();
    gone->library.assets.set({ marked });
    EXPECT_EQ(gone->tries.thumbnailTryState(marked).kind, Try::givenUp);
    gone.reset();
    // No expectation follows: the queued step has to run without touching the destroyed library.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace vt
