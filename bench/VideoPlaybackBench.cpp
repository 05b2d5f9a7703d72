// Plays a 4K clip (3840 × 2160, 25 frames a second, 10 s, H.264) in the media
// view to its end and measures what the window's thread spends on it and the
// frames that never reached the screen; the same clip stored turned (its
// display rotation 90) and the plain clip turned a quarter in the catalog.
// Beside each, in the same run, `ffplay -autoexit` of the same file in a window
// of the same size: the CPU of its main thread, which draws, and its own count
// of dropped frames. Offscreen unless QT_QPA_PLATFORM says otherwise (ffplay
// then draws on the same display).
//
//   bench_video_playback [seconds=10]
#include "StepTimes.h"
#include "library/ImageLibrary.h"
#include "media/ui/FocusedImageView.h"
#include "media/ui/MediaPlayerHost.h"
#include "media/ui/MediaView.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoSink>

#include <atomic>
#include <cstdio>
#include <ctime>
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

// Counts the distinct frames the focused view draws.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(vt::FocusedImageView* view)
        : m_view(view)
    {
        view->installEventFilter(this);
    }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::Paint) {
            const QImage& frame = m_view->player()->frame();
            if (!frame.isNull() && frame.cacheKey() != m_last) {
                m_last = frame.cacheKey();
                ++shown;
            }
        }
        return false;
    }

private:
    vt::FocusedImageView* m_view;
    qint64 m_last = 0;
};

std::optional<Figures> playInView(const QString& path, int orientation, int frames)
{
    vt::ImageLibrary library;
    vt::ImageAsset clip(
        QUuid::createUuid(), path, QStringLiteral("mp4"), std::nullopt, std::nullopt, vt::MediaKind::video);
    library.assets.set({ clip });
    if (orientation != 1)
        library.editedOrientations.set({ { clip.id(), orientation } });
    library.selectSingle(clip.id());
    library.viewMode.set(vt::ViewMode::media);
    vt::MediaView view(library, vt::MediaCoordinator::Services::standard());
    view.resize(kWindow);
    view.show();
    vt::FocusedImageView* shown = view.focusedView();
    PaintCounter counter(shown);
    std::atomic<int> delivered { 0 };
    QMediaPlayer* player = shown->player()->player();
    QObject::connect(
        player->videoSink(), &QVideoSink::videoFrameChanged, player->videoSink(),
        [&delivered](const QVideoFrame&) { ++delivered; }, Qt::DirectConnection);
    if (!vt::bench::waitFor([&] { return player->playbackState() == QMediaPlayer::PlayingState; }))
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    const double thread0 = threadSeconds();
    const double process0 = processSeconds();
    if (!vt::bench::waitFor([&] { return player->mediaStatus() == QMediaPlayer::EndOfMedia; }, 120000))
        return std::nullopt;
    Figures f;
    f.wall = clock.nsecsElapsed() / 1e9;
    f.windowThread = threadSeconds() - thread0;
    f.process = processSeconds() - process0;
    f.shown = counter.shown;
    f.dropped = std::max(0, frames - counter.shown);
    std::printf("    (frames handed to the view: %d)\n", delivered.load());
    return f;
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
    struct Case {
        const char* name;
        const char* reference;
        QString path;
        int orientation;
    };
    const Case cases[] = {
        { "media view, plain", "ffplay, plain", plain, 1 },
        { "media view, stored turned", "ffplay, stored turned", turned, 1 },
        { "media view, turned in the catalog", nullptr, plain, 6 },
    };
    std::printf("4K H.264, %d frames, a %d x %d window, platform %s, %d processors\n", frames,
        kWindow.width(), kWindow.height(), qPrintable(QGuiApplication::platformName()),
        QThread::idealThreadCount());
    for (const Case& c : cases) {
        const std::optional<Figures> ours = playInView(c.path, c.orientation, frames);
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
