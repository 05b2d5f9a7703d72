#include "media/ui/FocusedImageView.h"
#include "../../support/TestSupport.h"
#include "content/ui/ContentToolbar.h"
#include "library/ImageLibrary.h"
#include "media/MediaWords.h"
#include "media/PictureGeometry.h"
#include "media/VideoOpen.h"
#include "media/ui/AudioControlBar.h"
#include "media/ui/AudioPlateView.h"
#include "media/ui/MediaPlayerHost.h"
#include "media/ui/MediaView.h"
#include "media/ui/VideoSpinner.h"
#include "platform/DisplayOpenGL.h"
#include "platform/ui/CommandRouter.h"
#include "support/ChildRun.h"
#include "support/QuarterClip.h"
#include "support/VirtualDisplay.h"

#include <QAudioOutput>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QPaintEngine>
#include <QPainterPath>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>

namespace vt {
namespace {

using std::chrono::milliseconds;

// Waits handed to a player or a spinner, run when the test moves the clock to
// their time.
struct FakeTimers {
    milliseconds now { 0 };
    std::multimap<milliseconds, std::function<void()>> waits;

    std::function<void(milliseconds, std::function<void()>)> after()
    {
        return [this](milliseconds delay, std::function<void()> work) {
            waits.emplace(now + delay, std::move(work));
        };
    }
    void advanceTo(milliseconds time)
    {
        now = time;
        while (!waits.empty() && waits.begin()->first <= now) {
            std::function<void()> work = std::move(waits.begin()->second);
            waits.erase(waits.begin());
            work();
        }
    }
};

MediaPicture picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return MediaPicture::ofOwnSize(image);
}

// A short movie with sound, made with the packaged encoder.
QString movie(const test::TempFolder& folder, double seconds)
{
    const QString path = folder.file(QStringLiteral("clip.mp4"));
    const QString ffmpeg = test::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    QProcess process;
    process.start(ffmpeg,
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=size=320x180:rate=25:duration=%1").arg(seconds),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=330:duration=%1").arg(seconds), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return path;
}

constexpr const char* kDisplayChild = "VT_TEST_VIDEO_DISPLAY";

// Runs the running test again in a child process on the display, with the GL
// integration named (none: the display's own). True when it ran there and passed.
::testing::AssertionResult passesOnDisplay(const QString& display, const QString& glIntegration)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    if (!glIntegration.isEmpty())
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), glIntegration);
    env.insert(QString::fromLatin1(kDisplayChild), QStringLiteral("1"));
    // The display's GL driver is unloaded before a leak check at exit, so what
    // it keeps has no frames to tell it from ours: the child skips that check,
    // which the same code meets in this suite's other tests.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
            env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    return test::runCurrentTestIn(env, "on " + display.toStdString());
}

// What Qt's converter says when it makes a frame's picture without GL.
QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

struct View : ::testing::Test {
    FocusedImageView view;
    QList<QString> calls;

    void SetUp() override
    {
        view.resize(400, 400);
        view.onPrev = [this](bool repeat) { calls << (repeat ? "prev repeat" : "prev"); };
        view.onNext = [this](bool repeat) { calls << (repeat ? "next repeat" : "next"); };
        view.onDigit = [this](int d) { calls << QStringLiteral("label %1").arg(d); };
        view.onRating = [this](int d) { calls << QStringLiteral("rate %1").arg(d); };
        view.onRenameKey = [this] { calls << "rename"; };
    }
};

TEST_F(View, NothingShownSaysNoSelectionAndZoomDoesNothing)
{
    view.setHasSubject(false);
    const QImage drawn = view.grab().toImage();
    EXPECT_FALSE(view.hasPicture());
    view.zoomBy(2);
    EXPECT_EQ(view.manualScale(), std::nullopt);
    EXPECT_FALSE(drawn.isNull());
}

TEST_F(View, KeysZoomFitAndToggleActualSize)
{
    view.setFullImage(picture(1600, 800));
    EXPECT_EQ(view.imageRect(), QRectF(0, 100, 400, 200));
    QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_TRUE(view.manualScale());
    EXPECT_DOUBLE_EQ(*view.manualScale(), 0.25 * 1.25);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(*view.manualScale(), 0.25 * 1.25 * 0.8);
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view.manualScale(), std::nullopt);
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.manualScale(), 1.0) << "one picture pixel per pixel";
    EXPECT_TRUE(view.pannable());
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.manualScale(), std::nullopt);
    EXPECT_EQ(view.panOffset(), QPointF());
}

