#pragma once

// What the large-catalog benchmarks share: catalog files written by Python's
// plistlib (scripts/make-large-catalog.py), plistlib's own load and dump of the
// same file to print beside each figure, memory figures of this process, and
// the table of figures at each size with their growth from the first size to
// the second.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <optional>

namespace vt::bench {

// Writes `items` camera photos into `file`; with `unknown`, keys a later version
// would write as well.
inline bool writeCatalogFile(const QString& file, qint64 items, bool unknown)
{
    QStringList arguments { QStringLiteral(VT_SOURCE_DIR "/scripts/make-large-catalog.py"), file,
        QString::number(items) };
    if (unknown)
        arguments << QStringLiteral("--unknown");
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("/usr/bin/python3"), arguments);
    return script.waitForFinished(-1) && script.exitStatus() == QProcess::NormalExit
        && script.exitCode() == 0;
}

struct Plistlib {
    double load = 0; // seconds, best of the runs
    double dump = 0;
    qint64 items = 0;
    // The peak resident size of its load, less the interpreter's, per item (bytes).
    double loadBytesPerItem = 0;
};

inline std::optional<Plistlib> plistlibTimes(const QString& file, int runs)
{
    static const char* script = R"PY(
import plistlib, resource, sys, time
interpreter = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
data = open(sys.argv[1], 'rb').read()
runs = int(sys.argv[2])
load = dump = float('inf')
for _ in range(runs):
    t = time.perf_counter()
    root = plistlib.loads(data)
    load = min(load, time.perf_counter() - t)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    t = time.perf_counter()
    plistlib.dumps(root, fmt=plistlib.FMT_BINARY)
    dump = min(dump, time.perf_counter() - t)
items = len(root.get('tiles', []))
print(load, dump, items, (peak - interpreter) * 1024 / max(1, items))
)PY";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QString::fromUtf8(script), file, QString::number(runs) });
    python.waitForFinished(-1);
    const QList<QByteArray> figures = python.readAllStandardOutput().trimmed().split(' ');
    if (python.exitCode() != 0 || figures.size() != 4) {
        std::fprintf(stderr, "plistlib timing failed: %s\n", python.readAllStandardError().constData());
        return std::nullopt;
    }
    return Plistlib { figures[0].toDouble(), figures[1].toDouble(), figures[2].toLongLong(),
        figures[3].toDouble() };
}

// Lets the temporary folder go although the catalog left read-only files in it
// (its backups).
inline void makeRemovable(const QString& folder)
{
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile::setPermissions(path,
            QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner
                | QFileDevice::ExeOwner);
    }
}

// A field of /proc/self/status in kilobytes.
inline std::optional<qint64> statusKB(const char* field)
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
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// One figure of a measuring child: "figure NAME VALUE" on a line of its own.
inline void report(const char* name, double value)
{
    std::printf("figure %s %.6f\n", name, value);
    std::fflush(stdout);
}

// The figures a child reported, by name.
using Figures = QMap<QString, double>;

inline Figures parseFigures(const QByteArray& output)
{
    Figures figures;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 3 && parts[0] == "figure")
            figures.insert(QString::fromLatin1(parts[1]), parts[2].toDouble());
        else if (!line.trimmed().isEmpty())
            std::printf("  %s\n", line.constData());
    }
    return figures;
}

// One row of the closing table: a figure at each size, what plistlib took for
// the same file beside it, and the growth from the first size to the second.
struct Row {
    QString label;
    QString unit; // "s", "ms" or "MB"
    QList<std::optional<double>> values;
    QList<std::optional<double>> beside; // plistlib seconds, same file and run
    QString besideName; // "load" or "dump"
    QString besideUnit = QStringLiteral("s");
};

inline void printTable(const QList<qint64>& sizes, const QList<Row>& rows)
{
    std::printf("\n%-44s", "items");
    for (qint64 size : sizes)
        std::printf(" %24lld", static_cast<long long>(size));
    if (sizes.size() > 1)
        std::printf("  growth %lld→%lld", static_cast<long long>(sizes[0]), static_cast<long long>(sizes[1]));
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("%-44s", qPrintable(row.label + QStringLiteral(" (") + row.unit + QStringLiteral(")")));
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const std::optional<double> value = i < row.values.size() ? row.values[i] : std::nullopt;
            const std::optional<double> plist = i < row.beside.size() ? row.beside[i] : std::nullopt;
            char cell[64] = "-";
            if (value && plist && !row.besideName.isEmpty())
                std::snprintf(cell, sizeof cell, "%.3f [%s %.3f %s]", *value, qPrintable(row.besideName),
                    *plist, qPrintable(row.besideUnit));
            else if (value)
                std::snprintf(cell, sizeof cell, "%.3f", *value);
            std::printf(" %24s", cell);
        }
        if (row.values.size() > 1 && row.values[0] && row.values[1] && *row.values[0] > 0)
            std::printf("  %.1fx", *row.values[1] / *row.values[0]);
        std::printf("\n");
    }
    std::printf("[plistlib load/dump of the same file in the same run beside each figure]\n");
}

} // namespace vt::bench
