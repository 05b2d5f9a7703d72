#include "FakeSlideshowClock.h"
#include "library/LibraryFixtures.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowContentPrefs.h"
#include "slideshow/SlideshowDecodes.h"
#include "slideshow/SlideshowOverlayField.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/ui/SlideshowMusicPlayer.h"
#include "slideshow/ui/SlideshowOverlay.h"
#include "slideshow/ui/SlideshowPhotoView.h"
#include "slideshow/ui/SlideshowQtPlayer.h"
#include "slideshow/ui/SlideshowTileCell.h"
#include "slideshow/ui/SlideshowVideoPlayers.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QProcess>
#include <QThread>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <atomic>

namespace vt {
namespace {

using State = SlideshowTileSlot::VideoState;

QString k(const char* key)
{
    return QString::fromLatin1(key);
}

bool ffmpeg(const QStringList& arguments)
{
    const QString program = test::findTool(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return false;
    QProcess process;
    process.start(program,
        QStringList { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y") }
            + arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

struct Tiles : ::testing::Test {
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("settings.json")) };
    std::shared_ptr<test::FakeSlideshowClock> clock = std::make_shared<test::FakeSlideshowClock>();
    ImageLibrary library;
    WorkTier tier;
    std::unique_ptr<SlideshowController> show;

    void SetUp() override
    {
        defaults.registerDefaults(SlideshowPrefs::registrationDefaults());
        show = std::make_unique<SlideshowController>(defaults, clock);
        show->library = &library;
    }
    // Decodes a test started end before the process's own objects go.
    void TearDown() override
    {
        SlideshowDecodes::waitForDone();
        QCoreApplication::processEvents();
    }
    void grid(int rows, int cols)
    {
        defaults.set(k(SlideshowPrefs::rowsKey), PlistValue(qint64(rows)));
        defaults.set(k(SlideshowPrefs::colsKey), PlistValue(qint64(cols)));
        show = std::make_unique<SlideshowController>(defaults, clock);
        show->library = &library;
    }
    QString photo(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.file(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    ImageAsset item(
        const QString& path, MediaKind kind, const std::function<void(ExtendedMetadata&)>& fill = {})
    {
        ImageAsset asset(
            QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
        AssetMetadata record;
        ExtendedMetadata ext;
        if (fill)
            fill(ext);
        record.extendedMetadata = ext;
        asset.setMetadata(record);
        return asset;
    }
    // A rows × cols grid of six-second videos, at most two playing, six
    // seconds in; on the fixture's own work tier. Null when ffmpeg fails.
    std::shared_ptr<SlideshowVideoPlayers> playVideoGrid(int rows, int cols)
    {
        grid(rows, cols);
        defaults.set(k(SlideshowPrefs::maxVideosKey), PlistValue(qint64(2)));
        show = std::make_unique<SlideshowController>(defaults, clock);
        show->library = &library;
        const QList<ImageAsset> clips = sixSecondClips(rows * cols);
        if (clips.size() != rows * cols)
            return nullptr;
        library.assets.set(clips);
        show->workTier = &tier;
        auto videos = std::make_shared<SlideshowVideoPlayers>();
        show->videos = videos;
        show->start();
        clock->advance(6000);
        return videos;
    }
    // A clip of the given length, with a tone when `sound`; empty when ffmpeg fails.
    QString clip(const QString& name, int seconds, bool sound)
    {
        const QString path = folder.file(name);
        QStringList arguments { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=duration=%1:size=160x90:rate=25").arg(seconds) };
        if (sound)
            arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                      << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)
                      << QStringLiteral("-shortest");
        arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << path;
        return ffmpeg(arguments) ? path : QString();
    }
    // 4 KB of random bytes under a video's name: no player can play it.
    ImageAsset brokenVideo()
    {
        // An MP4 file type box and a media box without the movie box: every reader takes it
        // for MP4 and refuses it. Random bytes were sometimes read as a raw stream and played.
        QByteArray bytes;
        const auto box = [&bytes](quint32 size, const char* type) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.append(char((size >> shift) & 0xff));
            bytes.append(type, 4);
        };
        box(24, "ftyp");
        bytes.append("isom", 4);
        bytes.append("\0\0\2\0isommp41", 12);
        box(4072, "mdat");
        for (int i = 0; bytes.size() < 4096; ++i)
            bytes.append(char((i * 37) & 0xff));
        EXPECT_TRUE(folder.write(QStringLiteral("bad.mp4"), bytes));
        return item(folder.file(QStringLiteral("bad.mp4")), MediaKind::video,
            [](ExtendedMetadata& e) { e.setDuration(3.0); });
    }
    // Video items of six seconds each; fewer when ffmpeg fails.
    QList<ImageAsset> sixSecondClips(int count)
    {
        QList<ImageAsset> clips;
        for (int i = 0; i < count; ++i) {
            const QString clip = folder.file(QStringLiteral("clip%1.mp4").arg(i));
            if (!ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc=duration=6:size=160x90:rate=25"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p"), clip }))
                break;
            clips << item(clip, MediaKind::video, [](ExtendedMetadata& e) { e.setDuration(6.0); });
        }
        return clips;
    }
};

TEST_F(Tiles, AGridMarksItsActiveTileAndBoundsItsDecodes)
{
    grid(1, 2);
    defaults.set(k(SlideshowPrefs::overlayShowKey), PlistValue(true));
    defaults.set(k(SlideshowPrefs::overlayFieldsKey),
        PlistValue(qint64(SlideshowOverlayField::filename | SlideshowOverlayField::rating)));
    show = std::make_unique<SlideshowController>(defaults, clock);
    show->library = &library;
    ImageAsset rejected = item(photo(QStringLiteral("a.jpg"), { 600, 400 }), MediaKind::image,
        [](ExtendedMetadata& e) { e.setRating(-1); });
    ImageAsset rated = item(photo(QStringLiteral("b.jpg"), { 600, 400 }), MediaKind::image,
        [](ExtendedMetadata& e) { e.setRating(3); });
    library.assets.set({ rejected, rated });
    SlideshowOverlay overlay(*show);
    overlay.resize(808, 300);
    show->start();
    clock->advance(5000);
    overlay.refresh();
    ASSERT_EQ(overlay.cells().size(), 2);
    const int active = show->activeTileIndex->first();
    for (int i = 0; i < 2; ++i) {
        SlideshowTileCell* cell = overlay.cells().at(i);
        EXPECT_EQ(cell->width(), 402); // (808 - 4) / 2
        EXPECT_EQ(cell->photoView()->path(), show->tiles->at(i).photoURL);
        const QStringList lines = cell->metadataLines();
        ASSERT_EQ(lines.size(), 2);
        const bool isRated = lines.first() == QStringLiteral("b.jpg");
        EXPECT_EQ(lines.at(1),
            isRated ? QStringLiteral("\u2605\u2605\u2605\u2606\u2606")
                    : QStringLiteral("\u2606\u2606\u2606\u2606\u2606"));
        EXPECT_EQ(cell->isActive(), i == active);
    }
    // Twice the larger tile side bounds a grid tile's first decode.
    ASSERT_TRUE(test::waitUntil([&] { return overlay.cells().at(0)->photoView()->decodedPixel() > 0; }));
    EXPECT_GE(overlay.cells().at(0)->photoView()->decodedPixel(), 2 * 402.0);
}

TEST_F(Tiles, CellsPastTheTilesShowOnlyTheBackground)
{
    grid(2, 2);
    SlideshowOverlay overlay(*show, { 2, 2, 2, 0 });
    overlay.resize(400, 400);
    library.assets.set({ item(photo(QStringLiteral("a.jpg"), { 60, 40 }), MediaKind::image) });
    show->start();
    clock->advance(6000);
    overlay.refresh();
    ASSERT_EQ(overlay.cells().size(), 4);
    ASSERT_EQ(show->tiles->size(), 4);
    // Tiles 2 and 3 of the show, then two cells past its four tiles.
    EXPECT_FALSE(overlay.cells().at(2)->photoView()->path());
    EXPECT_FALSE(overlay.cells().at(3)->photoView()->path());
}

TEST_F(Tiles, APhotoViewShowsOnlyItsLatestFile)
{
    SlideshowPhotoView view;
    view.resize(300, 200);
    view.setMaxPixel(600);
    const QString first = photo(QStringLiteral("first.jpg"), { 900, 600 });
    const QString second = photo(QStringLiteral("second.jpg"), { 400, 800 });
    view.setPath(first);
    view.setPath(second);
    ASSERT_TRUE(test::waitUntil([&] { return !view.image().isNull(); }));
    SlideshowDecodes::waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.image().size(), QSize(300, 600));
    EXPECT_EQ(view.naturalSize(), QSizeF(400, 800));
    // A held frame replaces the picture and stops the decodes still under way.
    QImage still(10, 20, QImage::Format_RGB32);
    view.setPath(first);
    view.setDirectImage(still);
    SlideshowDecodes::waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.image().size(), QSize(10, 20));
    EXPECT_FALSE(view.path());
}

TEST_F(Tiles, AOneTileVideoPlaysToItsEndAndTheTileMovesOn)
{
    const QString clip = folder.file(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=duration=2:size=160x90:rate=25"), QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"), clip }));
    const ImageAsset video = item(clip, MediaKind::video, [](ExtendedMetadata& e) { e.setDuration(2.0); });
    library.assets.set({ video });
    auto videos = std::make_shared<SlideshowVideoPlayers>();
    show->videos = videos;
    show->start();
    clock->settle();
    ASSERT_TRUE(show->tiles->first().player);
    const SlideshowTilePlayer* first = show->tiles->first().player.get();
    EXPECT_EQ(show->tiles->first().videoState, State::playing);
    // The video's end shows the next item at once: a new player in the tile.
    ASSERT_TRUE(test::waitUntil([&] { return show->slotProgress->first() > 0.3; }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return show->tiles->first().player && show->tiles->first().player.get() != first; }));
    show->stop(QStringLiteral("test"));
}