TEST_F(View, DraggingPansAZoomedPictureWithinItsEdges)
{
    view.setFullImage(picture(800, 400));
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(view.pannable());
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 200));
    QMouseEvent move(
        QEvent::MouseMove, QPointF(-200, 200), QPointF(-200, 200), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &move);
    QMouseEvent back(
        QEvent::MouseMove, QPointF(-100, 200), QPointF(-100, 200), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &back);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(-100, 200));
    EXPECT_EQ(view.panOffset(), QPointF(-400, 0)) << "the stored offset keeps what was dragged";
    EXPECT_DOUBLE_EQ(view.imageRect().x(), -400) << "drawn at the edge";

    // The next item's first picture arrives centred; the zoom stays.
    view.setResetPanOnArrival(true);
    view.setFullImage(picture(800, 400));
    EXPECT_EQ(view.panOffset(), QPointF());
    EXPECT_EQ(view.manualScale(), 1.0);
}

TEST_F(View, TheKeysReachTheCallbacks)
{
    view.setFullImage(picture(100, 100));
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_4);
    QTest::keyClick(&view, Qt::Key_5, Qt::AltModifier);
    QTest::keyClick(&view, Qt::Key_6, Qt::AltModifier);
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(calls, (QList<QString> { "next", "prev", "label 4", "rate 5", "rename" }));
}

TEST_F(View, ANoticeShowsUntilThePictureArrives)
{
    view.setNotice(MediaWords::audioCannotPlay());
    EXPECT_FALSE(view.noticeLabel()->isHidden());
    view.setFullImage(picture(10, 10));
    EXPECT_TRUE(view.noticeLabel()->isHidden());
}

TEST_F(View, AnAudioFileShowsThePlateAndAVideoTheFloatingBar)
{
    view.showPlayer(true, false);
    ASSERT_TRUE(view.audioPlate());
    EXPECT_FALSE(view.audioPlate()->showsArtwork());
    QImage art(300, 300, QImage::Format_RGB32);
    art.fill(Qt::yellow);
    view.setAudioArt(art);
    EXPECT_TRUE(view.audioPlate()->showsArtwork());
    EXPECT_TRUE(view.videoBar()->isHidden());
    view.showPlayer(false, false);
    EXPECT_FALSE(view.audioPlate()) << "a video after an audio file removes the plate";
    EXPECT_FALSE(view.videoBar()->isHidden());
    view.hideVideo();
    EXPECT_FALSE(view.showingVideo());
    EXPECT_TRUE(view.videoBar()->isHidden());
}

// A paint device that keeps the pictures drawn on it, each with the painter's
// transform from the picture's own pixels to the device.
class DrawnPictures : public QPaintDevice {
public:
    struct Drawn {
        qint64 cacheKey;
        QSize size;
        QTransform toDevice;
    };
    explicit DrawnPictures(QSize size)
        : m_size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<Drawn>& drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // Says it can do all, so the painter hands pictures over as they are.
    struct Engine : QPaintEngine {
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        QList<Drawn> drawn;
        QTransform transform;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(
            const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
        {
            const QTransform source = QTransform::fromScale(r.width() / sr.width(), r.height() / sr.height())
                * QTransform::fromTranslate(
                    r.x() - sr.x() * r.width() / sr.width(), r.y() - sr.y() * r.height() / sr.height());
            drawn.append({ image.cacheKey(), image.size(), source * transform });
        }
        void drawRects(const QRectF*, int) override { }
        void drawRects(const QRect*, int) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF&, const QTextItem&) override { }
        Type type() const override { return QPaintEngine::User; }
    };
    QSize m_size;
    mutable Engine m_engine;
};

