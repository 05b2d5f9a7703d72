#include "CatalogTestFiles.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogEncoder.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogRecord.h"
#include "catalog/CatalogWriter.h"
#include "catalog/PreviousCopies.h"
#include "library/ImageLibrary.h"
#include "library/ViewMode.h"
#include "platform/BinaryPlist.h"
#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vt;
using test::idText;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

namespace {

// What the writes into a package asked of the disk, through the calls the
// catalog hands its writer.
struct Counted {
    int opened = 0;
    int flushes = 0;
    int links = 0;
    qint64 bytesWritten = 0;
};

CatalogWriter::Calls counting(const std::shared_ptr<Counted>& counted)
{
    CatalogWriter::Calls calls;
    calls.open = [counted](int folder, const char* name, int flags, mode_t mode) {
        ++counted->opened;
        return ::openat(folder, name, flags, mode);
    };
    calls.write = [counted](int fd, const void* data, size_t size, off_t at) {
        const ssize_t written = ::pwrite(fd, data, size, at);
        if (written > 0)
            counted->bytesWritten += written;
        return written;
    };
    calls.fsync = [counted](int fd) {
        ++counted->flushes;
        return ::fsync(fd);
    };
    calls.linkIn = [counted](const char* from, int folder, const char* to) {
        ++counted->links;
        return ::linkat(AT_FDCWD, from, folder, to, 0);
    };
    return calls;
}

struct Stat {
    qint64 size = -1;
    qint64 modified = -1; // nanoseconds
    ino_t inode = 0;
    bool operator==(const Stat&) const = default;
};

Stat statOf(const QString& path)
{
    struct stat st { };
    if (::stat(path.toUtf8().constData(), &st) != 0)
        return {};
    return { qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_ino };
}

// Names of the package and its pictures' folder that a write leaves behind
// when it does not finish.
QStringList temporaries(const QString& package)
{
    QStringList found;
    for (const QString& folder : { package, package + QStringLiteral("/Thumbnails") })
        for (const QString& name :
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (name.startsWith(QLatin1String(CatalogWriter::temporaryPrefix)))
                found << name;
    return found;
}

// Catalogs of a few items, with the window place they were saved with.
class CatalogSaveWritesTest : public ::testing::Test {
public:
    TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    QList<QUuid> ids;
    const CatalogRecord::WindowPlace savedPlace { QRectF(100, 120, 1200, 800),
        WindowGeometry::Display {
            QStringLiteral("SCREEN-1"), QStringLiteral("Screen"), QRectF(0, 0, 1920, 1080) } };

    // With `padding`, each item's path is that many characters longer.
    QString makePackage(int items, int padding = 0)
    {
        CatalogData data;
        data.catalogID = idText(QUuid::createUuid());
        data.windowFrame = QList<double> { 100, 120, 1200, 800 };
        data.windowDisplayUUID = QStringLiteral("SCREEN-1");
        data.windowDisplayFrame = QList<double> { 0, 0, 1920, 1080 };
        data.tiles = QList<CatalogTile>();
        for (int i = 0; i < items; ++i) {
            ids << QUuid::createUuid();
            CatalogTile tile;
            tile.id = idText(ids.last());
            tile.path
                = home.file(QStringLiteral("photos/%1%2.jpg").arg(QString(padding, QLatin1Char('p'))).arg(i));
            data.tiles->append(tile);
        }
        const QString package = home.file(QStringLiteral("Trips.vantorelle"));
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        writeBytes(package + QStringLiteral("/catalog.plist"), CatalogFormat::encode(data));
        return package;
    }

    static std::unique_ptr<Catalog> open(const QString& package)
    {
        auto catalog = std::make_unique<Catalog>();
        catalog->open(package, QString::fromLatin1(Catalog::typeName));
        catalog->makeWindowControllers();
        EXPECT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
        return catalog;
    }

    static bool save(Catalog& catalog)
    {
        const std::optional<std::exception_ptr> error = saveFailure(catalog);
        return error && !*error;
    }

    // The failure a save ended with (null for none); none when it never ended.
    static std::optional<std::exception_ptr> saveFailure(Catalog& catalog)
    {
        bool done = false;
        std::exception_ptr error;
        catalog.save(*catalog.fileURL(), catalog.fileType(), Document::SaveOperation::save,
            [&](std::exception_ptr failure) {
                done = true;
                error = failure;
            });
        EXPECT_TRUE(test::waitUntil([&] { return done; }));
        if (!done)
            return std::nullopt;
        return error;
    }

    static void rate(Catalog& catalog, const QUuid& id, int rating)
    {
        auto ratings = catalog.library().editedRatings.get();
        ratings.insert(id, rating);
        catalog.library().editedRatings.set(ratings);
        EXPECT_TRUE(test::waitUntil([&] { return catalog.isDocumentEdited(); }));
    }
};

// Saving a catalog whose package lies on a share that stopped answering
// leaves the window free: the save waits for the share off the main thread
// and ends once the share answers.
TEST_F(CatalogSaveWritesTest, ASaveOnAShareThatStoppedAnsweringNeverHoldsTheMainThread)
{
    test::HungShare share;
    if (!share.skipReason().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(share.skipReason()));
        GTEST_SKIP() << share.skipReason().toStdString();
    }
    const QString built = makePackage(2);
    const QString package = share.mountPoint() + QStringLiteral("/Trips.vantorelle");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), built, share.backing() }), 0);
    auto catalog = open(package);
    rate(*catalog, ids.first(), 4);

    share.hang();
    // Lets the share answer if the save held this thread: the check below then fails.
    std::promise<void> checked;
    std::thread answerer([&share, seen = checked.get_future()] {
        seen.wait_for(std::chrono::seconds(20));
        share.answer();
    });
    bool done = false;
    std::exception_ptr error;
    catalog->save(*catalog->fileURL(), catalog->fileType(), Document::SaveOperation::save,
        [&](std::exception_ptr failure) {
            done = true;
            error = failure;
        });
    EXPECT_TRUE(share.isHung());
    EXPECT_FALSE(done);
    checked.set_value();
    share.answer();
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(error);
    answerer.join();
}

} // namespace

