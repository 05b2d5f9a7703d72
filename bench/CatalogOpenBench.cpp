// A large catalog in the running document: opening it into the library, the
// memory each item costs there, one annotation edit, and saving it again.
//   bench_catalog_open [items | path/to/Package.vantorelle] [pictures]     (default 100000)
// With "pictures", every item also gets a stored picture of 8 KB in the package,
// to show that opening does not read them.
#include "PicturesWithoutSweep.h"
#include "StepTimes.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWork.h"
#include "library/ImageLibrary.h"
#include "support/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

using namespace vt;

namespace {

// Everything but the random ids follows from the index, so two runs with the same count measure
// the same data. The fields repeat with different periods, so values recur across items without
// all items being alike. Item 1234 gets folder 2 (1234 / 500), file IMG_001234.JPG, the second
// make (1234 % 3 is 1), Model 2 (1234 % 7) and ISO 300 (1234 % 16 is 2).
CatalogData generate(int count)
{
    CatalogData data;
    data.catalogID = QStringLiteral("5D0C2A52-0E3B-4C69-9E43-0B7C0F6C1D7E");
    // The list is optional in CatalogData and must hold a value before the reserve and append
    // below reach through it.
    data.tiles = QList<CatalogTile>();
    data.tiles->reserve(count);
    const QString makes[]
        = { QStringLiteral("Canon"), QStringLiteral("NIKON CORPORATION"), QStringLiteral("FUJIFILM") };
    for (int i = 0; i < count; ++i) {
        CatalogTile tile;
        tile.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        tile.path = QStringLiteral("/home/user/Pictures/%1/IMG_%2.JPG")
                        .arg(i / 500)
                        .arg(i, 6, 10, QLatin1Char('0'));
        AssetMetadata meta;
        meta.sizeBytes = 3000000 + i;
        meta.created = PlistDate { 700000000.0 + i };
        meta.modified = PlistDate { 700000000.5 + i };
        meta.typeDescription = QStringLiteral("JPEG image");
        meta.pixelWidth = 6000;
        meta.pixelHeight = 4000;
        meta.contentTypeID = QStringLiteral("public.jpeg");
        ExtendedMetadata ext;
        ext.set<ExtendedField::make>(makes[i % 3]);
        ext.set<ExtendedField::model>(QStringLiteral("Model %1").arg(i % 7));
        ext.set<ExtendedField::lens>(QStringLiteral("24-70mm F2.8"));
        ext.set<ExtendedField::iso>(100 * (i % 16 + 1));
        ext.set<ExtendedField::aperture>(2.8);
        ext.set<ExtendedField::shutter>(1.0 / 250);
        ext.set<ExtendedField::focalLength>(35.0);
        ext.set<ExtendedField::focalLength35mm>(35);
        ext.set<ExtendedField::captureDate>(PlistDate { 700000000.0 + i * 37.0 });
        ext.set<ExtendedField::captureClock>(
            QStringLiteral("2023:03:%1 10:%2:00").arg(i % 28 + 1).arg(i % 60));
        ext.set<ExtendedField::captureOffset>(QStringLiteral("+01:00"));
        ext.set<ExtendedField::captureSource>(QStringLiteral("EXIF:DateTimeOriginal"));
        // Half the items have a position. The latitude repeats after 1000 items and the longitude
        // after 700, so the pairs recur much later than either value alone.
        if (i % 2 == 0) {
            ext.set<ExtendedField::latitude>(48.0 + (i % 1000) / 1000.0);
            ext.set<ExtendedField::longitude>(11.0 + (i % 700) / 1000.0);
            ext.set<ExtendedField::altitude>(520.0);
        }
        ext.set<ExtendedField::colorProfile>(QStringLiteral("sRGB IEC61966-2.1"));
        ext.set<ExtendedField::bitDepth>(8);
        ext.set<ExtendedField::dpi>(72);
        ext.set<ExtendedField::orientation>(1);
        if (i % 3 == 0)
            ext.set<ExtendedField::keywords>(
                QStringList { QStringLiteral("holiday"), QStringLiteral("beach") });
        meta.extendedMetadata = ext;
        tile.metadata = meta;
        tile.identity = FileIdentity { QStringLiteral("8a1f0c2e-volume"), quint64(1000000 + i) };
        // The size repeats meta.sizeBytes of the same item; change both together or the stamp and
        // the metadata disagree.
        tile.fileStamp = FileStamp { 1700000000.123456 + i, 3000000 + i };
        // Every tenth item carries the user's own edits. The label runs through 1 to 9: item 0
        // gets 1, item 10 gets 2, item 80 gets 9 and item 90 gets 1 again.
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

// Kilobytes of one line of /proc/self/status ("VmRSS", "VmHWM").
long statusKB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the match exact, so a longer key with the same beginning is not taken. stol
    // then skips the blanks before the number and stops at the unit after it.
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    // Reached when the file cannot be read or has no such line; callers subtract without checking
    // for -1.
    return -1;
}

long residentKB()
{
    // Hands freed heap pages back to the kernel first, so that memory released after decoding is
    // not counted as the cost of the open items.
    malloc_trim(0);
    return statusKB("VmRSS");
}

// Resets the peak so that VmHWM tells the peak of what follows.
bool resetPeak()
{
    // Writing 5 here makes the kernel set VmHWM back to the current resident size. The flush
    // forces the write out now, so that a refusal shows in the stream's state and the caller can
    // label its figure.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

} // namespace

// Opens, edits and saves one package; run in a process of its own so that
// nothing allocated before (the generated catalog) blurs the memory figures.
int measure(const QString& package)
{
    QElapsedTimer timer;
    // Taken before the Catalog exists; the growth from here to the second reading is what the open
    // document holds.
    const long before = residentKB();
    timer.restart();
    auto catalog = std::make_unique<Catalog>();
    // Opening is timed without the whole-catalog picture pass that follows it.
    PicturesWithoutSweep pictures(catalog->library(), catalog->work().pictures());
    catalog->open(package, QString::fromLatin1(Catalog::typeName));
    // The timer runs on through all three readings, so each counts from the start. Readings of
    // 300, 500 and 900 ms print as 300 to decode, 200 into the library and 900 until ready.
    const double readMs = ms(timer);
    catalog->makeWindowControllers();
    const double applyMs = ms(timer);
    if (!vt::bench::waitFor([&] { return catalog->isReadyForEdits(); }, 120000))
        return 1;
    const double readyMs = ms(timer);
    ImageLibrary& library = catalog->library();
    const qsizetype count = library.assets->size();
    const long opened = residentKB();
    std::printf(
        "open: read and decode %.0f ms, into the library %.0f ms, ready for edits %.0f ms (%lld items)\n",
        readMs, applyMs - readMs, readyMs, static_cast<long long>(count));
    // An empty catalog prints 0 instead of dividing by zero. A growth of 200000 KB over 100000
    // items gives 2048 bytes each.
    std::printf("resident memory per item: %.0f bytes (%.1f MB in all)\n",
        count ? (opened - before) * 1024.0 / double(count) : 0.0, (opened - before) / 1024.0);

    // Ratings on one item, each until the document knows whether it is edited.
    const QUuid id = library.assets->at(count / 2 + 1).id();
    const int edits = 50;
    timer.restart();
    // Both waits matter: without them the next rating could arrive before the document has settled
    // on edited or unedited, and the check would drop out of the time.
    for (int i = 0; i < edits; ++i) {
        library.setRating(5, { id });
        if (!vt::bench::waitFor([&] { return catalog->isDocumentEdited(); }, 120000))
            return 1;
        // Taking the rating away brings the document back to unedited only if the item had none
        // when the package was opened. With 100000 items the index is 50001, and generate rates
        // only multiples of ten.
        library.setRating(std::nullopt, { id });
        if (!vt::bench::waitFor([&] { return !catalog->isDocumentEdited(); }, 120000))
            return 1;
    }
    // Each round makes two changes, one there and one back, so 50 rounds are divided by 100.
    std::printf("edit (one rating, real-change check included): %.2f ms each\n", ms(timer) / (2 * edits));
    double settingMs = 0;
    double checkingMs = 0;
    // The same edit again, split in two by restarting the timer between the rating and a direct
    // call of the check. Even rounds set 5 and odd ones remove it; the last round is 49, so the
    // item ends unrated, which the wait after the loop relies on. Keep the number of edits even.
    for (int i = 0; i < edits; ++i) {
        timer.restart();
        library.setRating(i % 2 ? std::nullopt : std::optional<int>(5), { id });
        settingMs += ms(timer);
        timer.restart();
        catalog->hasRealChangesNow();
        checkingMs += ms(timer);
    }
    std::printf("  of which the rating itself %.3f ms, the real-change check %.3f ms\n", settingMs / edits,
        checkingMs / edits);
    vt::bench::waitFor([&] { return !catalog->isDocumentEdited(); }, 120000);

    // The save below needs a real change to write, and the wait keeps the check for that change
    // out of the save's time.
    library.setRating(3, { id });
    vt::bench::waitFor([&] { return catalog->isDocumentEdited(); }, 120000);
    const bool peakReset = resetPeak();
    // Read straight from the status file without trimming the heap, so that the base is the size
    // the peak was just reset to.
    const long beforeSave = statusKB("VmRSS");
    bool saved = false;
    std::exception_ptr error;
    timer.restart();
    // The end of the save is reported through this callback, so the wait below watches the flag. A
    // save that ends with an exception sets both variables and makes the run fail.
    catalog->save(*catalog->fileURL(), catalog->fileType(), Document::SaveOperation::save,
        [&](std::exception_ptr failure) {
            saved = true;
            error = failure;
        });
    if (!vt::bench::waitFor([&] { return saved; }, 120000) || error)
        return 1;
    std::printf("save: %.0f ms, peak %s %.1f MB above the %.1f MB before it\n", ms(timer),
        peakReset ? "(reset before the save)" : "(of the whole run: peak could not be reset)",
        (statusKB("VmHWM") - beforeSave) / 1024.0, beforeSave / 1024.0);
    return 0;
}

int main(int argc, char** argv)
{
    vt::test::PrivateHome::enter();
    QCoreApplication app(argc, argv);
    // The program starts itself again with this argument; the child measures one package and its
    // exit code is the result of measure.
    if (argc > 2 && QByteArray(argv[1]) == "--measure")
        return measure(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QString package;
    QElapsedTimer timer;
    QStringList ids;
    if (argument.endsWith(QStringLiteral(".vantorelle")) && QFileInfo(argument).isDir()) {
        package = folder.filePath(QFileInfo(argument).fileName());
        QDir().mkpath(package);
        // Only the catalog file is copied, because measure edits and saves the package it is given
        // and the user's own must stay as it is. A copy that failed shows up when the file is
        // opened next.
        QFile::copy(argument + QStringLiteral("/catalog.plist"), package + QStringLiteral("/catalog.plist"));
        QFile stored(package + QStringLiteral("/catalog.plist"));
        if (!stored.open(QIODevice::ReadOnly))
            return 1;
        // The ids name the picture files written later. A catalog without a list of tiles gives no
        // ids.
        for (const CatalogTile& tile :
            CatalogFormat::load(stored.readAll()).data.tiles.value_or(QList<CatalogTile> {}))
            ids << tile.id;
    } else {
        const int count = argument.isEmpty() ? 100000 : argument.toInt();
        package = folder.filePath(QStringLiteral("Bench.vantorelle"));
        QDir().mkpath(package);
        timer.start();
        const CatalogData data = generate(count);
        for (const CatalogTile& tile : *data.tiles)
            ids << tile.id;
        const QByteArray bytes = CatalogFormat::encode(data);
        QFile file(package + QStringLiteral("/catalog.plist"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        std::printf("generated %d items, %lld bytes, in %.0f ms\n", count,
            static_cast<long long>(bytes.size()), ms(timer));
    }
    auto run = [&] {
        // The child writes to the same output, so lines still buffered here would otherwise appear
        // after the child's.
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--measure"), package });
        // No time limit here, as measure bounds its own waits. A crash counts as failure just as a
        // non-zero exit code does.
        return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit
            && child.exitCode() == 0;
    };
    if (!run())
        return 1;
    if (argc > 2 && QByteArray(argv[2]) == "pictures") {
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        // Plain filler, not a JPEG: the second run asks what the presence of the files costs. For
        // 100000 items they take about 820 MB of the temporary folder.
        const QByteArray picture(8192, 'p');
        for (const QString& id : std::as_const(ids)) {
            QFile file(package + QStringLiteral("/Thumbnails/") + id + QStringLiteral(".jpg"));
            if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
                return 1;
        }
        std::printf("\nthe same catalog with a stored picture of %lld bytes for each of its %lld items:\n",
            static_cast<long long>(picture.size()), static_cast<long long>(ids.size()));
        if (!run())
            return 1;
    }
    return 0;
}