// A video is drawn from its frames as the file stores them, turned by the
// painter as its layout says: the file's own turn, then the catalog's. With
// what the opening read, the view has the picture's place and the length
// before the player has told either; without it, the frames' shape as the
// player turns them decides once they come.
TEST(VideoInTheView, FramesAreDrawnTurnedByThePainterInThePlaceTheOpeningGave)
{
    using test::QuarterClip;
    test::TempFolder folder;
    struct Case {
        int rotate; // the display rotation stored in the file
        int turns; // the catalog's, beyond the file's own
        bool opened; // with what the opening read
    };
    const Case cases[] = {
        { 0, 1, true },
        { 90, 0, true },
        { 90, 1, true },
        { 180, 3, true },
        { 270, 2, true },
        { 90, 0, false },
        { 270, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "rotate " << c.rotate << " turns " << c.turns << " opened " << c.opened);
        const QString clip = QuarterClip::make(folder, c.rotate);
        ASSERT_FALSE(clip.isEmpty());
        const std::optional<int> own = QuarterClip::turnsShownByFFmpeg(folder, clip);
        ASSERT_TRUE(own);
        const int shownTurns = (*own + c.turns) & 3;
        const QSize shown = shownTurns & 1 ? QuarterClip::stored.transposed() : QuarterClip::stored;
        const QRectF place = PictureGeometry::imageRect(QSizeF(shown), QSizeF(400, 400), std::nullopt, {});

        FocusedImageView view;
        view.resize(400, 400);
        view.showPlayer(false, false);
        PlayerSource source { clip, c.turns, std::nullopt, std::nullopt };
        if (c.opened) {
            const VideoOpen::LoadedAsset loaded = VideoOpen::load(clip);
            ASSERT_TRUE(loaded.info);
            source.layout = VideoLayout::ofMovie(*loaded.info, c.turns);
            source.duration = loaded.info->duration;
        }
        view.setPlayerSource(source);
        if (c.opened) {
            EXPECT_EQ(view.player()->player()->duration(), 0) << "the player knows nothing yet";
            EXPECT_EQ(view.videoRect(), place);
            EXPECT_EQ(view.videoBar()->timeLabel()->text(), QStringLiteral("0:00 / 0:02"));
        } else {
            EXPECT_TRUE(view.videoRect().isEmpty());
        }

        ASSERT_TRUE(test::waitUntil([&] { return !view.player()->frame().isNull(); }));
        EXPECT_EQ(view.player()->frame().size(), QuarterClip::stored) << "no frame is turned as a picture";
        const QPointF centres[4] = { { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.75, 0.75 }, { 0.25, 0.75 } };
        auto expectDrawn = [&](int turned, const char* when) {
            const QSize size = turned & 1 ? QuarterClip::stored.transposed() : QuarterClip::stored;
            const QRectF rect = PictureGeometry::imageRect(QSizeF(size), QSizeF(400, 400), std::nullopt, {});
            EXPECT_EQ(view.videoRect(), rect) << when;
            const QImage drawn = view.grab().toImage();
            for (int at = 0; at < 4; ++at) {
                const QPoint pixel(int(rect.x() + centres[at].x() * rect.width()),
                    int(rect.y() + centres[at].y() * rect.height()));
                EXPECT_EQ(
                    QuarterClip::quarterOf(drawn.pixelColor(pixel)), QuarterClip::quarterShownAt(at, turned))
                    << when << ", at " << at;
            }
            // The painter is handed the player's own frame, as stored, and the
            // turn: each stored quarter lands where it shows.
            DrawnPictures device(view.size());
            view.render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground); // no child
            ASSERT_EQ(device.drawn().size(), 1) << when;
            const DrawnPictures::Drawn& frame = device.drawn().first();
            EXPECT_EQ(frame.cacheKey, view.player()->frame().cacheKey()) << when;
            EXPECT_EQ(frame.size, QuarterClip::stored) << when;
            for (int at = 0; at < 4; ++at) {
                const int quarter = QuarterClip::quarterShownAt(at, turned);
                const QPointF stored(centres[quarter].x() * QuarterClip::stored.width(),
                    centres[quarter].y() * QuarterClip::stored.height());
                const QPointF there = frame.toDevice.map(stored);
                const QPointF expected(
                    rect.x() + centres[at].x() * rect.width(), rect.y() + centres[at].y() * rect.height());
                EXPECT_NEAR(there.x(), expected.x(), 1) << when << ", quarter " << quarter;
                EXPECT_NEAR(there.y(), expected.y(), 1) << when << ", quarter " << quarter;
            }
        };
        expectDrawn(shownTurns, "first frame");

        // Turned a quarter on in the catalog: the paused frame is drawn anew.
        std::optional<VideoLayout> next;
        if (source.layout)
            next = VideoLayout::ofMovie(*VideoOpen::load(clip).info, c.turns + 1);
        view.setVideoTurns(c.turns + 1, next);
        expectDrawn((shownTurns + 1) & 3, "turned on");
    }
}