// However many new pictures a save carries, it flushes catalog.plist and the
// package folder and nothing else, and it writes each picture's bytes once in
// all: a picture held in memory is written into the package, one the store
// put in its spill folder is linked in from there.
TEST_F(CatalogSaveWritesTest, ASaveOfNewPicturesFlushesTwiceAndWritesEachPictureOnce)
{
    for (const int count : { 2, 40 }) {
        SCOPED_TRACE(count);
        ids.clear();
        QDir(home.file(QStringLiteral("Trips.vantorelle"))).removeRecursively();
        const QString package = makePackage(count);
        auto catalog = open(package);
        ThumbnailStore& store = catalog->library().thumbnailStore;
        // Room in memory for half of them.
        store.memoryCeiling = qint64(count / 2) * 1000;
        qint64 inMemory = 0;
        for (int i = 0; i < count; ++i) {
            store.put(QByteArray(1000, char('a' + i % 26)), ThumbnailStore::jpg(), ids.at(i), false);
            if (i < count / 2)
                inMemory += 1000;
        }
        ASSERT_EQ(store.spilledFiles(), count - count / 2);
        rate(*catalog, ids.first(), 4);

        auto counted = std::make_shared<Counted>();
        catalog->setWriterCalls(counting(counted));
        ASSERT_TRUE(save(*catalog));
        catalog->setWriterCalls({});

        EXPECT_EQ(counted->flushes, 2);
        EXPECT_EQ(counted->links, count - count / 2);
        const qint64 catalogBytes = statOf(package + QStringLiteral("/catalog.plist")).size;
        EXPECT_EQ(counted->bytesWritten, catalogBytes + inMemory);
        // Spilled pictures went to the disk once, and the package holds those very files.
        EXPECT_EQ(store.spilledBytes(), qint64(count - count / 2) * 1000);
        for (int i = count / 2; i < count; ++i) {
            const QString name = ThumbnailStore::fileName(ids.at(i), ThumbnailStore::jpg());
            ASSERT_TRUE(store.spilled.contains(name));
            EXPECT_EQ(statOf(package + QStringLiteral("/Thumbnails/") + name).inode,
                statOf(store.spilled.value(name)).inode);
        }
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(readBytes(package + QStringLiteral("/Thumbnails/")
                          + ThumbnailStore::fileName(ids.at(i), ThumbnailStore::jpg())),
                QByteArray(1000, char('a' + i % 26)));
        EXPECT_TRUE(store.unsaved.isEmpty());
        EXPECT_TRUE(temporaries(package).isEmpty());
    }
}