TEST_F(Tiles, APlayerStartsItsVideoOnlyOnceTheFileIsLoaded)
{
    const QString path = clip(QStringLiteral("clip.mp4"), 2, true);
    ASSERT_FALSE(path.isEmpty());
    // Told to play before the file opens, and as it opens (as a show's tile is).
    for (const bool early : { true, false }) {
        SCOPED_TRACE(early ? "play before the file opens" : "play as it opens");
        SlideshowQtPlayer player(true);
        std::optional<QMediaPlayer::MediaStatus> status;
        std::optional<QMediaPlayer::PlaybackState> state;
        QObject::connect(&player, &SlideshowQtPlayer::loaded, [&] {
            if (!early)
                player.play();
            status = player.player()->mediaStatus();
            state = player.player()->playbackState();
        });
        player.load(path);
        if (early)
            player.play();
        ASSERT_TRUE(test::waitUntil([&] { return state.has_value(); }));
        // Playing a pipeline whose streams are not linked yet fails or stalls on a busy machine.
        ASSERT_EQ(*status, QMediaPlayer::LoadingMedia);
        EXPECT_NE(*state, QMediaPlayer::PlayingState);
        ASSERT_TRUE(test::waitUntil([&] { return player.position() > 0.3; }));
        EXPECT_TRUE(player.isPlaying());
    }
}