// A clip larger than the view, played where the media view opens it: each
// frame drawn was made a picture once, at the size it is drawn, never at the
// clip's, and never on the window thread.
TEST(VideoInTheView, EachFrameShownIsMadeOnceAtTheDrawnSizeOffTheWindowThread)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("large.mp4"));
    const QString ffmpeg = test::findTool(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty());
    QProcess make;
    make.start(ffmpeg,
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc2=size=1280x720:rate=25:duration=2"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=330:duration=2"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path });
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0);

    ImageLibrary library;
    const ImageAsset clip(
        QUuid::createUuid(), path, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    library.assets.set({ clip });
    library.selectSingle(clip.id());
    library.viewMode.set(ViewMode::media);
    MediaView media(library, MediaCoordinator::Services::standard());
    media.resize(480, 360);
    media.show();
    FocusedImageView* view = media.focusedView();
    MediaPlayerHost* host = view->player();
    ASSERT_TRUE(test::waitUntil([&] { return host->player()->mediaStatus() == QMediaPlayer::EndOfMedia; }))
        << "stuck at " << host->position() << " s";
    const QRectF drawn = view->videoRect();
    const double pixels = view->devicePixelRatioF();
    const QSize drawnSize = (drawn.size() * pixels).toSize();
    ASSERT_FALSE(drawnSize.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return host->frame().size() == drawnSize; }))
        << host->frame().width() << " x " << host->frame().height();

    const VideoFramePictures::Counts counts = host->pictureCounts();
    EXPECT_GE(counts.shown, 10);
    EXPECT_LE(counts.converted, counts.shown + 1) << "frames made that were never shown";
    EXPECT_LE(counts.converted, counts.framesIn);
    EXPECT_EQ(counts.convertedOnMainThread, 0);
    EXPECT_LE(counts.pixelsConverted, qint64(counts.converted) * drawnSize.width() * drawnSize.height())
        << "frames made larger than they are drawn: "
        << counts.pixelsConverted / std::max(1, counts.converted) << " pixels each";
}

TEST(VideoSpinnerTest, NoPlayerNoWatchAndAStopEndsIt)
{
    QWidget host;
    VideoSpinner spinner;
    spinner.watch(&host, nullptr);
    EXPECT_FALSE(spinner.isPending());
    EXPECT_FALSE(spinner.isShowing());
    QMediaPlayer player;
    spinner.watch(&host, &player);
    EXPECT_TRUE(spinner.isPending());
    ASSERT_TRUE(test::waitUntil([&] { return spinner.isShowing(); })) << "an empty player is not ready";
    host.resize(300, 200);
    spinner.watch(&host, &player);
    EXPECT_FALSE(spinner.isShowing()) << "two watches leave at most one indicator";
    spinner.stop();
    EXPECT_FALSE(spinner.isPending());
}

TEST(VideoSpinnerTest, TheIndicatorShowsHalfASecondAfterTheLatestWatchNotBefore)
{
    QWidget host;
    QMediaPlayer player; // no file: never ready
    FakeTimers timers;
    VideoSpinner spinner(nullptr, timers.after());
    spinner.watch(&host, &player);
    timers.advanceTo(milliseconds(499));
    EXPECT_FALSE(spinner.isShowing());
    EXPECT_TRUE(spinner.isPending());
    timers.advanceTo(milliseconds(500));
    EXPECT_TRUE(spinner.isShowing());
    EXPECT_FALSE(spinner.isPending());

    // A new watch waits its own half second; the earlier one's wait is called off.
    timers.advanceTo(milliseconds(1000));
    spinner.watch(&host, &player);
    EXPECT_FALSE(spinner.isShowing());
    timers.advanceTo(milliseconds(1200));
    spinner.watch(&host, &player);
    timers.advanceTo(milliseconds(1699));
    EXPECT_FALSE(spinner.isShowing()) << "the first of the two watches is half a second old";
    timers.advanceTo(milliseconds(1700));
    EXPECT_TRUE(spinner.isShowing());

    // A stopped watch never shows it.
    spinner.watch(&host, &player);
    spinner.stop();
    timers.advanceTo(milliseconds(5000));
    EXPECT_FALSE(spinner.isShowing());
}