// The window manager puts a window where it was saved with moves and resizes
// of its own: closing after that writes nothing, not even a new date. A window
// moved elsewhere is a quiet change that closing writes.
TEST_F(CatalogSaveWritesTest, ClosingWithoutAChangeWritesNothingAndAMovedWindowIsWritten)
{
    const QString package = makePackage(3);
    const QString plist = package + QStringLiteral("/catalog.plist");
    const QByteArray bytes = readBytes(plist);
    const Stat before = statOf(plist);
    {
        auto catalog = open(package);
        catalog->noteWindowPlace(savedPlace, false);
        catalog->noteWindowPlace(savedPlace, true);
        EXPECT_FALSE(catalog->quietDirty());
        auto counted = std::make_shared<Counted>();
        catalog->setWriterCalls(counting(counted));
        catalog->writeQuietlyIfNeeded();
        EXPECT_EQ(counted->opened, 0);
        EXPECT_EQ(counted->bytesWritten, 0);
    }
    EXPECT_EQ(readBytes(plist), bytes);
    EXPECT_EQ(statOf(plist), before);
    EXPECT_TRUE(temporaries(package).isEmpty());

    struct Case {
        const char* name;
        CatalogRecord::WindowPlace place;
    };
    CatalogRecord::WindowPlace otherScreen = savedPlace;
    otherScreen.display->uuid = QStringLiteral("SCREEN-2");
    for (const Case& c : { Case { "moved", { QRectF(300, 120, 1200, 800), savedPlace.display } },
             Case { "resized", { QRectF(300, 120, 1000, 800), savedPlace.display } },
             Case { "on another screen", otherScreen },
             Case { "screen unknown", { otherScreen.frame, {} } } }) {
        SCOPED_TRACE(c.name);
        auto catalog = open(package);
        catalog->noteWindowPlace(c.place, true);
        EXPECT_TRUE(catalog->quietDirty());
        auto counted = std::make_shared<Counted>();
        catalog->setWriterCalls(counting(counted));
        catalog->writeQuietlyIfNeeded();
        EXPECT_FALSE(catalog->quietDirty());
        EXPECT_EQ(counted->flushes, 2);
        const CatalogData written = CatalogFormat::load(readBytes(plist)).data;
        EXPECT_TRUE(CatalogRecord::holdsWindow(written, c.place));
        EXPECT_EQ(written.tiles->size(), 3);
    }
}

// The desktop nudges the window it puts where it was saved (a pixel, the
// title bar): that writes nothing, and a save of another change keeps the
// frame exactly as it was saved. Only a place the user gives it is written.
TEST_F(CatalogSaveWritesTest, OnlyAPlaceTheUserGaveTheWindowIsWritten)
{
    const QString package = makePackage(3);
    const QString plist = package + QStringLiteral("/catalog.plist");
    const Stat before = statOf(plist);
    CatalogRecord::WindowPlace nudged = savedPlace;
    nudged.frame = QRectF(101, 119, 1200, 801);
    {
        auto catalog = open(package);
        catalog->noteWindowPlace(nudged, false);
        catalog->noteWindowPlace(nudged, true); // the desktop's answer to the placing
        EXPECT_FALSE(catalog->quietDirty());
        catalog->writeQuietlyIfNeeded();
        EXPECT_EQ(statOf(plist), before);

        rate(*catalog, ids.at(0), 3);
        ASSERT_TRUE(save(*catalog));
        const CatalogData written = CatalogFormat::load(readBytes(plist)).data;
        EXPECT_EQ(written.windowFrame, (QList<double> { 100, 120, 1200, 800 }));
        EXPECT_EQ(written.windowDisplayUUID, QStringLiteral("SCREEN-1"));
    }
    {
        auto catalog = open(package);
        catalog->noteWindowPlace(nudged, false);
        CatalogRecord::WindowPlace moved = nudged;
        moved.frame.translate(40, 0);
        catalog->noteWindowPlace(moved, true);
        EXPECT_TRUE(catalog->quietDirty());
        catalog->writeQuietlyIfNeeded();
        const CatalogData written = CatalogFormat::load(readBytes(plist)).data;
        EXPECT_EQ(written.windowFrame, (QList<double> { 141, 119, 1200, 801 }));
        // Back where it was put, it still is the user's place.
        catalog->noteWindowPlace(nudged, true);
        EXPECT_TRUE(catalog->quietDirty());
    }
}

