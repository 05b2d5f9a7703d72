/*
 * Puts a MediaCoordinator between an ImageLibrary and fakes for its services and its view, then
 * reads off the fake surface what the view would have been told. Control is stepped by hand:
 * update makes the coordinator look at the library, runJobs carries out the queued decodes,
 * advance moves the fake clock and settle lets posted changes arrive. Because work waits in that
 * queue, a test can look at the state between a key press and its picture. Tests that need other
 * services build a second coordinator before they call fill. The last test opens a real clip and
 * has to wait for it in real time.
 */
#include "MediaFixture.h"
#include "support/QuarterClip.h"

#include "library/LabelColor.h"
#include "media/MediaWords.h"
#include "platform/NotificationCenter.h"

namespace vt {
namespace {

using mediatest::FakeSurface;
using mediatest::FakeWorld;
using mediatest::pathOf;

// Members are destroyed in reverse order, so the coordinator, declared after the library, the
// world and the surface, goes while all three still exist. Keep that order when adding members.
struct Media : ::testing::Test {
    ImageLibrary library;
    FakeWorld world;
    FakeSurface surface;
    std::unique_ptr<MediaCoordinator> media;
    QList<ImageAsset> items;

    // The coordinator starts without a surface; fill attaches one. A test that replaces media must
    // therefore do so before it calls fill.
    void SetUp() override { media = std::make_unique<MediaCoordinator>(library, world.services()); }