TEST(MediaPlayerHostTest, ATwoSecondMovieLoadsAndPlaysToItsEnd)
{
    test::TempFolder folder;
    const QString path = movie(folder, 2);
    ASSERT_FALSE(path.isEmpty());
    MediaPlayerHost host;
    host.begin(false, true);
    host.setSource(path);
    ASSERT_TRUE(test::waitUntil([&] { return !host.frame().isNull(); }));
    ASSERT_TRUE(test::waitUntil([&] { return host.player()->mediaStatus() == QMediaPlayer::EndOfMedia; }));
    EXPECT_NEAR(host.duration(), 2, 0.2);
    EXPECT_EQ(host.frame().size(), QSize(320, 180));
}

// The player's renderer waits 300 ms at most for the view to take a frame. The
// first picture of a process may take longer to make (its converter is set up
// then, on some displays a GL context): the video still plays. Run alone (as
// CTest does), its player is the process's first.
TEST(MediaPlayerHostTest, AVideoPlaysWhenItsFirstPictureTakesLongerThanThePlayerWaits)
{
    test::TempFolder folder;
    const QString path = movie(folder, 3);
    ASSERT_FALSE(path.isEmpty());
    std::atomic<int> pictures { 0 }; // made on the pictures' worker
    MediaPlayerHost host(nullptr, {}, [&pictures](const QVideoFrame& frame, const QSize&) {
        if (pictures++ == 0)
            QThread::msleep(1000); // slow work, as long as three of the renderer's waits
        return frame.toImage();
    });
    host.begin(false, true);
    host.setSource(path);
    ASSERT_TRUE(test::waitUntil([&] { return host.position() > 1; }))
        << "stuck at " << host.position() << " s, status " << int(host.player()->mediaStatus());
    EXPECT_TRUE(host.isPlaying());
    EXPECT_TRUE(test::waitUntil([&] { return !host.frame().isNull() && pictures >= 2; }))
        << "later frames are not shown: " << pictures << " made";
}

// A display without hardware OpenGL: Xvfb's own (a software rasterizer), and
// one with the GL integration turned off. The application's look at the display
// decides against GL there, video pictures are made on the processor (by the
// pictures' own worker, not by Qt's converter), and a clip with sound plays to
// its end.
TEST(MediaPlayerHostTest, OnADisplayWithoutHardwareOpenGLPicturesAreMadeOnTheProcessorAndAClipPlaysToItsEnd)
{
    if (qEnvironmentVariableIsSet(kDisplayChild)) {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const DisplayOpenGL::Probe probe = DisplayOpenGL::probe();
        std::printf("context %d, renderer \"%s\"\n", probe.contextMade, qPrintable(probe.renderer));
        EXPECT_FALSE(DisplayOpenGL::usable(probe));
        EXPECT_FALSE(DisplayOpenGL::settle());
        test::TempFolder folder;
        const QString path = movie(folder, 2);
        ASSERT_FALSE(path.isEmpty());
        g_messages.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepMessage);
        MediaPlayerHost host;
        host.begin(false, true);
        host.setSource(path);
        const bool ended
            = test::waitUntil([&] { return host.player()->mediaStatus() == QMediaPlayer::EndOfMedia; });
        qInstallMessageHandler(before);
        ASSERT_TRUE(ended) << "stuck at " << host.position() << " s";
        EXPECT_NEAR(host.position(), 2, 0.3);
        EXPECT_FALSE(host.frame().isNull());
        // Made by libswscale on the pictures' worker, never by Qt's converter.
        EXPECT_GT(host.pictureCounts().converted, 0);
        EXPECT_EQ(host.pictureCounts().convertedOnMainThread, 0);
        EXPECT_TRUE(g_messages.filter(QStringLiteral("Using CPU conversion")).isEmpty())
            << g_messages.join(QLatin1Char('\n')).toStdString();
        return;
    }
    test::VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    EXPECT_TRUE(passesOnDisplay(display.name(), QString()));
    EXPECT_TRUE(passesOnDisplay(display.name(), QStringLiteral("none")));
}

