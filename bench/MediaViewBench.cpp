// Times an arrow key in the media view to the next 24-megapixel JPEG on
// screen, with its neighbour decoded ahead and without (the machine marked
// hot, so nothing is decoded ahead), beside a plain libjpeg-turbo decode of
// the same file in the same run. Offscreen.
//
//   bench_media_view [steps=6]
#include "StepTimes.h"
#include "library/ImageLibrary.h"
#include "media/ui/FocusedImageView.h"
#include "media/ui/MediaView.h"
#include "support/PrivateHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using vt::bench::median;
using vt::bench::waitFor;

// Milliseconds of one whole decode by libjpeg-turbo.
double plainDecode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    QElapsedTimer clock;
    clock.start();
    tjhandle handle = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()), &w, &h, &sub, &space);
    std::vector<unsigned char> pixels(std::size_t(w) * h * 4);
    tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()), pixels.data(), w, 0, h, TJPF_RGBX, 0);
    tjDestroy(handle);
    return vt::bench::millisecondsOf(clock);
}

// Milliseconds from the arrow key to the next item's first picture, for each step.
std::vector<double> walk(const QList<vt::ImageAsset>& items, bool ahead, int steps)
{
    vt::ImageLibrary library;
    library.assets.set(items);
    library.selectSingle(items.first().id());
    library.viewMode.set(vt::ViewMode::media);
    vt::MediaCoordinator::Services services = vt::MediaCoordinator::Services::standard();
    if (!ahead)
        services.throttled = [] { return true; };
    vt::MediaView view(library, services);
    view.resize(1600, 1000);
    view.show();
    vt::FocusedImageView* shown = view.focusedView();
    std::vector<double> times;
    for (int step = 0; step < steps && step + 1 < items.size(); ++step) {
        const QUuid from = items.at(step).id();
        const QUuid to = items.at(step + 1).id();
        if (!waitFor([&] { return view.coordinator().displayedID() == from && shown->hasPicture(); }))
            return {};
        if (ahead && !waitFor([&] { return view.coordinator().prefetched().contains(to); }))
            return {};
        const QImage before = shown->picture()->image;
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(shown, &press);
        if (!waitFor([&] {
                return view.coordinator().displayedID() == to && shown->picture()
                    && shown->picture()->image.cacheKey() != before.cacheKey();
            }))
            return {};
        shown->repaint();
        times.push_back(vt::bench::millisecondsOf(clock));
        // The full picture that follows a prefetched one lands before the next step.
        waitFor([&] { return shown->picture()->image.width() == 6000; }, 20000);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::fprintf(stderr, "needs convert (scripts/install-deps.sh)\n");
        return 1;
    }
    QTemporaryDir folder;
    QList<vt::ImageAsset> items;
    for (int i = 0; i <= steps; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i));
        QProcess process;
        process.start(convert,
            { QStringLiteral("-size"), QStringLiteral("6000x4000"),
                QStringLiteral("gradient:hsb(%1,80%,90%)-hsb(%2,60%,30%)").arg(i * 40).arg(i * 40 + 120),
                QStringLiteral("-quality"), QStringLiteral("90"), path });
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "convert failed\n");
            return 1;
        }
        items << vt::ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg"));
    }
    const std::vector<double> plain
        = vt::bench::timesOfEach(items, [](const vt::ImageAsset& item) { return plainDecode(item.path()); });
    const std::vector<double> ahead = walk(items, true, steps);
    const std::vector<double> cold = walk(items, false, steps);
    if (ahead.empty() || cold.empty()) {
        std::fprintf(stderr, "a step did not finish\n");
        return 1;
    }
    std::printf("24-megapixel JPEGs, %d steps, a 1600 x 1000 view\n", steps);
    std::printf("  libjpeg-turbo whole decode:        %8.1f ms (median)\n", median(plain));
    std::printf("  arrow key to picture, decoded ahead: %6.1f ms (median)\n", median(ahead));
    std::printf("  arrow key to picture, not ahead:     %6.1f ms (median)\n", median(cold));
    return 0;
}