    // The argument selected is an index into list, and a negative one leaves the library's
    // selection as it is. With the default of 0 the list must not be empty. The surface comes
    // last, so that the items and the selection are already in place when the coordinator gets its
    // view.
    void fill(QList<ImageAsset> list, int selected = 0)
    {
        items = list;
        library.assets.set(list);
        if (selected >= 0)
            library.selectSingle(items.at(selected).id());
        media->setSurface(&surface);
    }
    // Counts in the list given to the last fill, not in what the library shows now, so id(1) still
    // names the same item after a test has emptied or hidden things.
    QUuid id(int i) const { return items.at(i).id(); }
    // One turn of the media view: the library is looked at, results come back.
    void turn()
    {
        media->update(false);
        world.runJobs();
        FakeWorld::settle();
        // A second look, because settling can change the library itself: a selection of several
        // items, for example, is cut down to one only then.
        media->update(false);
    }
    // A failed ASSERT in here leaves this helper, not the test that called it, so the checks after
    // a failed landing still run.
    void landOn(int i)
    {
        library.selectSingle(id(i));
        turn();
        ASSERT_EQ(media->displayedID(), id(i));
    }
};

TEST_F(Media, TheFocusIsTheShownAnchorElseTheFirstSelectedShownElseTheFirstShown)
{
    fill(mediatest::photos(4), -1);
    EXPECT_EQ(media->focusedID(), id(0));
    library.selectedIDs.set({ id(2), id(3) });
    library.anchorID.set(id(3));
    // With items 2 and 3 selected, the first selected one would be item 2; the answer 3 shows that
    // the anchor goes before it. No update runs in this test, so focusedID has to answer from the
    // library as it stands.
    EXPECT_EQ(media->focusedID(), id(3));
    // An anchor that is not shown (filtered out) is not the focus.
    library.anchorID.set(QUuid::createUuid());
    EXPECT_EQ(media->focusedID(), id(2));
    library.assets.set({});
    EXPECT_EQ(media->focusedID(), std::nullopt);
}

TEST_F(Media, AnEmptyListShowsNoSelectionAndAnItemAgainLoadsAfresh)
{
    fill(mediatest::photos(2));
    turn();
    EXPECT_TRUE(surface.subject);
    library.assets.set({});
    turn();
    EXPECT_FALSE(surface.subject);
    EXPECT_FALSE(surface.picture);
    EXPECT_EQ(media->displayedID(), std::nullopt);
    library.assets.set(items);
    // The other item than before, so the picture that arrives cannot be mistaken for the one shown
    // before the list was emptied.
    library.selectSingle(id(1));
    turn();
    EXPECT_EQ(pathOf(surface.picture), items.at(1).path());
}

TEST_F(Media, EnteringWithSeveralSelectedMakesTheFocusTheSingleSelectionBeforeItsPicture)
{
    fill(mediatest::photos(4), -1);
    library.selectedIDs.set({ id(1), id(2) });
    // The steps of turn() are taken one by one here, as the order between them is what is tested:
    // update leaves both items selected, settle makes item 1 the single selection, and runJobs
    // brings the picture.
    media->update(false);
    EXPECT_EQ(library.selectedIDs.get().size(), 2) << "the selection changes on a later turn";
    FakeWorld::settle();
    EXPECT_EQ(library.selectedIDs.get(), ImageLibrary::IDSet { id(1) });
    EXPECT_EQ(surface.pictures, 0) << "the picture is still decoding";
    world.runJobs();
    EXPECT_EQ(pathOf(surface.picture), items.at(1).path());
}

TEST_F(Media, ThreeQuickPressesLandOnTheThirdItem)
{
    fill(mediatest::photos(6));
    landOn(0);
    const int before = surface.pictures;
    // No job runs between the presses, so item 0 stays displayed throughout. Each step has to
    // count from the target: 0 to 1, 1 to 2, 2 to 3. Counted from the displayed item, all three
    // presses would aim at item 1.
    media->navigate(1, false);
    media->navigate(1, false);
    media->navigate(1, false);
    EXPECT_EQ(media->targetID(), id(3));
    EXPECT_EQ(media->displayedID(), id(0)) << "the old picture stays until the new one arrives";
    world.runJobs();
    turn();
    EXPECT_EQ(media->displayedID(), id(3));
    EXPECT_EQ(pathOf(surface.picture), items.at(3).path());
    EXPECT_EQ(surface.pictures, before + 1) << "the overtaken loads were dropped";
    EXPECT_EQ(library.selectedIDs.get(), ImageLibrary::IDSet { id(3) });
}

TEST_F(Media, NavigationSteps)
{
    // The fields landed and expected are positions in the four photos, so 0 and 3 are the ends.
    // Where the two are equal, the step must have no effect at all.
    struct Case {
        const char* what;
        int landed;
        int step;
        int expected;
    };
    const Case cases[] = {
        { "next from the first", 0, 1, 1 },
        { "previous from the first does nothing", 0, -1, 0 },
        { "next from the last does nothing", 3, 1, 3 },
        { "previous from the last", 3, -1, 2 },
        { "previous in the middle", 2, -1, 1 },
    };
    fill(mediatest::photos(4));
    for (const Case& c : cases) {
        landOn(c.landed);
        // Lets the decoding ahead that follows a landing finish, so the token below is read with
        // that work out of the way.
        world.advance(1);
        world.runJobs();
        // Taken right before the press: at an end of the list the target alone could not tell a
        // press that does nothing from one that loads the same item again, but the token can.
        const quint64 token = media->loadToken();
        media->navigate(c.step, false);
        EXPECT_EQ(media->targetID(), id(c.expected)) << c.what;
        if (c.expected == c.landed) {
            EXPECT_EQ(media->loadToken(), token) << c.what << ": nothing is loaded";
        }
        world.runJobs();
        turn();
    }
}

TEST_F(Media, AStepFromAnItemNoLongerShownStartsFromTheFirst)
{
    fill(mediatest::photos(4));
    landOn(2);
    // Items 0, 1 and 3 stay shown. The step counts from the first of them, 0, and so reaches 1;
    // counted from the place where item 2 stood, it would reach item 3.
    library.individuallyHiddenIDs.set({ id(2) });
    media->navigate(1, false);
    EXPECT_EQ(media->targetID(), id(1)) << "the second shown item";
}

TEST_F(Media, NextThenPreviousBeforeLandingKeepsThePictureOnScreen)
{
    fill(mediatest::photos(4));
    landOn(1);
    const int before = surface.pictures;
    media->navigate(1, false);
    media->navigate(-1, false);
    EXPECT_EQ(media->targetID(), id(1));
    world.runJobs();
    turn();
    // An equal count rules out two things: that item 2 arrives late, and that item 1 is handed to
    // the surface a second time although it never left.
    EXPECT_EQ(surface.pictures, before) << "the pending item is never shown";
    EXPECT_EQ(media->displayedID(), id(1));
    EXPECT_EQ(pathOf(surface.picture), items.at(1).path());
}

TEST_F(Media, AChangedFileIsLoadedAgainUnderTheSameFocus)
{
    fill(mediatest::photos(2));
    landOn(0);
    const int decodes = world.fullDecodes.size();
    QList<ImageAsset> changed = library.assets.get();
    // The item keeps its id and stays selected, so the raised content version is the one thing
    // that tells the coordinator to load again. The change is made in a copy of the list, and set
    // puts it into the library.
    changed[0].raiseContentVersion();
    library.assets.set(changed);
    turn();
    EXPECT_EQ(world.fullDecodes.size(), decodes + 1);
    EXPECT_EQ(media->displayedID(), id(0));
}

TEST_F(Media, DigitsLabelAndAltDigitsRateOnlyTheShownItem)
{
    fill(mediatest::photos(3));
    landOn(1);
    // All three are selected while item 1 is displayed. The digit goes to the displayed item and
    // first makes it the single selection, so the other two must keep no label.
    library.selectedIDs.set({ id(0), id(1), id(2) });
    media->applyDigit(1);
    EXPECT_EQ(library.selectedIDs.get(), ImageLibrary::IDSet { id(1) });
    EXPECT_EQ(library.item(id(1))->label(), LabelColor::red);
    EXPECT_EQ(library.item(id(0))->label(), std::nullopt);
    media->applyDigit(9);
    EXPECT_EQ(library.item(id(1))->label(), LabelColor::grey);
    // Digit 0 takes the label away, while 1 and 9 set the red and the grey one.
    media->applyDigit(0);
    EXPECT_EQ(library.item(id(1))->label(), std::nullopt);

    media->applyRating(4);
    // The fallback of -1 keeps an item without an edited rating apart from one rated 0.
    EXPECT_EQ(library.editedRatings.get().value(id(1), -1), 4);
    media->update(true); // a slideshow runs
    media->applyRating(2);
    EXPECT_EQ(library.editedRatings.get().value(id(1), -1), 4) << "no rating while a slideshow runs";
}

TEST_F(Media, NothingDisplayedTakesNoDigit)
{
    // No job has run since, so item 0 is selected but its picture has not arrived and nothing is
    // displayed. A digit must go by what is displayed, not by the selection.
    fill(mediatest::photos(2));
    media->applyDigit(3);
    media->applyRating(3);
    EXPECT_EQ(library.item(id(0))->label(), std::nullopt);
    EXPECT_TRUE(library.editedRatings.get().isEmpty());
}

// --- Prefetch

TEST_F(Media, TheNeighboursAreDecodedAheadAtTheViewsSize)
{
    fill(mediatest::photos(5));
    landOn(2);
    world.advance(0); // a landing without a press starts at once
    world.runJobs();
    ASSERT_EQ(world.displayDecodes.size(), 2);
    EXPECT_EQ(world.displayDecodes.at(0), qMakePair(items.at(1).path(), 1600)) << "the previous one first";
    EXPECT_EQ(world.displayDecodes.at(1).first, items.at(3).path());
    EXPECT_EQ(media->prefetched().size(), 2);

    // Stepping to a cached neighbour shows it at once, then the full picture.
    media->navigate(1, false);
    // Checked before any job runs, so this picture can only come from what was decoded ahead. The
    // text under "max" tells the two kinds apart: 1600 for a decode at the view's size, 0 for the
    // full picture.
    EXPECT_EQ(surface.picture->image.text(QStringLiteral("max")), QStringLiteral("1600"));
    EXPECT_EQ(media->displayedID(), id(3));
    world.runJobs();
    EXPECT_EQ(surface.picture->image.text(QStringLiteral("max")), QStringLiteral("0")) << "the full picture";
}

TEST_F(Media, AtTheEndsOnlyTheOneNeighbourAndAloneNothing)
{
    fill(mediatest::photos(3));
    landOn(0);
    world.advance(0);
    world.runJobs();
    ASSERT_EQ(world.displayDecodes.size(), 1);
    EXPECT_EQ(world.displayDecodes.at(0).first, items.at(1).path());

    // A list of one has neither a previous nor a next item, so the landing below must ask for
    // nothing.
    fill({ items.at(0) });
    world.displayDecodes.clear();
    landOn(0);
    world.advance(0);
    world.runJobs();
    EXPECT_TRUE(world.displayDecodes.isEmpty());
}

TEST_F(Media, VideosAndDocumentsAreNotDecodedAheadNorWhatLiesBeyond)
{
    QList<ImageAsset> list = mediatest::photos(3);
    list.insert(1, test::picture(QStringLiteral("clip.mov"), {}, std::nullopt, MediaKind::video));
    list.insert(3, test::picture(QStringLiteral("page.pdf"), {}, std::nullopt, MediaKind::document));
    fill(list, 2); // photo, clip, photo (shown), page, photo
    turn();
    world.advance(0);
    world.runJobs();
    // Both direct neighbours, the clip and the page, are passed over, and the photos at 0 and 4,
    // two steps away, are not taken in their place.
    EXPECT_TRUE(world.displayDecodes.isEmpty());
}

TEST_F(Media, TheDecodeAheadWaitsForTheKeysToBeQuiet)
{
    fill(mediatest::photos(6));
    landOn(0);
    world.advance(1);
    world.runJobs();
    // Drops the record of what the first landing decoded ahead, so the counts below belong to the
    // presses alone.
    world.displayDecodes.clear();

    media->navigate(1, false);
    world.runJobs(); // item 1 lands
    world.advance(0.2);
    media->navigate(1, false); // a second press within the quiet time
    world.runJobs();
    // This is 0.4 s after the first press but 0.2 s after the second. A wait counted from the
    // first press would have ended by now, so each press has to start it again.
    world.advance(0.2);
    world.runJobs();
    EXPECT_TRUE(world.displayDecodes.isEmpty()) << "0.2 s after the last press";
    world.advance(0.1);
    world.runJobs();
    EXPECT_EQ(world.displayDecodes.size(), 2) << "0.3 s after the last press";
}

TEST_F(Media, AHeldKeyDecodesNothingAheadUntilTheNextSinglePress)
{
    fill(mediatest::photos(6));
    landOn(0);
    world.advance(1);
    world.runJobs();
    world.displayDecodes.clear();
    for (int i = 0; i < 3; ++i) {
        // The second argument marks a press that comes from a held key. Three of them lead from
        // item 0 to item 3.
        media->navigate(1, true);
        world.runJobs();
    }
    // Far longer than the 0.3 s that are enough after a single press, so the missing decodes are
    // not just late.
    world.advance(2);
    world.runJobs();
    EXPECT_EQ(media->displayedID(), id(3));
    EXPECT_TRUE(world.displayDecodes.isEmpty());
    media->navigate(1, false);
    world.runJobs();
    world.advance(1);
    world.runJobs();
    // The single press landed on item 4, whose neighbours are 3 and 5.
    EXPECT_EQ(world.displayDecodes.size(), 2);
}

TEST_F(Media, ANeighbourIsNotDecodedTwice)
{
    fill(mediatest::photos(5));
    landOn(2);
    world.advance(0);
    // The wait is over and both decodes are queued, but none has run. This is the state in which a
    // second startPrefetch could ask for them again.
    EXPECT_EQ(media->prefetchInFlight().size(), 2);
    // Called directly, without a press or a wait. Items in flight and items already cached are two
    // separate reasons to skip a neighbour, so it is called once in each state.
    media->startPrefetch(); // decodes still running
    EXPECT_EQ(world.jobs.size(), 2u);
    world.runJobs();
    media->startPrefetch(); // both cached
    EXPECT_TRUE(world.jobs.empty());
    EXPECT_EQ(world.displayDecodes.size(), 2);
}

TEST_F(Media, APressVoidsTheDecodesUnderWay)
{
    fill(mediatest::photos(5));
    landOn(2);
    world.advance(0);
    // Comes while the decodes of items 1 and 3 are queued, so their results arrive after the press
    // that made them void.
    media->navigate(1, false);
    world.runJobs();
    EXPECT_FALSE(media->prefetched().contains(id(1))) << "decoded before the press, not stored";
    // Void decodes must leave this list too. An item left in it would count as still being
    // decoded, and startPrefetch would pass it over from then on.
    EXPECT_TRUE(media->prefetchInFlight().isEmpty());
}

TEST_F(Media, AHotMachineDecodesNothingAheadAndKeepsNothing)
{
    fill(mediatest::photos(5));
    landOn(2);
    world.advance(0);
    world.runJobs();
    ASSERT_FALSE(media->prefetched().isEmpty());
    // Turned on only once the cache is filled, so the test covers both halves: no new decodes, and
    // letting go of what was already kept.
    world.hot = true;
    world.displayDecodes.clear();
    media->navigate(-1, false);
    world.runJobs();
    world.advance(1);
    world.runJobs();
    EXPECT_TRUE(world.displayDecodes.isEmpty());
    EXPECT_TRUE(media->prefetched().isEmpty());
}

// --- Pictures that are missing, and the notices

TEST_F(Media, APictureThatDoesNotDecodeShowsTheCatalogsPictureWithoutNotice)
{
    fill(mediatest::photos(2));
    world.undecodable.insert(items.at(0).path());
    QImage thumb(20, 10, QImage::Format_RGB32);
    // pathOf reads this text from a picture, so the name "thumbnail" shows that the picture on the
    // surface is the catalog's and not a decoded file.
    thumb.setText(QStringLiteral("path"), QStringLiteral("thumbnail"));
    world.thumbnail = thumb;
    turn();
    EXPECT_EQ(world.thumbnailsAsked, QList<int> { 1024 });
    EXPECT_EQ(pathOf(surface.picture), QStringLiteral("thumbnail"));
    EXPECT_EQ(surface.notice, std::nullopt);
    EXPECT_EQ(media->displayedID(), id(0));
}

TEST_F(Media, WithoutAnyPictureTheKindSymbolAndItsNotice)
{
    // Here fill sets the item's metadata before the item is made, thumbnail says whether the
    // catalog has a picture to offer, and notice is the text the surface must end up with.
    struct Case {
        const char* what;
        QString name;
        MediaKind kind;
        std::function<void(ExtendedMetadata&)> fill;
        bool thumbnail;
        std::optional<QString> notice;
    };
    const QList<Case> cases {
        { "a photo", QStringLiteral("a.jpg"), MediaKind::image, {}, false,
            QStringLiteral("Cannot show this file") },
        { "a video marked unplayable, even with a thumbnail", QStringLiteral("b.mov"), MediaKind::video,
            [](ExtendedMetadata& e) { e.setVideoPlayable(false); }, true, MediaWords::videoCannotPlay() },
        { "a document", QStringLiteral("c.pdf"), MediaKind::document, {}, false,
            MediaWords::documentNoPicture(MediaFormats::typeName(QStringLiteral("/photos/c.pdf"))) },
        { "an audio file marked unplayable", QStringLiteral("d.mp3"), MediaKind::audio,
            [](ExtendedMetadata& e) { e.setAudioPlayable(false); }, true, MediaWords::audioCannotPlay() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageAsset asset = test::picture(c.name, c.fill, std::nullopt, c.kind);
        fill({ asset });
        // Has to come before turn(), which runs the decode.
        world.undecodable.insert(asset.path());
        // The video and the audio file have a thumbnail and still get their notice, since it tells
        // that they cannot be played, not that a picture is lacking.
        world.thumbnail
            = c.thumbnail ? std::optional<QImage>(QImage(4, 4, QImage::Format_RGB32)) : std::nullopt;
        turn();
        EXPECT_FALSE(surface.video);
        EXPECT_EQ(surface.notice, c.notice);
        // An item with nothing but a symbol still counts as displayed.
        EXPECT_EQ(media->displayedID(), asset.id());
    }
    const ImageAsset page = test::picture(QStringLiteral("e.pdf"), {}, std::nullopt, MediaKind::document);
    EXPECT_EQ(MediaCoordinator::noticeWords(page, true), std::nullopt) << "a document with its picture";
}

TEST_F(Media, AnAudioFileOnADisconnectedDriveIsToldSo)
{
    MediaCoordinator::Services services = world.services();
    // The refusal comes with a reason of its own, "offline", but the notice must name the drive
    // that disconnectedDrive returns.
    services.refusesOpen = [](const QString&) { return std::optional<QString>(QStringLiteral("offline")); };
    services.disconnectedDrive
        = [](const QString&) { return std::optional<QString>(QStringLiteral("Music")); };
    // Replaces the coordinator from SetUp, which was built with the unchanged services. The fill
    // below then attaches the surface to this one.
    media = std::make_unique<MediaCoordinator>(library, services);
    const ImageAsset song = test::picture(QStringLiteral("song.mp3"), {}, std::nullopt, MediaKind::audio);
    fill({ song });
    world.undecodable.insert(song.path());
    turn();
    EXPECT_FALSE(surface.video) << "a refused file is not played";
    EXPECT_EQ(surface.notice, MediaWords::audioDriveNotConnected(QStringLiteral("Music")));
}

// --- Videos and audio files

TEST_F(Media, AVideoWithoutDetailsPlaysAndItsSourceFollowsTheOpen)
{
    // Made by hand, without details, so nothing says whether it can be played. That must not count
    // as unplayable; a video is held back when it is marked so.
    ImageAsset clip(QUuid::createUuid(), QStringLiteral("/photos/clip.mp4"), QStringLiteral("mp4"),
        std::nullopt, std::nullopt, MediaKind::video);
    fill({ clip });
    turn();
    EXPECT_TRUE(surface.video);
    EXPECT_FALSE(surface.audio);
    EXPECT_TRUE(surface.playing);
    EXPECT_EQ(surface.source, clip.path());
    EXPECT_EQ(media->displayedID(), clip.id());
}

TEST_F(Media, AnAudioFileShowsItsPlateWithItsArt)
{
    MediaCoordinator::Services services = world.services();
    // The width of the picture carries the size that was asked for, without making a large one: a
    // request for 2048 gives a width of 32.
    services.coverArt = [](const QString&, int maxPixel) {
        return std::optional<QImage>(QImage(maxPixel / 64, 4, QImage::Format_RGB32));
    };
    media = std::make_unique<MediaCoordinator>(library, services);
    const ImageAsset song = test::picture(QStringLiteral("song.mp3"), {}, std::nullopt, MediaKind::audio);
    fill({ song });
    turn();
    EXPECT_TRUE(surface.video);
    EXPECT_TRUE(surface.audio);
    ASSERT_TRUE(surface.art);
    EXPECT_EQ(surface.art->width(), 2048 / 64) << "cover art at most 2048 pixels";
}

// A movie opens in the player with its turns and the shape its opening read; a
// song opens upright and without a shape, whatever the movie before it had.
TEST_F(Media, APlayerOpensAMovieTurnedAndShapedAndASongUpright)
{
    MediaCoordinator::Services services = world.services();
    // Gives the same answer for any path, a video track of 320 by 180 included, and calls done
    // before it returns. A song without a shape can therefore not be put down to an answer that
    // lacked one.
    services.openVideo = [](const QString& path, QObject*, std::function<void(VideoOpen::LoadedAsset)> done) {
        VideoOpen::LoadedAsset loaded;
        loaded.asset.path = path;
        MovieInfo info;
        info.duration = 2;
        MovieInfo::Video video;
        video.width = 320;
        video.height = 180;
        info.video = video;
        loaded.info = info;
        done(loaded);
    };
    media = std::make_unique<MediaCoordinator>(library, services);
    const ImageAsset clip(QUuid::createUuid(), QStringLiteral("/photos/clip.mp4"), QStringLiteral("mp4"),
        std::nullopt, std::nullopt, MediaKind::video);
    const ImageAsset song = test::picture(QStringLiteral("song.mp3"), {}, std::nullopt, MediaKind::audio);
    library.editedOrientations.set({ { clip.id(), 6 } }); // a quarter on, clockwise
    fill({ clip, song });
    struct Step {
        const char* name;
        int item;
        bool audio;
        int turns;
        bool shaped;
    };
    // The song stands between two showings of the movie, so turns or a shape left over from the
    // item before would show up in either direction.
    for (const Step step : { Step { "movie", 0, false, 1, true }, Step { "song after it", 1, true, 0, false },
             Step { "movie again", 0, false, 1, true } }) {
        landOn(step.item);
        EXPECT_TRUE(surface.video) << step.name;
        EXPECT_EQ(surface.audio, step.audio) << step.name;
        EXPECT_EQ(surface.source, items.at(step.item).path()) << step.name;
        EXPECT_EQ(surface.sourceTurns, step.turns) << step.name;
        EXPECT_EQ(surface.layout.has_value(), step.shaped) << step.name;
        EXPECT_EQ(surface.duration, std::optional<double>(2)) << step.name;
    }
}

TEST_F(Media, ASlideshowStopsTheVideoAndAfterItTheVideoIsShownPaused)
{
    ImageAsset clip(QUuid::createUuid(), QStringLiteral("/photos/clip.mp4"), QStringLiteral("mp4"),
        std::nullopt, std::nullopt, MediaKind::video);
    fill({ clip });
    turn();
    ASSERT_TRUE(surface.video);
    // With a slideshow running, the player is taken down and the item no longer counts as
    // displayed, so it has to be loaded again afterwards.
    media->update(true);
    EXPECT_FALSE(surface.video);
    EXPECT_EQ(media->displayedID(), std::nullopt);
    media->update(false);
    world.runJobs();
    EXPECT_TRUE(surface.video);
    // The first showing of a video starts it playing; this later one must not.
    EXPECT_FALSE(surface.playing);
}

TEST_F(Media, ADriveThatStopsAnsweringTakesDownOnlyItsOwnPlayer)
{
    ImageAsset clip(QUuid::createUuid(), QStringLiteral("/media/me/Photos 2/clip.mp4"), QStringLiteral("mp4"),
        std::nullopt, std::nullopt, MediaKind::video);
    fill({ clip });
    turn();
    ASSERT_TRUE(surface.video);
    // "/media/me/Photos" is also how the clip's path begins, so a plain comparison of beginnings
    // would take this player down. The root has to match whole folder names.
    NotificationCenter::shared().post(QString::fromLatin1(ImageLibrary::driveStoppedAnswering),
        { { QStringLiteral("root"), QStringLiteral("/media/me/Photos") } }, &library);
    EXPECT_TRUE(surface.video) << "another drive whose name begins alike";
    NotificationCenter::shared().post(QString::fromLatin1(ImageLibrary::driveStoppedAnswering),
        { { QStringLiteral("root"), QStringLiteral("/media/me/Photos 2") } }, &library);
    EXPECT_FALSE(surface.video);
    // Once its player is gone, the video falls back on the catalog's picture, asked for at 1024.
    // Nothing is run or settled after the post, so this must happen while the notification is
    // delivered.
    EXPECT_EQ(world.thumbnailsAsked, QList<int> { 1024 });
}

// --- Orientation edits

TEST_F(Media, TurningTheShownPictureTurnsItAtOnceThenDecodesItAgain)
{
    fill(mediatest::photos(3));
    landOn(1);
    world.advance(0);
    world.runJobs();
    ASSERT_FALSE(media->prefetched().isEmpty());
    const int decodes = world.fullDecodes.size();
    library.editedOrientations.set({ { id(1), 6 } });
    media->update(false);
    // No job has run yet, so it is the picture already on screen that is turned by a quarter. The
    // decode that follows replaces it.
    EXPECT_EQ(surface.turned, 1);
    // The whole cache goes, although it held the neighbours 0 and 2 and the edit was to item 1.
    EXPECT_TRUE(media->prefetched().isEmpty()) << "decoded turned the old way";
    world.runJobs();
    EXPECT_EQ(world.fullDecodes.size(), decodes + 1);
}

TEST_F(Media, TurningAPictureThatIsNotShownOnlyEmptiesTheCache)
{
    fill(mediatest::photos(3));
    landOn(1);
    world.advance(0);
    world.runJobs();
    const int decodes = world.fullDecodes.size();
    // Item 0 is a neighbour that was decoded ahead, so its cached picture is out of date, while
    // the picture on screen is still right and needs neither a turn nor a decode.
    library.editedOrientations.set({ { id(0), 6 } });
    media->update(false);
    world.runJobs();
    EXPECT_EQ(surface.turned, 0);
    EXPECT_TRUE(media->prefetched().isEmpty());
    EXPECT_EQ(world.fullDecodes.size(), decodes);
}

TEST_F(Media, TurningTheShownVideoRetunesItsPlayer)
{
    ImageAsset clip(QUuid::createUuid(), QStringLiteral("/photos/clip.mp4"), QStringLiteral("mp4"),
        std::nullopt, std::nullopt, MediaKind::video);
    fill({ clip });
    turn();
    library.editedOrientations.set({ { clip.id(), 6 } });
    media->update(false);
    // No job runs after the edit, so the turn reaches the player that is already showing the clip.
    EXPECT_EQ(surface.sourceTurns, 1);
}

// What the opening of a real clip read reaches the view with the file: the
// picture's shape, turned as the file and the catalog say, and the length, so
// the view has them before its player tells anything. A turn in the catalog
// while the video is shown takes its shape from the same opening.
TEST_F(Media, TheOpeningGivesTheViewTheVideosShapeAndLengthAndATurnReshapesItWithoutOpeningAgain)
{
    test::TempFolder folder;
    const QString path = test::QuarterClip::make(folder, 90);
    ASSERT_FALSE(path.isEmpty());
    // The clip's own turns are measured with FFmpeg rather than taken from the code under test, so
    // the shapes expected below rest on a separate source.
    const std::optional<int> own = test::QuarterClip::turnsShownByFFmpeg(folder, path);
    ASSERT_TRUE(own);
    MediaCoordinator::Services services = world.services();
    int opens = 0;
    // Passes each call on to the real opening and counts it. The count at the end shows whether a
    // turn opened the file again.
    services.openVideo
        = [&opens](const QString& file, QObject* context, std::function<void(VideoOpen::LoadedAsset)> done) {
              ++opens;
              VideoOpen::asset(file, context, std::move(done));
          };
    media = std::make_unique<MediaCoordinator>(library, services);
    const ImageAsset clip(
        QUuid::createUuid(), path, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    library.editedOrientations.set({ { clip.id(), 6 } }); // a quarter on, clockwise
    fill({ clip });
    turn();
    // The real opening is not one of the fake world's jobs, so turn() cannot bring its result; it
    // arrives in its own time.
    ASSERT_TRUE(test::waitUntil([&] { return surface.source.has_value(); }));
    EXPECT_EQ(surface.source, path);
    ASSERT_TRUE(surface.duration);
    EXPECT_NEAR(*surface.duration, test::QuarterClip::seconds, 0.1);

    struct Step {
        int orientation;
        int turns; // beyond the file's own
    };
    // Orientations 6, 1, 3 and 8 stand for 1, 0, 2 and 3 quarters clockwise. The first was set
    // before the clip was shown, so its step checks the opening itself and makes no edit.
    for (const Step step : { Step { 6, 1 }, Step { 1, 0 }, Step { 3, 2 }, Step { 8, 3 } }) {
        if (step.orientation != 6) {
            library.editedOrientations.set({ { clip.id(), step.orientation } });
            media->update(false);
        }
        EXPECT_EQ(surface.sourceTurns, step.turns);
        ASSERT_TRUE(surface.layout) << step.orientation;
        // Adds the file's own turns and the catalog's and keeps the sum within 0 to 3. With 3 of
        // its own and 2 from the catalog, 5 becomes 1, and an odd number swaps width and height.
        const int shown = (*own + step.turns) & 3;
        EXPECT_EQ(surface.layout->shown,
            shown & 1 ? test::QuarterClip::stored.transposed() : test::QuarterClip::stored)
            << step.orientation;
        // The size alone cannot tell 1 quarter from 3, or 0 from 2. Which quarter of the picture
        // lands at the top left can.
        EXPECT_EQ(test::QuarterClip::quarterAtTopLeft(surface.layout->transform, surface.layout->shown),
            test::QuarterClip::quarterShownAt(test::QuarterClip::topLeft, shown))
            << step.orientation;
    }
    EXPECT_EQ(opens, 1);
}

} // namespace
} // namespace vt