TEST(MediaPlayerHostTest, APausedVideoIsReleasedAndComesBackAtItsMoment)
{
    test::TempFolder folder;
    const QString path = movie(folder, 4);
    ASSERT_FALSE(path.isEmpty());
    FakeTimers timers;
    MediaPlayerHost host(nullptr, timers.after());
    host.begin(false, false);
    host.setSource(path);
    ASSERT_TRUE(test::waitUntil([&] { return !host.frame().isNull() && host.duration() > 0; }));
    host.seek(1.5);
    ASSERT_TRUE(test::waitUntil([&] { return std::abs(host.position() - 1.5) < 0.1; }));
    timers.advanceTo(milliseconds(MediaPlayerHost::kReleaseMilliseconds));
    ASSERT_TRUE(host.isReleased());
    EXPECT_TRUE(host.player()->source().isEmpty()) << "the file is let go";
    EXPECT_FALSE(host.frame().isNull()) << "the paused frame stays";
    EXPECT_NEAR(host.position(), 1.5, 0.1);
    EXPECT_NEAR(host.duration(), 4, 0.2) << "the controls keep the length";
    host.play();
    EXPECT_TRUE(host.isReopening());
    host.play(); // a second request while opening is dropped
    ASSERT_TRUE(test::waitUntil([&] { return host.isPlaying(); }));
    EXPECT_FALSE(host.isReleased());
    EXPECT_GE(host.position(), 1.4);
}

