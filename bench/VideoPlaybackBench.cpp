// Plays a 4K clip (3840 × 2160, 25 frames a second, 10 s, H.264) in the media
// view to its end and measures what the window's thread spends on it and the
// frames that never reached the screen; the same clip stored turned (its
// display rotation 90) and the plain clip turned a quarter in the catalog;
// then the plain clip in the grid's tile player and in a one-tile slideshow,
// each in a window of the same size.
// Beside each, in the same run, `ffplay -autoexit` of the same file in a window
// of the same size: the CPU of its main thread, which draws, and its own count
// of dropped frames. Offscreen unless QT_QPA_PLATFORM says otherwise (ffplay
// then draws on the same display).
//
//   bench_video_playback [seconds=10]
#include "StepTimes.h"
#include "grid/ui/CollectionGridView.h"
#include "grid/ui/GridVideoController.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "media/ui/FocusedImageView.h"
#include "media/ui/MediaPlayerHost.h"
#include "media/ui/MediaView.h"
#include "previews/CatalogPictures.h"
#include "slideshow/ui/SlideshowQtPlayer.h"
#include "slideshow/ui/SlideshowVideoView.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRate = 25;
const QSize kWindow(1600, 1000);

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double processSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

struct Figures {
    double wall = 0; // seconds from the start to the end of the clip
    double windowThread = 0; // CPU seconds of the thread that draws
    double process = 0; // CPU seconds of the whole process
    int shown = -1; // distinct frames drawn; -1 when not known
    int dropped = -1;
};

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error") }
            + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Waits on the main loop, which sleeps between looks as the application's does:
// a loop that spins would be counted as the window thread's work.
bool waitSleeping(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition() || clock.elapsed() > limitMs)
            loop.quit();
    });
    look.start();
    if (!condition())
        loop.exec();
    return condition();
}

// Counts the distinct frames a view draws: a frame is on screen once painted.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* view, std::function<const QImage&()> frame)
        : m_view(view)
        , m_frame(std::move(frame))
    {
        view->installEventFilter(this);
    }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::Paint) {
            const QImage& frame = m_frame();
            if (!frame.isNull() && frame.cacheKey() != m_last) {
                m_last = frame.cacheKey();
                ++shown;
            }
        }
        return false;
    }

private:
    QWidget* m_view;
    std::function<const QImage&()> m_frame;
    qint64 m_last = 0;
};

// One player under measure: the view it draws into, its frame, its player and
// what its pictures cost.
struct Played {
    QWidget* view = nullptr;
    std::function<const QImage&()> frame;
    QMediaPlayer* player = nullptr;
    std::function<vt::VideoFramePictures::Counts()> counts;
};

std::optional<Figures> measure(const Played& played, int frames)
{
    PaintCounter counter(played.view, played.frame);
    QMediaPlayer* player = played.player;
    if (!waitSleeping([&] { return player->playbackState() == QMediaPlayer::PlayingState; }, 60000))
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    const double thread0 = threadSeconds();
    const double process0 = processSeconds();
    if (!waitSleeping([&] { return player->mediaStatus() == QMediaPlayer::EndOfMedia; }, 120000))
        return std::nullopt;
    Figures f;
    f.wall = clock.nsecsElapsed() / 1e9;
    f.windowThread = threadSeconds() - thread0;
    f.process = processSeconds() - process0;
    f.shown = counter.shown;
    f.dropped = std::max(0, frames - counter.shown);
    const vt::VideoFramePictures::Counts counts = played.counts();
    std::printf(
        "    (frames handed to the player's pictures %d, made %d at %.2f Mpixel each, %d of them on the"
        " window thread)\n",
        counts.framesIn, counts.converted,
        counts.converted ? counts.pixelsConverted / 1e6 / counts.converted : 0.0,
        counts.convertedOnMainThread);
    return f;
}

vt::ImageAsset clipItem(const QString& path)
{
    return vt::ImageAsset(
        QUuid::createUuid(), path, QStringLiteral("mp4"), std::nullopt, std::nullopt, vt::MediaKind::video);
}

std::optional<Figures> playInView(const QString& path, int orientation, int frames)
{
    vt::ImageLibrary library;
    const vt::ImageAsset clip = clipItem(path);
    library.assets.set({ clip });
    if (orientation != 1)
        library.editedOrientations.set({ { clip.id(), orientation } });
    library.selectSingle(clip.id());
    library.viewMode.set(vt::ViewMode::media);
    vt::MediaView view(library, vt::MediaCoordinator::Services::standard());
    view.resize(kWindow);
    view.show();
    vt::FocusedImageView* shown = view.focusedView();
    vt::MediaPlayerHost* host = shown->player();
    return measure({ shown, [host]() -> const QImage& { return host->frame(); }, host->player(),
                       [host] { return host->pictureCounts(); } },
        frames);
}

