// Opening and saving a large catalog.plist written by Python's plistlib, beside
// plistlib's own load and dump of the same file in the same run.
//
// bench_large_catalog [FILE] [--items N] [--runs R]
// Without FILE, one is written by scripts/make-large-catalog.py (N items,
// 100,000 by default). Each figure is the best of R runs (3 by default).

#include "catalog/CatalogData.h"
#include "catalog/CatalogFormat.h"
#include "platform/BinaryPlist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

using namespace vt;

namespace {

const char* kPlistlib = R"PY(
import plistlib, sys, time
data = open(sys.argv[1], 'rb').read()
runs = int(sys.argv[2])
load = dump = float('inf')
for _ in range(runs):
    t = time.perf_counter()
    root = plistlib.loads(data)
    load = min(load, time.perf_counter() - t)
    t = time.perf_counter()
    plistlib.dumps(root, fmt=plistlib.FMT_BINARY)
    dump = min(dump, time.perf_counter() - t)
print(load, dump, len(root.get('tiles', [])))
)PY";

// A field of /proc/self/status in kilobytes.
std::optional<qint64> statusKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return std::nullopt;
}

// Resets the peak resident size to the current one.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString file;
    int items = 100000;
    int runs = 3;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--items") && i + 1 < arguments.size())
            items = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = std::max(1, arguments[++i].toInt());
        else
            file = arguments[i];
    }

    QTemporaryDir folder;
    if (file.isEmpty()) {
        file = folder.filePath(QStringLiteral("catalog.plist"));
        std::printf("writing %d items with plistlib...\n", items);
        std::fflush(stdout);
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(VT_SOURCE_DIR "/scripts/make-large-catalog.py"), file, QString::number(items) });
        if (!script.waitForFinished(-1) || script.exitCode() != 0) {
            std::fprintf(stderr, "make-large-catalog.py failed\n");
            return 1;
        }
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 1;
    }
    const QByteArray bytes = input.readAll();

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromUtf8(kPlistlib), file, QString::number(runs) });
    python.waitForFinished(-1);
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    if (python.exitCode() != 0 || figures.size() != 3) {
        std::fprintf(stderr, "plistlib timing failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const double plistlibLoad = figures[0].toDouble();
    const double plistlibDump = figures[1].toDouble();
    const qint64 count = figures[2].toLongLong();

    // Opening: bytes to record, as a catalog opens (file check, decoding, kept fields).
    double open = std::numeric_limits<double>::infinity();
    std::optional<CatalogData> data;
    qint64 residentPerItem = -1;
    for (int run = 0; run < runs; ++run) {
        data.reset();
        malloc_trim(0);
        const std::optional<qint64> before = statusKB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        CatalogFormat::Loaded loaded = CatalogFormat::load(bytes);
        open = std::min(open, seconds(timer));
        data = std::move(loaded.data);
        const std::optional<qint64> after = statusKB("VmRSS");
        // Later runs reuse memory the earlier ones freed.
        if (run == 0 && before && after && count > 0)
            residentPerItem = (*after - *before) * 1024 / count;
    }
    // The share of opening spent checking the file's structure.
    double check = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        BinaryPlist::View view;
        view.open(bytes);
        check = std::min(check, seconds(timer));
    }

    // Saving: record to bytes.
    double save = std::numeric_limits<double>::infinity();
    qint64 savedSize = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray saved = CatalogFormat::encode(*data);
        save = std::min(save, seconds(timer));
        savedSize = saved.size();
    }
    // Memory freed by the runs above goes back to the system first, so that the
    // peak counts what one save takes.
    malloc_trim(0);
    const bool peakReset = resetPeak();
    const std::optional<qint64> beforeSave = statusKB("VmRSS");
    {
        const QByteArray saved = CatalogFormat::encode(*data);
        Q_UNUSED(saved);
    }
    const std::optional<qint64> peak = statusKB("VmHWM");

    std::printf("file: %s, %lld bytes, %lld items; %d threads; best of %d runs\n", qPrintable(file),
        static_cast<long long>(bytes.size()), static_cast<long long>(count), QThread::idealThreadCount(),
        runs);
    std::printf(
        "open: %8.3f s   plistlib load: %8.3f s   %6.1fx faster\n", open, plistlibLoad, plistlibLoad / open);
    std::printf("      of which checking the file's structure: %.3f s\n", check);
    std::printf("save: %8.3f s   plistlib dump: %8.3f s   %6.1fx faster   (%lld bytes)\n", save, plistlibDump,
        plistlibDump / save, static_cast<long long>(savedSize));
    std::printf("resident after opening: %lld bytes per item (the decoded record alone)\n",
        static_cast<long long>(residentPerItem));
    if (peakReset && beforeSave && peak)
        std::printf("peak while saving: %.1f MB above the %.1f MB resident before (peak %.1f MB)\n",
            double(*peak - *beforeSave) / 1024, double(*beforeSave) / 1024, double(*peak) / 1024);
    else if (peak)
        std::printf(
            "peak while saving: the peak could not be reset; process peak %.1f MB\n", double(*peak) / 1024);
    return 0;
}