TEST(MediaPlayerHostTest, AVideoIsReleasedThirtySecondsAfterItsLatestPauseNotBefore)
{
    test::TempFolder folder;
    const QString path = movie(folder, 10);
    ASSERT_FALSE(path.isEmpty());
    FakeTimers timers;
    MediaPlayerHost host(nullptr, timers.after());
    host.begin(false, false);
    host.setSource(path);
    ASSERT_TRUE(test::waitUntil([&] { return !host.frame().isNull() && host.duration() > 0; }));
    timers.advanceTo(milliseconds(29'999));
    EXPECT_FALSE(host.isReleased());
    EXPECT_TRUE(host.isReleaseWaiting());
    timers.advanceTo(milliseconds(30'000));
    ASSERT_TRUE(host.isReleased());

    // Played, paused, played and paused again: the wait counts from the latest
    // pause, and the one of the pause before is gone. A file opened again may
    // tell its length only later, and a wait without it starts over.
    auto playUntilPlaying = [&] {
        host.play();
        return test::waitUntil([&] { return host.isPlaying() && host.duration() > 0; });
    };
    auto pauseUntilWaiting = [&] {
        host.pause();
        return test::waitUntil([&] { return host.isReleaseWaiting(); });
    };
    ASSERT_TRUE(playUntilPlaying());
    EXPECT_FALSE(host.isReleaseWaiting());
    timers.advanceTo(milliseconds(100'000));
    ASSERT_TRUE(pauseUntilWaiting());
    timers.advanceTo(milliseconds(110'000));
    ASSERT_TRUE(playUntilPlaying());
    EXPECT_FALSE(host.isReleaseWaiting()) << "playing calls the wait off";
    timers.advanceTo(milliseconds(120'000));
    ASSERT_TRUE(pauseUntilWaiting());
    timers.advanceTo(milliseconds(149'999));
    EXPECT_FALSE(host.isReleased());
    timers.advanceTo(milliseconds(150'000));
    EXPECT_TRUE(host.isReleased());
}

TEST(MediaPlayerHostTest, AVideoStillLoadingWhenItsWaitEndsIsReleasedOnceItHasLoaded)
{
    test::TempFolder folder;
    const QString path = movie(folder, 2);
    ASSERT_FALSE(path.isEmpty());
    FakeTimers timers;
    MediaPlayerHost host(nullptr, timers.after());
    host.begin(false, false);
    host.setSource(path);
    // The wait ends before any frame or length can have arrived: it starts again.
    timers.advanceTo(milliseconds(MediaPlayerHost::kReleaseMilliseconds));
    EXPECT_FALSE(host.isReleased());
    EXPECT_TRUE(host.isReleaseWaiting());
    ASSERT_TRUE(test::waitUntil([&] { return !host.frame().isNull() && host.duration() > 0; }));
    timers.advanceTo(milliseconds(2 * MediaPlayerHost::kReleaseMilliseconds));
    ASSERT_TRUE(host.isReleased());
    EXPECT_FALSE(host.frame().isNull());
    EXPECT_NEAR(host.duration(), 2, 0.2);
}

TEST(MediaPlayerHostTest, APausedAudioFileIsNeverReleasedButAPausedVideoWaits)
{
    test::TempFolder folder;
    const QString song = folder.file(QStringLiteral("tone.wav"));
    QProcess ffmpeg;
    ffmpeg.start(test::findTool(QStringLiteral("ffmpeg")),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"), song });
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    MediaPlayerHost audio;
    audio.begin(true, false);
    audio.setSource(song);
    ASSERT_TRUE(test::waitUntil([&] { return audio.player()->mediaStatus() == QMediaPlayer::LoadedMedia; }));
    EXPECT_EQ(audio.player()->playbackState(), QMediaPlayer::PausedState);
    EXPECT_FALSE(audio.isReleaseWaiting());

    MediaPlayerHost video;
    video.begin(false, false);
    video.setSource(movie(folder, 1));
    ASSERT_TRUE(test::waitUntil([&] { return video.isReleaseWaiting(); }));
    video.play();
    EXPECT_TRUE(test::waitUntil([&] { return !video.isReleaseWaiting(); })) << "playing calls it off";
}

// The media view's floating controls carry its videos' own sound: heard at
// first, kept from one video to the next, and apart from the grid's in-tile
// playback, which starts muted. An audio file keeps its plate's own bar.
TEST(MediaViewSoundTest, TheFloatingControlsChangeTheViewsOwnSound)
{
    ImageLibrary library;
    library.gridMuted.set(true);
    library.gridVolume.set(0.5f);
    CommandRouter router;
    for (int stage = 0; stage < CommandRouter::stageCount; ++stage)
        router.setProvider(CommandRouter::Stage(stage), {});
    ContentToolbar toolbar(library, router);
    MediaView media(library, {});
    media.resize(800, 600);
    FocusedImageView* view = media.focusedView();
    view->showPlayer(false, false);
    AudioControlBar* bar = view->videoBar();
    ASSERT_FALSE(bar->muteButton()->isHidden());
    ASSERT_FALSE(bar->volumeSlider()->isHidden());
    QAudioOutput* sound = view->player()->audioOutput();
    EXPECT_EQ(bar->muteButton()->toolTip(), MediaWords::mute());
    EXPECT_FALSE(sound->isMuted());
    EXPECT_EQ(bar->volumeSlider()->value(), 1000);
    EXPECT_NEAR(sound->volume(), 1.0, 0.001);

    bar->muteButton()->click();
    EXPECT_EQ(bar->muteButton()->toolTip(), MediaWords::unmute());
    EXPECT_TRUE(sound->isMuted());
    bar->volumeSlider()->setValue(250);
    EXPECT_NEAR(sound->volume(), 0.25, 0.001);
    // The grid's sound is not this view's.
    EXPECT_TRUE(library.gridMuted.get());
    EXPECT_FLOAT_EQ(library.gridVolume.get(), 0.5f);
    toolbar.volumeSlider()->setValue(600);
    EXPECT_EQ(bar->volumeSlider()->value(), 250);
    EXPECT_NEAR(sound->volume(), 0.25, 0.001);

    // The next video keeps the sound.
    view->hideVideo();
    view->showPlayer(false, true);
    EXPECT_TRUE(sound->isMuted());
    EXPECT_NEAR(sound->volume(), 0.25, 0.001);

    // An audio file: the plate's bar has no sound controls, and muting videos
    // does not silence it.
    view->showPlayer(true, false);
    ASSERT_TRUE(view->audioPlate());
    EXPECT_TRUE(view->audioPlate()->bar()->muteButton()->isHidden());
    EXPECT_TRUE(view->audioPlate()->bar()->volumeSlider()->isHidden());
    EXPECT_FALSE(sound->isMuted());
    EXPECT_NEAR(sound->volume(), 1.0, 0.001);
}

TEST(AudioControlBarTest, TheBarFollowsThePlayer)
{
    AudioControlBar bar;
    bar.resize(560, 36);
    bar.show();
    EXPECT_EQ(bar.timeLabel()->geometry().x(), 454);
    EXPECT_EQ(bar.slider()->geometry().width(), 402);
    EXPECT_EQ(bar.timeLabel()->text(), QStringLiteral("0:00 / 0:00"));
    MediaPlayerHost host;
    host.begin(true, false);
    bar.attach(&host);
    EXPECT_EQ(bar.timeLabel()->text(), QStringLiteral("0:00 / \u2013:\u2013\u2013")) << "no length yet";
}

} // namespace
} // namespace vt