// The grid's player in the first tile of a window of the same size.
std::optional<Figures> playInGrid(const QString& path, int frames)
{
    vt::ImageLibrary library;
    vt::CatalogPictures pictures(library);
    vt::LibraryViewSettings::setThumbnailSize(library, 400);
    const vt::ImageAsset clip = clipItem(path);
    library.assets.set({ clip });
    library.gridMuted.set(false);
    vt::CollectionGridView grid(library, pictures);
    grid.resize(kWindow);
    grid.show();
    QCoreApplication::processEvents();
    library.gridPlayingID.set(clip.id());
    vt::GridVideoController& video = grid.videoController();
    if (!video.player())
        return std::nullopt;
    return measure(
        { grid.viewport(), [&video]() -> const QImage& { return video.frame(); }, video.player(),
            [&video] { return video.pictureCounts().value_or(vt::VideoFramePictures::Counts {}); } },
        frames);
}

// A show of one tile: its video fills the window and is heard.
std::optional<Figures> playInSlideshow(const QString& path, int frames)
{
    vt::SlideshowVideoView view;
    view.resize(kWindow);
    view.setAttribute(Qt::WA_TranslucentBackground, false);
    vt::SlideshowQtPlayer player(false);
    view.setPlayer(&player);
    view.show();
    player.load(path);
    player.play();
    if (!waitSleeping([&] { return player.hasSource(); }, 60000))
        return std::nullopt;
    return measure({ &view, [&player]() -> const QImage& { return player.frame(); }, player.player(),
                       [&player] { return player.pictureCounts(); } },
        frames);
}

// utime + stime of a process or one of its threads, in seconds.
double procSeconds(const QString& statPath)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

std::optional<Figures> playInReference(const QString& path)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffplay"),
        { QStringLiteral("-autoexit"), QStringLiteral("-an"), QStringLiteral("-x"),
            QString::number(kWindow.width()), QStringLiteral("-y"), QString::number(kWindow.height()),
            QStringLiteral("-loglevel"), QStringLiteral("info"), path });
    if (!process.waitForStarted())
        return std::nullopt;
    const QString pid = QString::number(process.processId());
    QElapsedTimer clock;
    clock.start();
    Figures f;
    // Sampled while it runs: its /proc entry goes with it.
    while (!process.waitForFinished(20)) {
        const double thread = procSeconds(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
        const double whole = procSeconds(QStringLiteral("/proc/%1/stat").arg(pid));
        if (thread >= 0)
            f.windowThread = thread;
        if (whole >= 0)
            f.process = whole;
        if (clock.elapsed() > 120000) {
            process.kill();
            return std::nullopt;
        }
    }
    f.wall = clock.nsecsElapsed() / 1e9;
    const QString output = QString::fromUtf8(process.readAll());
    const QRegularExpression drops(QStringLiteral("fd=\\s*(\\d+)"));
    for (auto it = drops.globalMatch(output); it.hasNext();)
        f.dropped = it.next().captured(1).toInt();
    return f;
}

void print(const char* name, const Figures& f, int frames)
{
    std::printf("  %-34s %5.1f s  window thread %5.2f s CPU (%3.0f %% of a core)  process %6.2f s CPU"
                "  dropped %3d of %d\n",
        name, f.wall, f.windowThread, 100 * f.windowThread / std::max(f.wall, 0.001), f.process, f.dropped,
        frames);
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int frames = seconds * kRate;
    for (const char* tool : { "ffmpeg", "ffplay" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "needs %s (scripts/install-deps.sh)\n", tool);
            return 1;
        }
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain.mp4"));
    const QString turned = folder.filePath(QStringLiteral("turned.mp4"));
    if (!ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=3840x2160:rate=%1:duration=%2").arg(kRate).arg(seconds),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"), plain })
        // This FFmpeg (5) writes the display rotation of a stream copied with
        // the old "rotate" tag.
        || !ffmpeg({ QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
            QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"), turned })) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    enum class Where { view, grid, slideshow };
    struct Case {
        const char* name;
        const char* reference;
        QString path;
        int orientation;
        Where where;
    };
    const Case cases[] = {
        { "media view, plain", "ffplay, plain", plain, 1, Where::view },
        { "media view, stored turned", "ffplay, stored turned", turned, 1, Where::view },
        { "media view, turned in the catalog", nullptr, plain, 6, Where::view },
        { "grid tile, plain", nullptr, plain, 1, Where::grid },
        { "slideshow tile, plain", nullptr, plain, 1, Where::slideshow },
    };
    std::printf("4K H.264, %d frames, a %d x %d window, platform %s, %d processors\n", frames,
        kWindow.width(), kWindow.height(), qPrintable(QGuiApplication::platformName()),
        QThread::idealThreadCount());
    for (const Case& c : cases) {
        std::optional<Figures> ours;
        switch (c.where) {
        case Where::view:
            ours = playInView(c.path, c.orientation, frames);
            break;
        case Where::grid:
            ours = playInGrid(c.path, frames);
            break;
        case Where::slideshow:
            ours = playInSlideshow(c.path, frames);
            break;
        }
        if (!ours) {
            std::fprintf(stderr, "%s did not play to its end\n", c.name);
            return 1;
        }
        print(c.name, *ours, frames);
        if (!c.reference)
            continue;
        const std::optional<Figures> theirs = playInReference(c.path);
        if (!theirs) {
            std::fprintf(stderr, "%s did not play to its end\n", c.reference);
            return 1;
        }
        print(c.reference, *theirs, frames);
    }
    return 0;
}
