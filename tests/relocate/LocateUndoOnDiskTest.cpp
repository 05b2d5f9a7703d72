#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWork.h"
#include "catalog/PackageWrites.h"
#include "edits/UndoRunner.h"
#include "filecheck/FileCheckRun.h"
#include "filestate/FileNumberIndex.h"
#include "filestate/FileStamp.h"
#include "library/ImageLibrary.h"
#include "library/LibraryLocate.h"
#include "platform/FileIdentity.h"
#include "platform/MountTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace vt {
namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QStringList names(const ImageLibrary& library)
{
    QStringList out;
    for (const ImageAsset& asset : library.assets.get())
        out << asset.path().section(QLatin1Char('/'), -1);
    return out;
}

// A saved catalog of real files, opened as the application opens it, with
// its check run and its relocation.
struct OnDisk {
    test::TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    QString root = QDir(home.path()).canonicalPath();
    QString photos = root + QStringLiteral("/photos");
    QString package = root + QStringLiteral("/Trips.vantorelle");
    std::unique_ptr<Catalog> catalog;

    // The files, in catalog order, saved sorted by name.
    void make(const QStringList& files)
    {
        QDir().mkpath(photos);
        CatalogData data;
        QList<CatalogTile> tiles;
        for (const QString& name : files) {
            const QString path = photos + QLatin1Char('/') + name;
            QImage picture(32, 24, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(int(tiles.size()) * 40, 200, 200));
            EXPECT_TRUE(picture.save(path, "JPEG"));
            CatalogTile tile;
            tile.id = idText(QUuid::createUuid());
            tile.path = path;
            tile.identity = FileIdentity::of(path);
            tile.fileStamp = FileStamp::of(path);
            tiles.append(tile);
        }
        data.tiles = tiles;
        data.sortFieldRaw = QStringLiteral("name");
        data.sortAscending = true;
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        QFile file(package + QStringLiteral("/catalog.plist"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CatalogFormat::encode(data));
    }

    void open()
    {
        catalog = std::make_unique<Catalog>();
        catalog->open(package, QString::fromLatin1(Catalog::typeName));
        catalog->makeWindowControllers();
        catalog->work().startFileChecks();
        ASSERT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
    }

    ImageLibrary& library() { return catalog->library(); }
    FileCheckRun& checks() { return *catalog->work().fileChecks(); }

    // Nothing is left to settle: no check, no stamps being taken, no sort or
    // sort check under way.
    bool settled()
    {
        ImageLibrary& l = library();
        return !checks().running() && l.stampingIDs.isEmpty() && l.sorting.beingApplied() == 0
            && l.sorting.checkedGeneration() >= l.sorting.checkGeneration();
    }
    void settle()
    {
        ASSERT_TRUE(test::waitUntil([&] { return settled(); }));
    }

    // As the application closes a catalog: what changed without an edit of
    // the user's is written quietly.
    void close()
    {
        catalog->writeQuietlyIfNeeded();
        catalog.reset();
        EXPECT_TRUE(PackageWrites::waitBeforeQuitting());
    }

    void save()
    {
        bool done = false;
        std::exception_ptr error;
        catalog->save(*catalog->fileURL(), catalog->fileType(), Document::SaveOperation::save,
            [&](std::exception_ptr e) {
                done = true;
                error = e;
            });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        ASSERT_FALSE(error);
    }
};

// The drive's index of file numbers knows where the file is now, so a check
// could follow an item to it at once.
void indexKnows(const QString& path)
{
    const std::optional<FileIdentity> identity = FileIdentity::of(path);
    ASSERT_TRUE(identity);
    const std::optional<MountTable::Entry> mount = MountTable::current().mountFor(path);
    ASSERT_TRUE(mount);
    ASSERT_TRUE(test::waitUntil([&] {
        const FileNumberIndex::Answer answer
            = FileNumberIndex::shared().path(mount->mountPoint, identity->fileID);
        return !answer.searching && answer.path == path;
    }));
}

TEST(LocateUndoOnDisk, UndoneItemsStayMissingAndTheSortHolds)
{
    OnDisk disk;
    disk.make({ "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG", "IMG_0005.JPG" });
    ASSERT_NO_FATAL_FAILURE(disk.open());
    ImageLibrary& library = disk.library();
    ASSERT_EQ(library.sortField.get(), SortField::name);
    disk.settle();
    ASSERT_EQ(names(library),
        (QStringList { "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG", "IMG_0005.JPG" }));

    // Moved elsewhere on the same drive while the catalog did not look; one
    // of them renamed too. Locate Missing starts from items that show as missing.
    const QString elsewhere = disk.root + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    QHash<QUuid, QString> located;
    ImageLibrary::IDSet all;
    QHash<QUuid, QString> was;
    for (const ImageAsset& asset : library.assets.get()) {
        const QString name = asset.path().section(QLatin1Char('/'), -1);
        const QString to
            = elsewhere + QLatin1Char('/') + (name == "IMG_0003.JPG" ? QStringLiteral("DSC_9000.JPG") : name);
        ASSERT_TRUE(QFile::rename(asset.path(), to));
        located.insert(asset.id(), to);
        was.insert(asset.id(), asset.path());
        all.insert(asset.id());
    }
    library.missingIDs.set(all);

    EXPECT_EQ(LibraryLocate::reconnect(library, located, true), 5);
    disk.settle();
    EXPECT_TRUE(library.missingIDs->isEmpty());
    for (const ImageAsset& asset : library.assets.get())
        EXPECT_EQ(asset.path(), located.value(asset.id()));
    // The reconnect keeps the sort: the renamed item takes its place by name.
    EXPECT_EQ(library.sortField.get(), SortField::name);
    EXPECT_EQ(names(library),
        (QStringList { "DSC_9000.JPG", "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0004.JPG", "IMG_0005.JPG" }));

    UndoRunner::performUndo(library);
    for (const ImageAsset& asset : library.assets.get())
        EXPECT_EQ(asset.path(), was.value(asset.id()));
    EXPECT_EQ(library.missingIDs.get(), all);
    disk.settle();

    // A check that can find each file by its number at once leaves the items
    // as the undo left them.
    for (const QString& path : std::as_const(located))
        ASSERT_NO_FATAL_FAILURE(indexKnows(path));
    library.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    disk.settle();
    for (const ImageAsset& asset : library.assets.get())
        EXPECT_EQ(asset.path(), was.value(asset.id()));
    EXPECT_EQ(library.missingIDs.get(), all);
    EXPECT_TRUE(library.redoAction.get());
    EXPECT_EQ(library.sortField.get(), SortField::name);
    EXPECT_EQ(names(library),
        (QStringList { "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG", "IMG_0005.JPG" }));

    ASSERT_NO_FATAL_FAILURE(disk.save());
    disk.close();
    ASSERT_NO_FATAL_FAILURE(disk.open());
    ImageLibrary& again = disk.library();
    EXPECT_EQ(again.sortField.get(), SortField::name);
    EXPECT_TRUE(again.sortAscending.get());
    // Opened again, the catalog's check still leaves the items where the undo put them.
    again.checkMissingFiles(std::nullopt, NetworkCheckRule::Mode::always);
    disk.settle();
    for (const ImageAsset& asset : again.assets.get())
        EXPECT_EQ(asset.path(), was.value(asset.id()));
    EXPECT_EQ(again.missingIDs.get(), all);
}

} // namespace
} // namespace vt
