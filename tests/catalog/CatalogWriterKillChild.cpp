// The child of the kill test: saves the catalog in the package again and again
// through the writer's replaceable calls, and stops dead before one of them,
// chosen from the seed, so that the parent kills it there. The same seed stops
// it before the same call.
//
// Usage: catalog_kill_child <package> <seed>

#include "catalog/CatalogWriteFiles.h"
#include "catalog/CatalogWriter.h"

#include "KillFixtures.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <unistd.h>

using namespace vt;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString package = QString::fromLocal8Bit(argv[1]);
    bool ok = false;
    const quint32 seed = QByteArray(argv[2]).toUInt(&ok);
    if (!ok)
        return 2;

    qint64 calls = 0;
    qint64 stopAt = -1;
    const auto before = [&] {
        if (++calls != stopAt)
            return;
        QFile stopped(package + QStringLiteral("/../") + QLatin1String(test::kill::kStoppedFile));
        if (stopped.open(QIODevice::WriteOnly))
            stopped.write(QByteArray::number(calls));
        stopped.close();
        for (;;)
            ::pause();
    };
    const CatalogWriter::Calls real = CatalogWriter::Calls::system();
    CatalogWriter::Calls counted;
    counted.open = [&](int folder, const char* name, int flags, mode_t mode) {
        before();
        return real.open(folder, name, flags, mode);
    };
    counted.write = [&](int fd, const void* data, size_t size, off_t at) {
        before();
        return real.write(fd, data, size, at);
    };
    counted.fsync = [&](int fd) {
        before();
        return real.fsync(fd);
    };
    counted.close = [&](int fd) {
        before();
        return real.close(fd);
    };
    counted.rename = [&](int folder, const char* from, const char* to) {
        before();
        return real.rename(folder, from, to);
    };
    counted.link = [&](int folder, const char* from, const char* to) {
        before();
        return real.link(folder, from, to);
    };

    const QList<QByteArray> rounds { test::kill::encoded(1), test::kill::encoded(2) };
    const auto save = [&](int round) {
        CatalogWriteFiles files;
        files.catalogID = QStringLiteral("KILL");
        files.catalogName = QStringLiteral("Kill");
        files.thumbWrites.insert(QStringLiteral("T%1.jpg").arg(round % 50), QByteArray(2000, 't'));
        CatalogWriter::writeInPlace(
            files, package, [&] { return rounds[round % 2]; }, counted);
    };
    // The first save counts the calls of one save; the stop falls within the next two.
    save(0);
    const qint64 perSave = calls;
    if (perSave <= 0)
        return 3;
    stopAt = calls + 1 + qint64(QRandomGenerator(seed).bounded(quint32(2 * perSave)));
    for (int round = 1;; ++round)
        save(round);
}
