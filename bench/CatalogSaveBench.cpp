// Opening and saving a generated catalog of 100,000 items, in milliseconds and bytes.

#include "catalog/CatalogData.h"
#include "catalog/CatalogSaveModel.h"
#include "catalog/CatalogStamp.h"
#include "catalog/CatalogWriter.h"
#include "library/ExtendedMetadata.h"
#include "platform/BinaryPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

using namespace vt;

namespace {

CatalogData generate(int count)
{
    CatalogData data;
    data.tiles = QList<CatalogTile>();
    data.tiles->reserve(count);
    for (int i = 0; i < count; ++i) {
        CatalogTile tile;
        tile.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        tile.path = QStringLiteral("/home/user/Pictures/%1/IMG_%2.JPG")
                        .arg(i / 500)
                        .arg(i, 6, 10, QLatin1Char('0'));
        ExtendedMetadata ext;
        ext.setMake(QStringLiteral("Camera Maker"));
        ext.setModel(QStringLiteral("Model %1").arg(i % 7));
        ext.setIso(100 * (i % 16 + 1));
        ext.setRating(i % 6);
        ext.setKeywords({ QStringLiteral("holiday"), QStringLiteral("beach") });
        AssetMetadata meta;
        meta.extendedMetadata = ext;
        tile.metadata = meta;
        tile.fileStamp = FileStamp { 1700000000.123456 + i, 3000000 + i };
        if (i % 10 == 0) {
            tile.label = i % 9 + 1;
            tile.editedRating = 4;
        }
        data.tiles->append(tile);
    }
    return data;
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    const QString package = folder.filePath(QStringLiteral("Bench.vantorelle"));
    QDir().mkpath(package);

    QElapsedTimer timer;
    timer.start();
    const CatalogData data = generate(count);
    std::printf("generate %d items: %.1f ms\n", count, ms(timer));

    timer.restart();
    const QByteArray bytes = BinaryPlist::write(data.toPlist());
    std::printf("encode: %.1f ms, %lld bytes\n", ms(timer), static_cast<long long>(bytes.size()));

    QFile first(package + QStringLiteral("/catalog.plist"));
    first.open(QIODevice::WriteOnly);
    first.write(bytes);
    first.close();

    CatalogWriteFiles files;
    files.catalogID = QStringLiteral("BENCH");
    files.catalogName = QStringLiteral("Bench");
    files.makePreviousCopy = true;
    files.expected = CatalogStamp::of(package);
    timer.restart();
    CatalogWriter::writeInPlace(files, package, [&] { return BinaryPlist::write(data.toPlist()); });
    std::printf("save in place (encode, write, flush, backup): %.1f ms\n", ms(timer));

    timer.restart();
    QFile file(package + QStringLiteral("/catalog.plist"));
    file.open(QIODevice::ReadOnly);
    const QByteArray read = file.readAll();
    const double readMs = ms(timer);
    timer.restart();
    const PlistValue root = BinaryPlist::read(read);
    const double parseMs = ms(timer);
    timer.restart();
    const Decoded<CatalogData> decoded = CatalogData::fromPlist(root);
    const double decodeMs = ms(timer);
    timer.restart();
    const CatalogSaveModel::Baseline baseline = CatalogSaveModel::baseline(*decoded);
    const double baselineMs = ms(timer);
    std::printf(
        "open: read %.1f ms, parse %.1f ms, decode %.1f ms, baseline %.1f ms (%lld bytes, %lld items)\n",
        readMs, parseMs, decodeMs, baselineMs, static_cast<long long>(read.size()),
        static_cast<long long>(baseline.order.size()));
    return decoded ? 0 : 1;
}