// Those who watch a player start at `loaded`: its end or refusal always comes
// after it, also when the player refused the file while it was being given it;
// and a file it neither opens nor refuses within its limit counts as refused.
TEST_F(Tiles, APlayersOutcomeComesAfterItsLoadedSignal)
{
    const QString path = clip(QStringLiteral("clip.mp4"), 2, false);
    ASSERT_FALSE(path.isEmpty());
    struct Case {
        const char* what;
        bool refusedEarly;
        std::chrono::milliseconds openLimit;
    };
    for (const Case& c : { Case { "refused before it was loaded", true, SlideshowQtPlayer::kOpenLimit },
             Case { "not opened within its limit", false, std::chrono::milliseconds(1) } }) {
        SCOPED_TRACE(c.what);
        SlideshowQtPlayer player(true, nullptr, {}, c.openLimit);
        QStringList told;
        QObject::connect(&player, &SlideshowQtPlayer::loaded, [&] { told << QStringLiteral("loaded"); });
        QObject::connect(&player, &SlideshowQtPlayer::failed, [&] { told << QStringLiteral("failed"); });
        QObject::connect(&player, &SlideshowQtPlayer::ended, [&] { told << QStringLiteral("ended"); });
        player.load(path);
        if (c.refusedEarly)
            Q_EMIT player.player()->errorOccurred(QMediaPlayer::ResourceError, QStringLiteral("refused"));
        ASSERT_TRUE(test::waitUntil([&] { return told.size() >= 2; }));
        EXPECT_EQ(told, (QStringList { QStringLiteral("loaded"), QStringLiteral("failed") }));
        EXPECT_TRUE(player.isFinished());
    }
}