// A save or a quiet write whose catalog would come out byte for byte as it
// is writes nothing: the file keeps its date and no backup is made.
TEST_F(CatalogSaveWritesTest, ACatalogThatWouldBeWrittenAsItIsIsLeftAlone)
{
    const QString package = makePackage(3);
    const QString plist = package + QStringLiteral("/catalog.plist");
    auto catalog = open(package);
    rate(*catalog, ids.at(0), 4);
    ASSERT_TRUE(save(*catalog));
    const QByteArray bytes = readBytes(plist);
    const Stat saved = statOf(plist);
    const auto backupFiles = [] {
        QStringList found;
        for (QDirIterator it(PreviousCopies::folder(), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            found << it.next();
        return found;
    };
    const QStringList backups = backupFiles();

    // A quiet change that comes back to what is saved: nothing to write.
    catalog->library().viewMode.set(ViewMode::list);
    catalog->library().viewMode.set(ViewMode::thumbnails);
    ASSERT_TRUE(catalog->quietDirty());
    auto counted = std::make_shared<Counted>();
    catalog->setWriterCalls(counting(counted));
    catalog->writeQuietlyIfNeeded();
    EXPECT_EQ(counted->opened, 0);
    EXPECT_FALSE(catalog->quietDirty());
    // An edit taken back, then saved: nothing to write either.
    rate(*catalog, ids.at(0), 2);
    rate(*catalog, ids.at(0), 4);
    ASSERT_TRUE(save(*catalog));
    EXPECT_EQ(counted->opened, 0);
    EXPECT_EQ(readBytes(plist), bytes);
    EXPECT_EQ(statOf(plist), saved);
    EXPECT_EQ(backupFiles(), backups);
    // A real change is written.
    rate(*catalog, ids.at(0), 1);
    ASSERT_TRUE(save(*catalog));
    EXPECT_GT(counted->opened, 0);
    EXPECT_NE(readBytes(plist), bytes);
}

// What a save of a large catalog handed the disk for catalog.plist.
struct CatalogWrites {
    std::mutex guard;
    int catalogFd = -1;
    qint64 written = 0;
    size_t largest = 0;
    qint64 failAfter = -1; // bytes; the disk is full after them
};

CatalogWriter::Calls catalogWrites(const std::shared_ptr<CatalogWrites>& seen)
{
    CatalogWriter::Calls calls;
    calls.open = [seen](int folder, const char* name, int flags, mode_t mode) {
        const int fd = ::openat(folder, name, flags, mode);
        std::lock_guard lock(seen->guard);
        if ((flags & O_WRONLY) && QByteArray(name).endsWith("catalog.plist"))
            seen->catalogFd = fd;
        return fd;
    };
    calls.write = [seen](int fd, const void* data, size_t size, off_t at) -> ssize_t {
        std::lock_guard lock(seen->guard);
        if (fd != seen->catalogFd)
            return ::pwrite(fd, data, size, at);
        if (seen->failAfter >= 0 && seen->written >= seen->failAfter) {
            errno = ENOSPC;
            return -1;
        }
        seen->largest = std::max(seen->largest, size);
        const ssize_t written = ::pwrite(fd, data, size, at);
        if (written > 0)
            seen->written += written;
        return written;
    };
    return calls;
}

// A catalog many times larger than a piece is written a piece at a time,
// each byte once, and never held whole; a disk that fills up midway fails
// the save as a full disk does and leaves the saved catalog as it was.
TEST_F(CatalogSaveWritesTest, ALargeCatalogIsWrittenAPieceAtATimeAndAFullDiskMidwayLeavesItAsItWas)
{
    const QString package = makePackage(8000, 1500);
    const QString plist = package + QStringLiteral("/catalog.plist");
    const QByteArray before = readBytes(plist);
    ASSERT_GT(before.size(), qsizetype(12 * CatalogEncoder::kPieceBytes));
    auto catalog = open(package);
    rate(*catalog, ids.at(7), 3);

    auto full = std::make_shared<CatalogWrites>();
    full->failAfter = qint64(3 * CatalogEncoder::kPieceBytes);
    catalog->setWriterCalls(catalogWrites(full));
    const std::optional<std::exception_ptr> error = saveFailure(*catalog);
    ASSERT_TRUE(error && *error);
    EXPECT_EQ(catalog->willPresentError(*error).description,
        QStringLiteral("The catalog “Trips” could not be saved because the disk is full."));
    EXPECT_GE(full->written, full->failAfter);
    EXPECT_TRUE(readBytes(plist) == before);
    EXPECT_TRUE(temporaries(package).isEmpty()) << temporaries(package).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(catalog->isDocumentEdited());

    auto seen = std::make_shared<CatalogWrites>();
    catalog->setWriterCalls(catalogWrites(seen));
    ASSERT_TRUE(save(*catalog));
    const QByteArray after = readBytes(plist);
    EXPECT_NE(after, before);
    EXPECT_EQ(seen->written, after.size());
    EXPECT_LE(seen->largest, CatalogEncoder::kPieceBytes + 64 * 1024);
    EXPECT_EQ(CatalogFormat::load(after).data.tiles->at(7).editedRating, 3);
}

// A quiet write needs no saved item read back while every saved item is
// still in the catalog: it is made from what the document keeps of the last
// save. Here catalog.plist is damaged behind the document's back with its
// size and date kept, and the quiet write still replaces it with the saved
// items; once an item is gone since the save, the saved items must be read,
// and the damaged file refuses that.
TEST_F(CatalogSaveWritesTest, AQuietWriteReadsTheSavedItemsOnlyWhenOneIsGone)
{
    for (const bool removeOne : { false, true }) {
        SCOPED_TRACE(removeOne ? "an item removed" : "every item kept");
        ids.clear();
        QDir(home.file(QStringLiteral("Trips.vantorelle"))).removeRecursively();
        const QString package = makePackage(3);
        const QString plist = package + QStringLiteral("/catalog.plist");
        auto catalog = open(package);
        rate(*catalog, ids.at(1), 5);
        if (removeOne) {
            auto items = catalog->library().assets.get();
            items.removeAt(2);
            catalog->library().assets.set(items);
        }
        catalog->library().viewMode.set(ViewMode::list);
        ASSERT_TRUE(catalog->quietDirty());

        const Stat before = statOf(plist);
        QFile file(plist);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(int(before.size), 'x'));
        file.close();
        struct timespec times[2] = { { before.modified / 1000000000, before.modified % 1000000000 },
            { before.modified / 1000000000, before.modified % 1000000000 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, plist.toUtf8().constData(), times, 0), 0);

        catalog->writeQuietlyIfNeeded();
        EXPECT_EQ(catalog->quietDirty(), removeOne);
        if (removeOne) {
            EXPECT_EQ(readBytes(plist), QByteArray(int(before.size), 'x'));
            continue;
        }
        const CatalogData written = CatalogFormat::load(readBytes(plist)).data;
        ASSERT_EQ(written.tiles->size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(written.tiles->at(i).id, idText(ids.at(i)));
        // The unsaved rating stays out; the quiet change is in.
        EXPECT_FALSE(written.tiles->at(1).editedRating);
        EXPECT_EQ(written.viewModeRaw, QStringLiteral("list"));
    }
}

// A save to a new place writes a whole new package, and there too a picture
// the store put in its spill folder goes in as that very file.
TEST_F(CatalogSaveWritesTest, ASaveToANewPlaceLinksTheSpilledPicturesIn)
{
    const QString package = makePackage(4);
    auto catalog = open(package);
    ThumbnailStore& store = catalog->library().thumbnailStore;
    store.memoryCeiling = 1000;
    for (int i = 0; i < 4; ++i)
        store.put(QByteArray(1000, char('a' + i)), ThumbnailStore::jpg(), ids.at(i), false);
    ASSERT_EQ(store.spilledFiles(), 3);
    const QString elsewhere = home.file(QStringLiteral("Elsewhere.vantorelle"));
    bool done = false;
    std::exception_ptr error;
    catalog->save(elsewhere, catalog->fileType(), Document::SaveOperation::saveAs, [&](std::exception_ptr e) {
        done = true;
        error = e;
    });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_FALSE(error);
    for (int i = 0; i < 4; ++i) {
        const QString name = ThumbnailStore::fileName(ids.at(i), ThumbnailStore::jpg());
        const QString saved = elsewhere + QStringLiteral("/Thumbnails/") + name;
        EXPECT_EQ(readBytes(saved), QByteArray(1000, char('a' + i)));
        EXPECT_EQ(store.spilled.contains(name), i > 0);
        if (store.spilled.contains(name)) {
            EXPECT_EQ(statOf(saved).inode, statOf(store.spilled.value(name)).inode) << i;
        }
    }
    EXPECT_EQ(store.spilledBytes(), 3000);
}
