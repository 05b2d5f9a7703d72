// The work after opening a catalog whose files are not on this machine, as
// with an archive drive that is not connected: a catalog written by Python's
// plistlib is opened as the application opens it (its file check once it is
// ready, the whole-catalog picture pass), and for the seconds after it is
// ready the bench counts the CPU the process uses, the longest stall of the
// main thread (a timer asks every 20 ms) and the pictures asked of the picture
// maker. Beside it, in the same run: the same opening without the picture
// pass, and plistlib's load of the same file.
//
// bench_picture_passes [--items N,N,...] [--seconds S]     (10000,100000 and 10 s by default)
// bench_picture_passes --measure FILE --seconds S --pass yes|no
// measures one opening in this process and prints "figure NAME VALUE" lines.

#include "ui/AppWiring.h"
#include "ItemCounts.h"
#include "PicturesWithoutSweep.h"
#include "PlistlibBeside.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "filecheck/FileCheckRun.h"
#include "library/ImageLibrary.h"
#include "previews/ThumbnailService.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

using namespace vt;
using namespace vt::bench;

namespace {

constexpr int kProbeMilliseconds = 20;

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// This thread's own.
double threadCPUSeconds()
{
    timespec at {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) + double(at.tv_nsec) / 1e9;
}

std::atomic<qint64> g_asked { 0 };

int measure(const QString& file, int seconds, bool pass)
{
    QTemporaryDir folder;
    const auto removable = qScopeGuard([&] { makeRemovable(folder.path()); });
    const QString package = folder.filePath(QStringLiteral("Archive.vantorelle"));
    QDir().mkpath(package + QStringLiteral("/Thumbnails"));
    if (!QFile::copy(file, package + QStringLiteral("/catalog.plist")))
        return 1;
    AppWiring::installServices();
    // The real maker, counted.
    ThumbnailService::shared().maker = [](const ThumbnailService::Request& request, bool* failed) {
        ++g_asked;
        return ThumbnailService::make(request, failed);
    };

    auto catalog = std::make_unique<Catalog>(AppWiring::libraryServices());
    std::optional<PicturesWithoutSweep> withoutPass;
    if (!pass)
        withoutPass.emplace(catalog->library(), catalog->work().pictures());
    // As the catalog's window does: the files are checked once the opening is done.
    catalog->work().startFileChecks();
    catalog->openingFinished = [](Catalog& opened) {
        opened.library().checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    };
    catalog->open(package, QString::fromLatin1(Catalog::typeName));
    catalog->makeWindowControllers();
    QElapsedTimer wait;
    wait.start();
    while (!catalog->isReadyForEdits() && wait.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!catalog->isReadyForEdits())
        return 1;

    const double cpuAtReady = cpuSeconds();
    const double mainAtReady = threadCPUSeconds();
    const qint64 askedAtReady = g_asked.load();
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.elapsed() - kProbeMilliseconds);
        sinceTick.restart();
    });
    probe.start(kProbeMilliseconds);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();

    ImageLibrary& library = catalog->library();
    report("cpu", cpuSeconds() - cpuAtReady);
    report("main", threadCPUSeconds() - mainAtReady);
    report("stall", double(longest));
    report("asked", double(g_asked.load() - askedAtReady));
    report("done", library.thumbnailProgress->done.get());
    report("unreachable", double(library.missingIDs->size() + library.fileNotes->size()));
    // Pictures still being made are not waited for.
    library.stopPicturePasses();
    return 0;
}

std::optional<Figures> runChild(const QString& file, int seconds, bool pass)
{
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--measure"), file, QStringLiteral("--seconds"), QString::number(seconds),
            QStringLiteral("--pass"), pass ? QStringLiteral("yes") : QStringLiteral("no") });
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "measuring %s failed\n", qPrintable(file));
        return std::nullopt;
    }
    return parseFigures(child.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<qint64> sizes { 10000, 100000 };
    int seconds = 10;
    QString file;
    bool measuring = false;
    bool pass = true;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--items") && i + 1 < arguments.size()) {
            sizes = vt::bench::itemCountsFrom(arguments[++i]);
        } else if (arguments[i] == QLatin1String("--seconds") && i + 1 < arguments.size()) {
            seconds = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--measure") && i + 1 < arguments.size()) {
            measuring = true;
            file = arguments[++i];
        } else if (arguments[i] == QLatin1String("--pass") && i + 1 < arguments.size()) {
            pass = arguments[++i] == QLatin1String("yes");
        }
    }
    if (measuring)
        return measure(file, seconds, pass);

    QTemporaryDir folder;
    std::printf("%-10s %-26s %9s %9s %11s %9s %9s %14s\n", "items", "opening", "CPU (s)", "main (s)",
        "stall (ms)", "pictures", "done", "plistlib load");
    for (qint64 size : std::as_const(sizes)) {
        const QString plain = folder.filePath(QStringLiteral("catalog-%1.plist").arg(size));
        if (!writeCatalogFile(plain, size, false)) {
            std::fprintf(stderr, "make-large-catalog.py failed\n");
            return 1;
        }
        const std::optional<Plistlib> plistlib = plistlibTimes(plain, 1);
        for (const bool withPass : { true, false }) {
            const std::optional<Figures> figures = runChild(plain, seconds, withPass);
            if (!figures)
                return 1;
            std::printf("%-10lld %-26s %9.2f %9.2f %11.0f %9.0f %9.0f %14s\n", static_cast<long long>(size),
                withPass ? "with the picture pass" : "  without it (reference)", figures->value("cpu"),
                figures->value("main"), figures->value("stall"), figures->value("asked"),
                figures->value("done"),
                plistlib ? qPrintable(QStringLiteral("%1 s").arg(plistlib->load, 0, 'f', 2)) : "-");
            std::fflush(stdout);
        }
    }
    std::printf("\nCPU: the process's, in the %d s after the catalog is ready for edits, its file check "
                "and catch-up passes included; main: the main thread's share; stall: the longest lateness "
                "of a timer asking every %d ms; pictures: asked of the picture maker.\n",
        seconds, kProbeMilliseconds);
    return 0;
}