// The player's renderer waits 300 ms at most for a frame to be taken. A first
// picture that takes longer to make (its converter is set up then) leaves the
// video playing all the same.
TEST_F(Tiles, AVideoPlaysWhenItsFirstPictureTakesLongerThanThePlayerWaits)
{
    const QString path = clip(QStringLiteral("slow.mp4"), 3, true);
    ASSERT_FALSE(path.isEmpty());
    std::atomic<int> pictures { 0 }; // made on the pictures' worker
    SlideshowQtPlayer player(false, nullptr, [&pictures](const QVideoFrame& frame, const QSize&) {
        if (pictures++ == 0)
            QThread::msleep(1000); // slow work, as long as three of the renderer's waits
        return frame.toImage();
    });
    player.load(path);
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return player.position() > 1; }))
        << "stuck at " << player.position() << " s, status " << int(player.player()->mediaStatus());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(test::waitUntil([&] { return !player.frame().isNull() && pictures >= 2; }))
        << "later frames are not shown: " << pictures << " made";
}

TEST_F(Tiles, AShowStartingOnAVideoWithSoundPlaysItWhileTheMusicWaitsThenMovesOn)
{
    const QString path = clip(QStringLiteral("first.mp4"), 2, true);
    ASSERT_FALSE(path.isEmpty());
    const QString track = folder.file(QStringLiteral("tune.wav"));
    ASSERT_TRUE(ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=330:duration=8"), track }));
    const ImageAsset video = item(path, MediaKind::video, [](ExtendedMetadata& e) {
        e.setDuration(2.0);
        e.setHasAudio(true);
    });
    const QString picture = photo(QStringLiteral("next.jpg"), { 60, 40 });
    library.assets.set({ video, item(picture, MediaKind::image), item(track, MediaKind::audio) });
    auto videos = std::make_shared<SlideshowVideoPlayers>();
    auto music = std::make_shared<SlideshowMusicPlayer>();
    music->videoWithSoundPlaying
        = [videos](const SlideshowController& running) { return videos->videoWithSoundPlaying(running); };
    show->videos = videos;
    show->music = music;
    show->start();
    clock->settle();
    ASSERT_TRUE(show->tiles->first().player);
    EXPECT_EQ(show->tiles->first().videoState, State::playing);
    // The video plays; the music has its track and waits.
    ASSERT_TRUE(test::waitUntil([&] { return show->slotProgress->first() > 0.3; }));
    ASSERT_TRUE(music->player());
    ASSERT_TRUE(test::waitUntil([&] { return music->player()->hasSource(); }));
    EXPECT_FALSE(music->player()->wantsToPlay());
    EXPECT_EQ(show->slideTicker().current, 1);
    // At its end the photo comes at once, without a tick of the show's clock, and the music plays.
    ASSERT_TRUE(test::waitUntil([&] { return show->tiles->first().photoURL == picture; }));
    EXPECT_FALSE(show->tiles->first().player);
    ASSERT_TRUE(test::waitUntil([&] { return music->player()->wantsToPlay(); }));
    show->stop(QStringLiteral("test"));
}

TEST_F(Tiles, AVideoThePlayerCannotPlayMovesTheShowOn)
{
    // One tile: the next item comes at once, as after a video's end.
    const ImageAsset bad = brokenVideo();
    const QString picture = photo(QStringLiteral("next.jpg"), { 60, 40 });
    library.assets.set({ bad, item(picture, MediaKind::image) });
    show->videos = std::make_shared<SlideshowVideoPlayers>();
    show->start();
    clock->settle();
    ASSERT_TRUE(show->tiles->first().player);
    ASSERT_TRUE(test::waitUntil([&] { return show->tiles->first().photoURL == picture; }));
    EXPECT_EQ(show->tiles->first().videoState, State::still);
    show->stop(QStringLiteral("test"));

    // A grid with one video place: the broken video gives its place to the one waiting.
    grid(1, 2);
    defaults.set(k(SlideshowPrefs::maxVideosKey), PlistValue(qint64(1)));
    show = std::make_unique<SlideshowController>(defaults, clock);
    show->library = &library;
    show->workTier = &tier;
    const QString good = clip(QStringLiteral("good.mp4"), 6, false);
    ASSERT_FALSE(good.isEmpty());
    library.assets.set(
        { bad, item(good, MediaKind::video, [](ExtendedMetadata& e) { e.setDuration(6.0); }) });
    auto videos = std::make_shared<SlideshowVideoPlayers>();
    show->videos = videos;
    show->start();
    clock->advance(600);
    ASSERT_EQ(show->tiles->at(0).currentID, bad.id());
    ASSERT_EQ(show->tiles->at(0).videoState, State::playing);
    ASSERT_EQ(show->tiles->at(1).videoState, State::waiting);
    ASSERT_TRUE(test::waitUntil([&] { return show->tiles->at(1).videoState == State::playing; }));
    EXPECT_EQ(show->tiles->at(0).videoState, State::finished);
    EXPECT_FALSE(show->tiles->at(0).player);
    EXPECT_EQ(videos->playingVideoCount(*show), 1);
    show->stop(QStringLiteral("test"));
}

TEST_F(Tiles, AGridPlaysAtMostTheCapAndTheRestWaitWithAStill)
{
    const auto videos = playVideoGrid(2, 2);
    ASSERT_TRUE(videos);
    int playing = 0, waiting = 0;
    for (const SlideshowTileSlot& slot : show->tiles.get()) {
        playing += slot.videoState == State::playing;
        waiting += slot.videoState == State::waiting;
    }
    EXPECT_EQ(playing, 2);
    EXPECT_EQ(waiting, 2);
    EXPECT_EQ(videos->playingVideoCount(*show), 2);
    // Every tile gets a still of its video, waiting or not.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const SlideshowTileSlot& slot : show->tiles.get())
            if (slot.stillImage.isNull())
                return false;
        return true;
    }));
    // The machine runs hot: one video goes on, the other stops and keeps its still.
    tier.publish(WorkTier::Tier::minimal, false);
    EXPECT_EQ(videos->playingVideoCount(*show), 1);
    // The players start new videos under the show's own cap.
    EXPECT_EQ(videos->effectiveMaxVideos(*show), 1);
    int finished = 0;
    for (const SlideshowTileSlot& slot : show->tiles.get())
        if (slot.videoState == State::finished) {
            ++finished;
            EXPECT_FALSE(slot.stillImage.isNull());
        }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(videos->videoWithSoundPlaying(*show));
    show->stop(QStringLiteral("test"));
}

TEST_F(Tiles, AVideoStoppedByTheCapBeforeItsStillArrivesStillGetsIt)
{
    const auto videos = playVideoGrid(1, 2);
    ASSERT_TRUE(videos);
    ASSERT_EQ(videos->playingVideoCount(*show), 2);
    // No event has run yet: both stills are still being taken.
    tier.publish(WorkTier::Tier::minimal, false);
    ASSERT_EQ(videos->playingVideoCount(*show), 1);
    int stopped = -1;
    for (int i = 0; i < show->tiles->size(); ++i)
        if (show->tiles->at(i).videoState == State::finished)
            stopped = i;
    ASSERT_GE(stopped, 0);
    EXPECT_TRUE(show->tiles->at(stopped).stillImage.isNull());
    ASSERT_TRUE(test::waitUntil([&] { return !show->tiles->at(stopped).stillImage.isNull(); }));
    show->stop(QStringLiteral("test"));
}

TEST_F(Tiles, MusicPlaysUnderAShowAndStopsWithIt)
{
    const QString track = folder.file(QStringLiteral("tune.wav"));
    ASSERT_TRUE(ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=3"), track }));
    const ImageAsset audio = item(track, MediaKind::audio);
    const ImageAsset still = item(photo(QStringLiteral("a.jpg"), { 60, 40 }), MediaKind::image);
    const ImageAsset refused = item(folder.file(QStringLiteral("missing.wav")), MediaKind::audio);
    library.assets.set({ still, audio, refused });
    library.missingIDs.set({ refused.id() });
    auto music = std::make_shared<SlideshowMusicPlayer>();
    show->music = music;
    show->start();
    clock->settle();
    EXPECT_EQ(music->musicList(), QStringList { track });
    ASSERT_TRUE(music->player());
    ASSERT_TRUE(test::waitUntil([&] { return music->player()->hasSource(); }));
    EXPECT_TRUE(music->player()->wantsToPlay());
    show->setPaused(true);
    EXPECT_FALSE(music->player()->wantsToPlay());
    show->setPaused(false);
    EXPECT_TRUE(music->player()->wantsToPlay());
    show->stop(QStringLiteral("test"));
    EXPECT_FALSE(music->player());
    EXPECT_TRUE(music->musicList().isEmpty());

    // Off in the settings: no music at all.
    SlideshowContentPrefs::setPlayAudioAsMusic(defaults, false);
    show->start();
    clock->settle();
    EXPECT_FALSE(music->player());
    show->stop(QStringLiteral("test"));
}

} // namespace
} // namespace vt
