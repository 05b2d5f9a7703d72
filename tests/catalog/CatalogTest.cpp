/*
 * Drives whole catalogs through opening, editing, saving and reopening against real packages on
 * disk. The fixture encodes a small record into a package, opens it and waits until it takes
 * edits; the tests then change the library through its published values and compare the document's
 * flags with the bytes that reach the package. Real changes mark the document as edited and go in
 * with a save, while quiet ones set quietDirty and go in with writeQuietlyIfNeeded. Since saves
 * report through a callback and writes may still be in flight, the tests wait for the callback or
 * for PackageWrites before they read the result.
 */
#include "catalog/Catalog.h"
#include "CatalogTestFiles.h"
#include "adding/PackageDate.h"
#include "catalog/CatalogError.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogInUse.h"
#include "catalog/CatalogPackage.h"
#include "catalog/CatalogWork.h"
#include "catalog/CatalogWriter.h"
#include "catalog/Identity.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "find/FindRun.h"
#include "library/ImageLibrary.h"
#include "platform/BinaryPlist.h"
#include "platform/Bookmark.h"
#include "support/OrdinaryUser.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

using namespace vt;
using test::idText;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

namespace {

// Reads the stored property list without going through CatalogFormat, so that a test sees the keys
// and numbers as they lie in the file, including keys the record type does not know.
PlistValue::Dictionary rawCatalog(const QString& package)
{
    return BinaryPlist::read(readBytes(package + QStringLiteral("/catalog.plist"))).toDictionary();
}

// A null error means success only once done is true. Before the callback has run, a pending save
// looks the same as a good one.
struct Saved {
    bool done = false;
    std::exception_ptr error;
};

// Catalog packages of two or three items under a private data home, so that
// backups land in a folder of the test's own.
class CatalogTest : public ::testing::Test {
public:
    // Must stay declared before dataHome, whose initializer reads its path: members are
    // initialized in the order of declaration. They are destroyed in reverse, so dataHome goes
    // while home still exists.
    TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    QUuid first = QUuid::createUuid();
    QUuid second = QUuid::createUuid();
    // Written into the record by sample(), and the key by which the tests look up the backup of
    // the catalog they saved.
    QString catalogID = idText(QUuid::createUuid());

    // Two items without ratings, so a rating that turns up later comes from the test. The files
    // under photos are not created: the tests work on the records and on the pictures inside the
    // package.
    CatalogData sample() const
    {
        CatalogData data;
        data.catalogID = catalogID;
        CatalogTile a;
        a.id = idText(first);
        a.path = home.file(QStringLiteral("photos/a.jpg"));
        CatalogTile b;
        b.id = idText(second);
        b.path = home.file(QStringLiteral("photos/b.jpg"));
        b.label = 2;
        data.tiles = QList<CatalogTile> { a, b };
        return data;
    }

    // A package with the record and one picture per item; `extra` edits the
    // stored dictionary (keys of a newer version).
    QString makePackage(const QString& name, const CatalogData& data,
        const std::function<void(PlistValue::Dictionary&)>& extra = {}) const
    {
        // The name is put below home and gets the extension, so a relative path with folders in it
        // works too, as the test with a package in the backups folder needs.
        const QString package = home.file(name + QStringLiteral(".vantorelle"));
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        QByteArray bytes = CatalogFormat::encode(data);
        if (extra) {
            // The encoded record is decoded into a plain dictionary, changed and encoded again,
            // because extra may add keys or values that CatalogData is not able to express.
            PlistValue::Dictionary root = BinaryPlist::read(bytes).toDictionary();
            extra(root);
            bytes = BinaryPlist::write(PlistValue(root));
        }
        writeBytes(package + QStringLiteral("/catalog.plist"), bytes);
        // Each picture holds its own item's id, so a test can tell whose picture it got back. A
        // record without tiles gives a package without pictures.
        for (const CatalogTile& tile : data.tiles.value_or(QList<CatalogTile> {}))
            writeBytes(thumb(package, tile.id), "picture " + tile.id.toUtf8());
        return package;
    }

    static QString thumb(const QString& package, const QString& id)
    {
        return package + QStringLiteral("/Thumbnails/") + id + QStringLiteral(".jpg");
    }

    // Waits until the catalog is ready, because changes made earlier mark nothing, and a test that
    // edited too soon would wait in vain for the edited flag. An error thrown while opening passes
    // through to the caller.
    static std::unique_ptr<Catalog> open(const QString& package)
    {
        auto catalog = std::make_unique<Catalog>();
        catalog->open(package, QString::fromLatin1(Catalog::typeName));
        catalog->makeWindowControllers();
        EXPECT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
        return catalog;
    }

    // Turns the callback into a result by waiting for it. The error is handed back rather than
    // checked here, so that a test can expect a save to fail.
    static Saved save(Catalog& catalog, const QString& url, Document::SaveOperation operation)
    {
        Saved saved;
        catalog.save(url, catalog.fileType(), operation, [&saved](std::exception_ptr error) {
            saved.done = true;
            saved.error = error;
        });
        EXPECT_TRUE(test::waitUntil([&] { return saved.done; }));
        return saved;
    }

    // Saves in place. The catalog must have been opened from a package, since its file URL is
    // taken without a check.
    static Saved save(Catalog& catalog)
    {
        return save(catalog, *catalog.fileURL(), Document::SaveOperation::save);
    }

    // Changes a copy of the ratings and puts it back as a whole. With no rating the entry is
    // removed, which is not the same as a rating of 0: the item then falls back to what its file
    // claims. The edited flag may follow later, so callers that depend on it wait for it.
    static void rate(Catalog& catalog, const QUuid& id, std::optional<int> rating)
    {
        auto ratings = catalog.library().editedRatings.get();
        if (rating)
            ratings.insert(id, *rating);
        else
            ratings.remove(id);
        catalog.library().editedRatings.set(ratings);
    }

    // Writes an attribute and reads it back, since a file system may refuse extended attributes.
    // The probe attribute stays on the path.
    static bool xattrsWork(const QString& path)
    {
        Identity::set(QStringLiteral("probe"), path, "com.vantorelle.probe");
        return Identity::get(path, "com.vantorelle.probe") == QStringLiteral("probe");
    }
};

} // namespace

TEST_F(CatalogTest, OpenEditSaveReopenKeepsEditsAndTheFieldsOfANewerVersion)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample(), [](PlistValue::Dictionary& root) {
        root.insert(QStringLiteral("formatVersion"), PlistValue(2));
        root.insert(QStringLiteral("futureRoot"), PlistValue("kept"));
        // The array and the tile are local copies, so the change counts only once the tile is back
        // in the array and the array is back in the root.
        PlistValue::Array tiles = root.value(QStringLiteral("tiles")).toArray();
        PlistValue::Dictionary tile = tiles[0].toDictionary();
        tile.insert(QStringLiteral("futureTile"), PlistValue(7));
        tiles[0] = PlistValue(tile);
        root.insert(QStringLiteral("tiles"), PlistValue(tiles));
    });
    {
        auto catalog = open(package);
        EXPECT_EQ(catalog->openedNewerVersion(), 2);
        EXPECT_EQ(catalog->catalogID(), catalogID);
        ASSERT_EQ(catalog->library().assets->size(), 2);
        EXPECT_EQ(catalog->library().assets->at(0).id(), first);
        EXPECT_EQ(catalog->library().thumbnailStore.cachedData(first), "picture " + idText(first).toUtf8());
        EXPECT_FALSE(catalog->isDocumentEdited());
        EXPECT_FALSE(catalog->pendingOpen());
        // Looking the library up by its document ID while the catalog is open must give this very
        // object, hence the comparison of addresses.
        EXPECT_EQ(Catalog::liveLibrary(catalog->library().documentID), &catalog->library());

        rate(*catalog, first, 4);
        ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
        const Saved saved = save(*catalog);
        EXPECT_FALSE(saved.error);
        EXPECT_FALSE(catalog->isDocumentEdited());
        EXPECT_FALSE(catalog->quietDirty());
        // The remembered stamp has to move on with the catalog's own save. Left at the earlier
        // one, it would no longer describe the package on disk.
        EXPECT_EQ(catalog->diskStamp(), CatalogStamp::of(package));
        // The replaced file became the catalog's one backup.
        const std::optional<QString> backup = PreviousCopies::findByCatalogID(catalogID);
        ASSERT_TRUE(backup);
        EXPECT_TRUE(QFile::exists(*backup + QStringLiteral("/catalog.plist")));
    }
    // Lets package writes still in flight come to an end before the file is read directly.
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting());

    const PlistValue::Dictionary root = rawCatalog(package);
    EXPECT_EQ(root.value(QStringLiteral("futureRoot")).toString(), QStringLiteral("kept"));
    // The save puts its own format version, 1, in place of the 2 it opened, while the unknown keys
    // come through. That is why the catalog opened again below no longer reports a newer version
    // but still reports kept fields.
    EXPECT_EQ(root.value(QStringLiteral("formatVersion")).toInt64(), 1);
    const PlistValue::Dictionary tile = root.value(QStringLiteral("tiles")).toArray().at(0).toDictionary();
    EXPECT_EQ(tile.value(QStringLiteral("futureTile")).toInt64(), 7);
    EXPECT_EQ(tile.value(QStringLiteral("editedRating")).toInt64(), 4);

    auto again = open(package);
    EXPECT_EQ(again->library().editedRatings->value(first), 4);
    EXPECT_FALSE(again->openedNewerVersion());
    EXPECT_TRUE(again->keptFields());
    EXPECT_FALSE(again->isDocumentEdited());
}

TEST_F(CatalogTest, RealChangesMarkTheDocumentAndQuietOnesDoNot)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    auto catalog = open(package);

    catalog->library().viewMode.set(ViewMode::list);
    catalog->library().thumbnailsChanged.call();
    // Delivers the notices already queued. Without this the check that the document is not edited
    // could pass merely because the change had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(catalog->quietDirty());
    EXPECT_FALSE(catalog->isDocumentEdited());

    rate(*catalog, first, 3);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    // Edited is a comparison with the saved state, not a flag that sticks. The saved item has no
    // rating, so going from none to 3 and back to none leaves nothing to save.
    rate(*catalog, first, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !catalog->isDocumentEdited(); }));

    // Reordering is a real change; the saved order clears it again.
    auto items = catalog->library().assets.get();
    std::swap(items[0], items[1]);
    catalog->library().assets.set(items);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    std::swap(items[0], items[1]);
    catalog->library().assets.set(items);
    ASSERT_TRUE(test::waitUntil([&] { return !catalog->isDocumentEdited(); }));

    // Embedding into a file changes no published value: the recheck counter
    // makes the catalog look again.
    catalog->library().embeddedSinceSave.insert(first);
    QCoreApplication::processEvents();
    EXPECT_FALSE(catalog->isDocumentEdited());
    // It is the change of the counter that counts, not its value. It is raised a second time below
    // because emptying the set is not noticed by itself either.
    catalog->library().realChangeRecheck.set(catalog->library().realChangeRecheck.get() + 1);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    catalog->library().embeddedSinceSave.clear();
    catalog->library().realChangeRecheck.set(catalog->library().realChangeRecheck.get() + 1);
    ASSERT_TRUE(test::waitUntil([&] { return !catalog->isDocumentEdited(); }));

    // A Save with only quiet changes writes nothing; they wait for the quiet write.
    const QByteArray before = readBytes(package + QStringLiteral("/catalog.plist"));
    const Saved saved = save(*catalog);
    EXPECT_FALSE(saved.error);
    EXPECT_EQ(readBytes(package + QStringLiteral("/catalog.plist")), before);
    EXPECT_TRUE(catalog->quietDirty());
    // A backup comes from a file that a save replaced. None was replaced here, so there must be
    // none.
    EXPECT_FALSE(PreviousCopies::findByCatalogID(catalogID));
}

TEST_F(CatalogTest, ChangesBeforeOpeningHasFinishedMarkNothing)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    // Opened step by step instead of through open(), which would wait until the catalog is ready
    // and so leave no time for changes before that.
    Catalog catalog;
    catalog.open(package, QString::fromLatin1(Catalog::typeName));
    catalog.makeWindowControllers();
    rate(catalog, first, 5);
    catalog.library().viewMode.set(ViewMode::list);
    ASSERT_TRUE(test::waitUntil([&] { return catalog.isReadyForEdits(); }));
    // Gives notices from the early changes a chance to arrive, so that a late one would show up in
    // the two checks that follow.
    QCoreApplication::processEvents();
    EXPECT_FALSE(catalog.isDocumentEdited());
    EXPECT_FALSE(catalog.quietDirty());
}

// Once a catalog has opened, its find records are made in the background:
// the first find makes none.
TEST_F(CatalogTest, OpeningMakesTheFindRecordsAheadOfTheFirstFind)
{
    auto catalog = open(makePackage(QStringLiteral("Trips"), sample()));
    FindRun& finds = catalog->work().findRun();
    // The sample has two items, so two records are complete before any find text is set. The same
    // count after the find shows that it worked from these.
    ASSERT_TRUE(test::waitUntil([&] { return finds.recordsMade() == 2; }));
    catalog->library().setFindText(QStringLiteral("b.jpg"));
    ASSERT_TRUE(test::waitUntil([&] { return finds.published() == 1; }));
    // The two paths end in a.jpg and b.jpg, so this text fits the second item alone.
    EXPECT_EQ(catalog->library().findMatches, QSet<QUuid> { second });
    EXPECT_EQ(finds.recordsMade(), 2u);
}

TEST_F(CatalogTest, SaveAsGivesTheNewPackageACatalogIDAndABackupOfItsOwn)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    auto catalog = open(package);
    rate(*catalog, first, 1);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    ASSERT_FALSE(save(*catalog).error);
    const std::optional<QString> firstBackup = PreviousCopies::findByCatalogID(catalogID);
    ASSERT_TRUE(firstBackup);

    const QString moved = home.file(QStringLiteral("Trips 2.vantorelle"));
    rate(*catalog, first, 2);
    ASSERT_FALSE(save(*catalog, moved, Document::SaveOperation::saveAs).error);
    ASSERT_TRUE(catalog->catalogID());
    const QString newID = *catalog->catalogID();
    // Save As leaves two packages behind, so they must not share an identifier. The new package
    // takes a new one and the old package keeps the one it had.
    EXPECT_NE(newID, catalogID);
    EXPECT_EQ(catalog->fileURL(), moved);
    EXPECT_EQ(rawCatalog(moved).value(QStringLiteral("catalogID")).toString(), newID);
    EXPECT_EQ(rawCatalog(package).value(QStringLiteral("catalogID")).toString(), catalogID);
    EXPECT_TRUE(QFile::exists(thumb(moved, idText(second))));
    EXPECT_FALSE(catalog->isDocumentEdited());

    // A backup is made from the file that a save replaces, so the new package is saved once more
    // in place before its backup is looked for.
    rate(*catalog, first, 3);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    ASSERT_FALSE(save(*catalog).error);
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting());
    // Each catalog keeps its own backup.
    const std::optional<QString> secondBackup = PreviousCopies::findByCatalogID(newID);
    ASSERT_TRUE(secondBackup);
    EXPECT_NE(*secondBackup, *firstBackup);
    EXPECT_TRUE(QFile::exists(*firstBackup + QStringLiteral("/catalog.plist")));
}

TEST_F(CatalogTest, ACopiedPackageGetsACatalogIDOfItsOwn)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QString copy = home.file(QStringLiteral("Copy.vantorelle"));
    // A plain copy of the folder carries the same catalogID inside its catalog.plist, which is the
    // clash this test is about.
    std::filesystem::copy(
        package.toStdString(), copy.toStdString(), std::filesystem::copy_options::recursive);
    {
        auto original = open(package);
        // Open at the same time as its original.
        auto copied = open(copy);
        // The original was opened first and is still live with this identifier, so the copy is the
        // one that has to give way.
        ASSERT_TRUE(copied->catalogID());
        EXPECT_NE(copied->catalogID(), catalogID);
        EXPECT_EQ(original->catalogID(), catalogID);

        // Saving the original makes its backup, which records where it lives.
        rate(*original, first, 1);
        ASSERT_TRUE(test::waitUntil([&] { return original->isDocumentEdited(); }));
        ASSERT_FALSE(save(*original).error);
    }
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting());
    if (!xattrsWork(package))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    // Puts the original's identifier on the copy by hand, so that the case does not depend on
    // whether copying the folder carried extended attributes along.
    Identity::set(catalogID, copy, Identity::catalogIDKey);
    // Opened alone: its original still exists elsewhere under the same identifier.
    auto copied = open(copy);
    EXPECT_NE(copied->catalogID(), catalogID);
    // Closes the copy before the original is opened, so the last check is not mixed up with a
    // second live catalog from the same origin.
    copied.reset();
    // The original itself keeps its identifier.
    auto original = open(package);
    EXPECT_EQ(original->catalogID(), catalogID);
}

TEST_F(CatalogTest, AQuietWriteKeepsThePicturesOfItsItemsOnly)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    auto catalog = open(package);
    ImageLibrary& library = catalog->library();
    struct stat before { };
    ASSERT_EQ(::stat(package.toUtf8().constData(), &before), 0);
    // Moves the package's date 1000 seconds into the past. A write that left the current time on
    // the folder would then differ clearly from it, even on a file system with coarse dates.
    const utimbuf past { before.st_atime - 1000, before.st_mtime - 1000 };
    ::utime(package.toUtf8().constData(), &past);
    // Read again because utime sets whole seconds: the comparison at the end needs the date as the
    // file system now holds it, nanoseconds included.
    ASSERT_EQ(::stat(package.toUtf8().constData(), &before), 0);

    // An item added since the last save, a remade picture, a removed picture
    // of a kept item, and a rating the user did not save.
    const QUuid added = QUuid::createUuid();
    auto items = library.assets.get();
    items.append(ImageAsset(added, home.file(QStringLiteral("photos/c.jpg")), QStringLiteral("jpg")));
    library.assets.set(items);
    library.thumbnailStore.store(ThumbnailStore::fileName(added, QStringLiteral("jpg")), "picture new");
    library.thumbnailStore.store(ThumbnailStore::fileName(first, QStringLiteral("jpg")), "picture remade");
    library.thumbnailStore.removeCached(second);
    rate(*catalog, first, 5);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    EXPECT_TRUE(catalog->quietDirty());

    // The quiet write starts from the items of the last save. The first item's remade picture goes
    // in, and the second item's picture stays although it left the cache, because the item is
    // still there. The added item was never saved, so neither its record nor its picture is
    // written, and the unsaved rating stays out.
    catalog->writeQuietlyIfNeeded();
    EXPECT_FALSE(catalog->quietDirty());

    EXPECT_EQ(readBytes(thumb(package, idText(first))), "picture remade");
    EXPECT_EQ(readBytes(thumb(package, idText(second))), "picture " + idText(second).toUtf8());
    EXPECT_FALSE(QFile::exists(thumb(package, idText(added))));
    const PlistValue::Array tiles = rawCatalog(package).value(QStringLiteral("tiles")).toArray();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0].toDictionary().value(QStringLiteral("id")).toString(), idText(first));
    EXPECT_FALSE(tiles[0].toDictionary().contains(QStringLiteral("editedRating")));
    EXPECT_EQ(tiles[1].toDictionary().value(QStringLiteral("id")).toString(), idText(second));
    // No backup, and the package's date is as it was.
    EXPECT_FALSE(PreviousCopies::findByCatalogID(catalogID));
    // Creating or replacing an entry moves a folder's date on by itself, so an unchanged date
    // means that it was put back after the write.
    struct stat after { };
    ASSERT_EQ(::stat(package.toUtf8().constData(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // What was not written stays unsaved.
    EXPECT_TRUE(
        library.thumbnailStore.unsaved.contains(ThumbnailStore::fileName(added, QStringLiteral("jpg"))));
    EXPECT_FALSE(
        library.thumbnailStore.unsaved.contains(ThumbnailStore::fileName(first, QStringLiteral("jpg"))));
}

TEST_F(CatalogTest, AQuietWriteAfterASaveKeepsTheSavedAnnotationsAndLeavesAChangedPackageAlone)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QString plist = package + QStringLiteral("/catalog.plist");
    auto catalog = open(package);
    rate(*catalog, first, 3);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    ASSERT_FALSE(save(*catalog).error);

    // An unsaved rating and a quiet change: the quiet write keeps the saved rating.
    rate(*catalog, first, 5);
    catalog->library().viewMode.set(ViewMode::list);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    catalog->writeQuietlyIfNeeded();
    EXPECT_FALSE(catalog->quietDirty());
    const PlistValue::Dictionary written = rawCatalog(package);
    EXPECT_EQ(written.value(QStringLiteral("viewModeRaw")).toString(), QStringLiteral("list"));
    const PlistValue::Array tiles = written.value(QStringLiteral("tiles")).toArray();
    ASSERT_EQ(tiles.size(), 2);
    // Three values are in play: none at first, 3 from the save and 5 not yet saved. The quiet
    // write must carry the 3. A 5 would save an edit the user did not save, and no rating would
    // lose one that was.
    EXPECT_EQ(tiles[0].toDictionary().value(QStringLiteral("editedRating")).toInt64(), 3);
    EXPECT_TRUE(catalog->isDocumentEdited());

    // Written by someone else since: nothing is written quietly over it.
    CatalogData other = sample();
    // One item fewer makes the file shorter as well as newer, so the change by someone else does
    // not hinge on the date alone.
    other.tiles->removeLast();
    writeBytes(plist, CatalogFormat::encode(other));
    const QByteArray theirs = readBytes(plist);
    catalog->library().viewMode.set(ViewMode::thumbnails);
    catalog->writeQuietlyIfNeeded();
    EXPECT_EQ(readBytes(plist), theirs);
    // The change that could not be written stays pending instead of being dropped.
    EXPECT_TRUE(catalog->quietDirty());
}

TEST_F(CatalogTest, QuietWritesAreLeftOutForBackupsReadOnlyAndUnchangedCatalogs)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QByteArray before = readBytes(package + QStringLiteral("/catalog.plist"));
    auto catalog = open(package);
    catalog->writeQuietlyIfNeeded(); // nothing changed
    catalog->library().viewMode.set(ViewMode::list);
    // Made read-only after the quiet change, so there is something to write and it is this state
    // that holds it back.
    catalog->setOpenReadOnly(true, QStringLiteral("Ana’s computer"));
    catalog->writeQuietlyIfNeeded();
    EXPECT_EQ(readBytes(package + QStringLiteral("/catalog.plist")), before);
    EXPECT_TRUE(catalog->quietDirty());
    EXPECT_TRUE(catalog->savesAsOnly());
}

TEST_F(CatalogTest, AFailedSaveLeavesTheLastSavedVersionAndSaysWhy)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QString plist = package + QStringLiteral("/catalog.plist");
    const QByteArray before = readBytes(plist);
    auto catalog = open(package);
    rate(*catalog, first, 4);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    // Kept to compare after the failure. A failed save must not put the new rating into what the
    // catalog takes for saved, because later quiet writes are built on that.
    const std::optional<CatalogData> lastSaved = catalog->lastSavedData();

    Saved saved;
    {
        CatalogWriter::Calls calls;
        // Fails each write as a full disk does, by returning -1 with errno set to ENOSPC, which is
        // the value the message about the full disk depends on.
        calls.write = [](int, const void*, size_t, off_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        catalog->setWriterCalls(calls);
        saved = save(*catalog);
        // Taken out again so that the second save below fails because of the changed file and not
        // because of the full disk.
        catalog->setWriterCalls({});
    }
    ASSERT_TRUE(saved.error);
    DocumentError shown = catalog->willPresentError(saved.error);
    EXPECT_EQ(shown.domain, QStringLiteral("Vantorelle.save"));
    EXPECT_EQ(shown.code, 1);
    EXPECT_EQ(shown.description,
        QStringLiteral("The catalog “Trips” could not be saved because the disk is full."));
    EXPECT_EQ(shown.recoverySuggestion,
        QStringLiteral(
            "Your last saved version is unchanged. Free up some space on that disk and choose File ▸ "
            "Save again, or choose File ▸ Save As to save it somewhere else."));
    EXPECT_EQ(readBytes(plist), before);
    EXPECT_TRUE(catalog->isDocumentEdited());
    EXPECT_EQ(catalog->lastSavedData(), lastSaved);
    // The failed save must not leave the catalog counted as busy.
    EXPECT_FALSE(catalog->isStillWorking());

    // Someone else wrote the catalog since it was opened: it is left alone.
    writeBytes(plist, before + "changed");
    saved = save(*catalog);
    ASSERT_TRUE(saved.error);
    shown = catalog->willPresentError(saved.error);
    // Within the save domain, code 1 was the full disk and code 2 is a package changed by others,
    // so the two failures can be told apart without reading the text.
    EXPECT_EQ(shown.code, 2);
    EXPECT_EQ(shown.description,
        QStringLiteral(
            "“Trips” was not saved because it was changed on another computer or by another user after you "
            "opened it."));
    EXPECT_EQ(readBytes(plist), before + "changed");
    EXPECT_TRUE(catalog->isDocumentEdited());
}

// Run as an ordinary user by CatalogAsUserTest below (root may change any package).
TEST_F(CatalogTest, ACatalogTheUserMayNotChangeIsNotSavedAndSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may change any package";
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const QString plist = package + QStringLiteral("/catalog.plist");
    const QByteArray before = readBytes(plist);
    auto catalog = open(package);
    rate(*catalog, first, 4);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    // Listed with hidden entries before the attempts, so that the comparison at the end shows up
    // any temporary file a failed write left behind.
    const QStringList entries
        = QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray native = QFile::encodeName(package);
    // Takes the right to write from the package folder alone. The catalog file keeps its mode, but
    // no new file can be created beside it or put in its place.
    ASSERT_EQ(::chmod(native.constData(), 0555), 0);

    const Saved saved = save(*catalog);
    ASSERT_TRUE(saved.error);
    const DocumentError shown = catalog->willPresentError(saved.error);
    EXPECT_EQ(shown.domain, QStringLiteral("Vantorelle.save"));
    EXPECT_EQ(shown.description,
        QStringLiteral(
            "The catalog “Trips” could not be saved because the file or its folder cannot be changed."));
    EXPECT_TRUE(catalog->isDocumentEdited());

    // A quiet write fails without a word and stays to be done.
    catalog->library().viewMode.set(ViewMode::list);
    ASSERT_TRUE(catalog->quietDirty());
    catalog->writeQuietlyIfNeeded();
    EXPECT_TRUE(catalog->quietDirty());

    EXPECT_EQ(readBytes(plist), before);
    EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    ::chmod(native.constData(), 0755);
}

// Run as an ordinary user by CatalogAsUserTest below (root reads every package).
TEST_F(CatalogTest, ACatalogTheUserMayNotReadIsRefusedAndNamesItsFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every package";
    struct Case {
        const char* name;
        const char* closed; // inside the package; empty for the package itself
        // For a folder the bits mean other things than for a file: 0644 lets its owner list the
        // names but, without the execute bit, not reach anything inside.
        mode_t mode;
    };
    const Case cases[] = {
        { "package closed", "", 0 },
        { "package listed but not entered", "", 0644 },
        { "catalog closed", "/catalog.plist", 0 },
    };
    for (const Case& c : cases) {
        const QString package = makePackage(QString::fromLatin1(c.name), sample());
        const QByteArray closed = QFile::encodeName(package + QLatin1String(c.closed));
        struct stat st { };
        // The mode is kept so that it can be put back after the case. A folder left closed could
        // not be emptied by an ordinary user when the test's files are removed.
        ASSERT_EQ(::stat(closed.constData(), &st), 0);
        ASSERT_EQ(::chmod(closed.constData(), c.mode), 0);

        // Reading ahead reports a refusal of its own, not just a missing wrapper, so it can be
        // told apart from a catalog that was read and found damaged.
        EXPECT_TRUE(Catalog::preread(package).refused) << c.name;
        EXPECT_FALSE(Catalog::preread(package).wrapper) << c.name;
        Catalog catalog;
        try {
            catalog.open(package, QString::fromLatin1(Catalog::typeName));
            ADD_FAILURE() << c.name << ": opened";
        } catch (const DocumentError& error) {
            EXPECT_EQ(error.domain, QStringLiteral("Vantorelle.open")) << c.name;
            EXPECT_EQ(error.code, Catalog::readingRefused) << c.name;
            EXPECT_EQ(error.description,
                QStringLiteral("Vantorelle is not allowed to open the catalog “%1”.")
                    .arg(QLatin1String(c.name)));
            // The error names the package in all three cases, even when it is catalog.plist inside
            // it that is closed.
            EXPECT_EQ(error.filePath, package) << c.name;
        } catch (const std::exception& other) {
            ADD_FAILURE() << c.name << ": " << other.what();
        }
        ::chmod(closed.constData(), st.st_mode & 07777);
    }
}

TEST(CatalogAsUserTest, RefusalsOfAnOrdinaryUser)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // The tests are given by name, so renaming either of them means changing it here too. Both
    // skip themselves for user id 0, so when the suite runs as root this is where they do their
    // checks.
    EXPECT_TRUE(user.run({ QStringLiteral("CatalogTest.ACatalogTheUserMayNotChangeIsNotSavedAndSaysWhy"),
        QStringLiteral("CatalogTest.ACatalogTheUserMayNotReadIsRefusedAndNamesItsFolder") }));
}

TEST_F(CatalogTest, QuittingWaitsForASaveInFlight)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    auto catalog = open(package);
    rate(*catalog, first, 4);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));

    std::atomic<bool> hold { true };
    CatalogWriter::Calls calls;
    // Holds the save at the point where the catalog is encoded until the test lets go. This relies
    // on the save running on another thread: spinning on this one, it would never see hold
    // cleared.
    calls.reached = [&hold](CatalogWriter::Step step) {
        while (step == CatalogWriter::Step::encoded && hold)
            std::this_thread::yield();
    };
    catalog->setWriterCalls(calls);
    Saved saved;
    // Called directly because the save() helper would wait for the callback, which cannot come
    // while hold is set.
    catalog->save(*catalog->fileURL(), catalog->fileType(), Document::SaveOperation::save,
        [&saved](std::exception_ptr error) {
            saved.done = true;
            saved.error = error;
        });
    EXPECT_TRUE(catalog->isStillWorking());
    // With the save held up, waiting 100 milliseconds must run out and say so. Once hold is
    // cleared, the same call has to succeed.
    EXPECT_FALSE(PackageWrites::waitBeforeQuitting(std::chrono::milliseconds(100)));
    hold = false;
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting(std::chrono::seconds(5)));
    // The end of the write and the callback are two events. The wait above covers the first, while
    // done is set by the second.
    ASSERT_TRUE(test::waitUntil([&] { return saved.done; }));
    EXPECT_FALSE(saved.error);
    EXPECT_FALSE(catalog->isDocumentEdited());
}

TEST_F(CatalogTest, ADamagedCatalogOffersItsBackup)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    {
        auto catalog = open(package);
        rate(*catalog, first, 4);
        ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
        ASSERT_FALSE(save(*catalog).error);
    }
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting());
    const std::optional<QString> backup = PreviousCopies::findByCatalogID(catalogID);
    ASSERT_TRUE(backup);
    // Begins like a binary property list but has no valid content after that, so the damage shows
    // only when the content is decoded.
    writeBytes(package + QStringLiteral("/catalog.plist"), "bplist00 damaged");

    Catalog damaged;
    try {
        damaged.open(package, QString::fromLatin1(Catalog::typeName));
        FAIL() << "a damaged catalog opened";
    } catch (const DocumentError& error) {
        if (!xattrsWork(package))
            GTEST_SKIP() << "this file system keeps no extended attributes";
        // The backup travels with the error. What is offered must be the very one that the save
        // above left under this catalog's identifier.
        EXPECT_EQ(Catalog::offeredBackup(error), backup);
        EXPECT_EQ(error.description, QStringLiteral("This catalog cannot be opened because it is damaged."));
        EXPECT_EQ(
            error.recoveryOptions, (QStringList { QStringLiteral("Open Backup"), QStringLiteral("Cancel") }));
    } catch (const CatalogError& error) {
        // Without extended attributes the backup is found by its original path.
        FAIL() << "no backup offered: " << error.what();
    }

    // A catalog opened from the backups folder gets an identifier of its own later.
    Catalog fromBackup;
    fromBackup.open(*backup, QString::fromLatin1(Catalog::typeName));
    // The backup's record came from the original catalog. Taking its identifier over would leave
    // two catalogs with one identity, so there is none at first, and the catalog can be saved only
    // under a new place.
    EXPECT_FALSE(fromBackup.catalogID());
    EXPECT_TRUE(fromBackup.savesAsOnly());
}

TEST_F(CatalogTest, AFolderThatIsNoCatalogIsNotCalledDamaged)
{
    // The folder lies next to a proper package and holds a file but no catalog.plist. It must be
    // reported as no catalog, with no word of damage.
    const QString plain
        = QFileInfo(makePackage(QStringLiteral("Trips"), sample())).path() + QStringLiteral("/Holiday");
    ASSERT_TRUE(QDir().mkpath(plain));
    writeBytes(plain + QStringLiteral("/beach.jpg"), "not really a picture");
    Catalog catalog;
    try {
        catalog.open(plain, QString::fromLatin1(Catalog::typeName));
        FAIL() << "a plain folder opened as a catalog";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.code, Catalog::notACatalog);
        EXPECT_EQ(error.description, QString::fromUtf8("\u201CHoliday\u201D is not a Vantorelle catalog."));
    }
}

TEST_F(CatalogTest, APackageReadAheadOpensWithoutTheBackupOffer)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    Catalog::Preread preread;
    preread.url = package;
    // The package itself is readable here, so the error below comes from this flag alone.
    preread.refused = true;
    try {
        Catalog::openPreread(preread, std::nullopt);
        FAIL() << "a refused package opened";
    } catch (const DocumentError& error) {
        EXPECT_EQ(error.domain, QStringLiteral("Vantorelle.open"));
        // Codes count within their domain: 2 is a refused reading here, while under
        // Vantorelle.save it stands for a catalog that others have changed.
        EXPECT_EQ(error.code, 2);
        EXPECT_EQ(
            error.description, QStringLiteral("Vantorelle is not allowed to open the catalog “Trips”."));
        EXPECT_TRUE(error.recoverySuggestion.startsWith(
            QStringLiteral("You need permission to read the folder “") + package + QStringLiteral("”")));
        EXPECT_TRUE(error.recoverySuggestion.endsWith(QStringLiteral(" The catalog has not been changed.")));
        EXPECT_TRUE(error.recoveryOptions.isEmpty()); // no button that cannot act
        EXPECT_EQ(error.filePath, package);
    }
    preread.refused = false;
    // Neither refused nor read: without a wrapper there is nothing to open, and the error is a
    // plain CatalogError instead of one made for showing.
    EXPECT_THROW(Catalog::openPreread(preread, std::nullopt), CatalogError);

    preread.wrapper = FileWrapper::read(package);
    preread.stamp = CatalogStamp::of(package);
    // No marker was found, which is not the same as not having looked. The catalog keeps the two
    // apart with an optional inside an optional: prereadMarker() below has a value, and that value
    // is empty.
    preread.marker = std::nullopt;
    auto catalog = Catalog::openPreread(preread, std::nullopt);
    EXPECT_EQ(catalog->fileURL(), package);
    EXPECT_EQ(catalog->fileType(), QString::fromLatin1(Catalog::typeName));
    EXPECT_EQ(catalog->diskStamp(), preread.stamp);
    ASSERT_TRUE(catalog->prereadMarker());
    EXPECT_FALSE(*catalog->prereadMarker());
    EXPECT_EQ(catalog->library().assets->size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));

    // Save stays enabled for an edited catalog whose package is there and
    // whose window shows no sheet.
    EXPECT_FALSE(catalog->saveCommandEnabled(false, false));
    rate(*catalog, first, 2);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
    EXPECT_TRUE(catalog->saveCommandEnabled(false, false));
    EXPECT_FALSE(catalog->saveCommandEnabled(false, true));
    std::filesystem::remove_all(package.toStdString());
    EXPECT_FALSE(catalog->saveCommandEnabled(false, false));
    // The package is gone and the second argument is true, each of which turned the command off
    // above. With the first argument true it is enabled all the same.
    EXPECT_TRUE(catalog->saveCommandEnabled(true, true));
}

TEST_F(CatalogTest, AMovedRootIsFollowedAndWrittenQuietly)
{
    const QString pictures = home.file(QStringLiteral("Pictures"));
    QDir().mkpath(pictures + QStringLiteral("/x"));
    CatalogData data = sample();
    QList<CatalogTile> tiles = *data.tiles;
    tiles[0].path = pictures + QStringLiteral("/x/1.jpg");
    // This path begins with the same letters as the root but lies in another folder. A bare
    // comparison of text would turn PicturesOld/2.jpg into PhotosOld/2.jpg, so roots have to be
    // matched by whole folder names.
    tiles[1].path = home.file(QStringLiteral("PicturesOld/2.jpg"));
    data.tiles = tiles;
    // The bookmark has to be made while the folder still has its old name. The rename comes after
    // the package is written, so the stored path is out of date and only the bookmark leads to the
    // new one.
    data.accessRoots = QList<CatalogAccessRoot> { { Bookmark::make(pictures), pictures } };
    const QString package = makePackage(QStringLiteral("Trips"), data);
    const QString photos = home.file(QStringLiteral("Photos"));
    ASSERT_TRUE(QDir().rename(pictures, photos));

    auto catalog = open(package);
    const ImageLibrary& library = catalog->library();
    ASSERT_EQ(library.accessRoots().size(), 1);
    EXPECT_EQ(library.accessRoots().at(0).path, photos);
    EXPECT_EQ(library.assets->at(0).path(), photos + QStringLiteral("/x/1.jpg"));
    EXPECT_EQ(library.assets->at(1).path(), home.file(QStringLiteral("PicturesOld/2.jpg")));
    // The renewed bookmark reaches the package quietly.
    EXPECT_TRUE(catalog->quietDirty());
    EXPECT_FALSE(catalog->isDocumentEdited());
}

TEST_F(CatalogTest, ASaveThatClaimsTheMarkerKeepsRefreshingIt)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    auto catalog = open(package);
    // Shortened so that several refreshes fit into the time the test is ready to wait.
    catalog->setInUseRefreshInterval(std::chrono::milliseconds(50));
    // Opening alone does not start the refreshing, so what is seen after the save comes from the
    // claim made by Save As.
    EXPECT_FALSE(catalog->isRefreshingInUse());

    // Save As claims the new package; its marker must then be refreshed, or
    // other computers take the catalog as free after a while.
    const QString moved = home.file(QStringLiteral("Trips 2.vantorelle"));
    rate(*catalog, first, 2);
    ASSERT_FALSE(save(*catalog, moved, Document::SaveOperation::saveAs).error);
    EXPECT_TRUE(catalog->isRefreshingInUse());
    ASSERT_TRUE(test::waitUntil([&] { return CatalogInUse::read(moved).has_value(); }));
    EXPECT_EQ(CatalogInUse::read(moved)->session, catalog->inUseSession());
    // Finding the marker once would prove only the first claim. With the file deleted, it can come
    // back only through a later refresh.
    QFile::remove(CatalogInUse::markerPath(moved));
    EXPECT_TRUE(test::waitUntil([&] { return CatalogInUse::read(moved).has_value(); }));

    // Stopped before the wait below, so that no new refresh begins while the last writes finish
    // and the folder is about to go.
    catalog->stopInUseRefresh();
    EXPECT_FALSE(catalog->isRefreshingInUse());
    PackageWrites::waitBeforeQuitting();
}

TEST_F(CatalogTest, ABackupOrAReadOnlyCatalogClaimsNothing)
{
    // The backups folder lies under the test's data home. Its path is made relative to home
    // because makePackage puts home in front of the name it is given.
    const QString backup = makePackage(
        QDir(home.path())
            .relativeFilePath(QDir(PreviousCopies::folder()).filePath(QStringLiteral("Trips - backup"))),
        sample());
    const QString shared = makePackage(QStringLiteral("Trips"), sample());
    auto fromBackups = open(backup);
    auto readOnly = open(shared);
    readOnly->setOpenReadOnly(true, QStringLiteral("studio"));
    for (Catalog* catalog : { fromBackups.get(), readOnly.get() }) {
        catalog->claimInUse();
        EXPECT_FALSE(catalog->isRefreshingInUse()) << catalog->fileURL()->toStdString();
    }
    // Marker writes may run in the background, so finding none means something only after they
    // have had time to end.
    ASSERT_TRUE(PackageWrites::waitBeforeQuitting());
    EXPECT_FALSE(CatalogInUse::read(backup).has_value());
    EXPECT_FALSE(CatalogInUse::read(shared).has_value());
}

TEST_F(CatalogTest, WritingTheMarkerKeepsThePackageDate)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    auto catalog = open(package);
    // Leaves the access time as it is and gives the package a modification date with odd
    // nanoseconds. Putting the date back in whole seconds would lose the 123456789 and fail the
    // check.
    const timespec old[2] = { { 0, UTIME_OMIT }, { 1600000000, 123456789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, package.toUtf8().constData(), old, 0), 0);
    const std::optional<QDateTime> dated = PackageDate::of(package);
    catalog->setFileModificationDate(dated);

    catalog->claimInUse();
    ASSERT_TRUE(PackageWrites::waitBeforeQuitting());
    ASSERT_TRUE(CatalogInUse::read(package).has_value());
    struct stat st { };
    ASSERT_EQ(::stat(package.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    // A change of the document's own date could still be queued, so it is delivered before the
    // date is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(catalog->fileModificationDate(), dated);
    catalog->stopInUseRefresh();
}

TEST_F(CatalogTest, StoredRatingsBeyondTheStarsAreKeptAndShownAsRatings)
{
    // Edits of 9 and -3 stars, and files that claimed -7 and 2^31 + 5.
    const QString package = makePackage(QStringLiteral("Trips"), sample(), [&](PlistValue::Dictionary& root) {
        PlistValue::Array tiles = root.value(QStringLiteral("tiles")).toArray();
        // Builds the metadata of an item whose file claimed this rating, apart from the rating the
        // user edited.
        const auto withFileRating = [](qint64 rating) {
            AssetMetadata meta;
            ExtendedMetadata ext;
            ext.setRating(rating);
            meta.extendedMetadata = ext;
            return meta.toPlist();
        };
        PlistValue::Dictionary a = tiles[0].toDictionary();
        a.insert(QStringLiteral("editedRating"), PlistValue(qint64(9)));
        a.insert(QStringLiteral("metadata"), withFileRating(-7));
        tiles[0] = PlistValue(a);
        PlistValue::Dictionary b = tiles[1].toDictionary();
        b.insert(QStringLiteral("editedRating"), PlistValue(qint64(-3)));
        // This is 2147483653, just past what a 32-bit integer holds. Cut down to 32 bits it would
        // come back as -2147483643, so the value must stay 64 bits wide all the way through.
        b.insert(QStringLiteral("metadata"), withFileRating((qint64(1) << 31) + 5));
        tiles[1] = PlistValue(b);
        root.insert(QStringLiteral("tiles"), PlistValue(tiles));
    });
    {
        auto catalog = open(package);
        const ImageLibrary& library = catalog->library();
        ASSERT_EQ(library.assets->size(), 2);
        // The edits stay as stored; what is shown is a rating.
        EXPECT_EQ(library.editedRatings->value(first), 9);
        EXPECT_EQ(library.editedRatings->value(second), -3);
        // Limits apply when a rating is shown, not when it is stored: the 9 appears as 5 stars and
        // the -3 as 0, while both stay in editedRatings as they were read.
        EXPECT_EQ(library.effectiveRating(library.assets->at(0)), 5);
        EXPECT_EQ(library.effectiveRating(library.assets->at(1)), 0);
        EXPECT_FALSE(catalog->isDocumentEdited());
        // A file's own rating stays as read in its record.
        EXPECT_EQ(library.assets->at(1).extendedMetadata()->rating(), (qint64(1) << 31) + 5);

        // A save for another reason writes the stored numbers back unchanged.
        catalog->library().editedCaptions.set({ { second, QStringLiteral("Boats") } });
        ASSERT_TRUE(test::waitUntil([&] { return catalog->isDocumentEdited(); }));
        EXPECT_FALSE(save(*catalog).error);
    }
    EXPECT_TRUE(PackageWrites::waitBeforeQuitting());
    const PlistValue::Array tiles = rawCatalog(package).value(QStringLiteral("tiles")).toArray();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0].toDictionary().value(QStringLiteral("editedRating")).toInt64(), 9);
    EXPECT_EQ(tiles[1].toDictionary().value(QStringLiteral("editedRating")).toInt64(), -3);

    auto again = open(package);
    const ImageLibrary& library = again->library();
    rate(*again, first, std::nullopt);
    // With the edit gone, the file's own -7 counts and is shown as 0. An edit of -1, set next, is
    // kept as -1, so not every negative number becomes 0.
    EXPECT_EQ(library.effectiveRating(library.assets->at(0)), 0);
    rate(*again, first, -1);
    EXPECT_EQ(library.effectiveRating(library.assets->at(0)), -1);
}

TEST_F(CatalogTest, OpeningReadsTheCatalogAloneAndPicturesWhenAskedFor)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    const auto sparse = [](const QString& path) {
        // Creates a file that is twice the picture limit in length but, being sparse, takes up
        // next to no disk space. O_EXCL makes the step fail if the name is already taken.
        const int fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(CatalogPackage::pictureLimit) * 2), 0);
        ::close(fd);
    };
    // A picture far too large (tried before the good one), the leftover of a
    // killed save, a folder, a FIFO and a link among the pictures.
    const QString thumbnails = package + QStringLiteral("/Thumbnails/");
    sparse(thumbnails + idText(second) + QStringLiteral(".heic"));
    sparse(package + QStringLiteral("/.vantorelle-saving-0123-catalog.plist"));
    QDir().mkpath(thumbnails + QStringLiteral("deep"));
    writeBytes(thumbnails + QStringLiteral("deep/inside.jpg"), "deep");
    // Opening a FIFO for reading normally blocks until someone writes to it, so touching this
    // entry without care would hang the test.
    ASSERT_EQ(::mkfifo((thumbnails + QStringLiteral("fifo.jpg")).toUtf8().constData(), 0600), 0);
    writeBytes(home.file(QStringLiteral("outside.jpg")), "outside");
    ASSERT_EQ(::symlink(home.file(QStringLiteral("outside.jpg")).toUtf8().constData(),
                  (thumbnails + QStringLiteral("link.jpg")).toUtf8().constData()),
        0);

    auto catalog = open(package);
    const ThumbnailStore& store = catalog->library().thumbnailStore;
    EXPECT_TRUE(store.children.isEmpty());
    // This is a list of names taken without reading the pictures, so the oversized .heic is still
    // in it. The folder, the FIFO and the link are not, as they are no regular files.
    EXPECT_EQ(store.onDisk.toSet(),
        (QSet<QString> { idText(first) + QStringLiteral(".jpg"), idText(second) + QStringLiteral(".jpg"),
            idText(second) + QStringLiteral(".heic") }));
    EXPECT_EQ(store.cachedData(first), "picture " + idText(first).toUtf8());
    // The second item has two candidates. The .heic is over the limit and is passed over, so the
    // .jpg is what comes back.
    EXPECT_EQ(store.cachedData(second), "picture " + idText(second).toUtf8());
    EXPECT_TRUE(store.children.isEmpty());

    // Save As takes every picture it can read, one at a time, and nothing else.
    const QString moved = home.file(QStringLiteral("Moved.vantorelle"));
    ASSERT_FALSE(save(*catalog, moved, Document::SaveOperation::saveAs).error);
    // The ids are random, so which picture comes first by name differs from run to run. The
    // smaller and the larger id give the expected order.
    EXPECT_EQ(QDir(moved + QStringLiteral("/Thumbnails"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList { std::min(idText(first), idText(second)) + QStringLiteral(".jpg"),
            std::max(idText(first), idText(second)) + QStringLiteral(".jpg") }));
    EXPECT_EQ(readBytes(thumb(moved, idText(first))), "picture " + idText(first).toUtf8());
    EXPECT_EQ(readBytes(thumb(moved, idText(second))), "picture " + idText(second).toUtf8());
    EXPECT_FALSE(QFile::exists(moved + QStringLiteral("/.vantorelle-saving-0123-catalog.plist")));
    // Read from the new place from now on.
    QFile::remove(thumb(package, idText(first)));
    EXPECT_EQ(catalog->library().thumbnailStore.cachedData(first), "picture " + idText(first).toUtf8());
}

TEST_F(CatalogTest, AMarkerOrCatalogThatIsAFifoNeverHoldsOpeningUp)
{
    const QString package = makePackage(QStringLiteral("Trips"), sample());
    // A FIFO without a writer would block a plain open for reading. Here it must simply count as
    // no marker, and the catalog itself must still open.
    ASSERT_EQ(::mkfifo(CatalogInUse::markerPath(package).toUtf8().constData(), 0600), 0);
    const Catalog::Preread preread = Catalog::preread(package);
    EXPECT_FALSE(preread.marker);
    EXPECT_TRUE(preread.wrapper);
    auto catalog = open(package);
    EXPECT_EQ(catalog->library().assets->size(), 2);

    const QString fifo = makePackage(QStringLiteral("Fifo"), sample());
    // The regular file has to go first, because mkfifo fails on a name that already exists.
    QFile::remove(fifo + QStringLiteral("/catalog.plist"));
    ASSERT_EQ(::mkfifo((fifo + QStringLiteral("/catalog.plist")).toUtf8().constData(), 0600), 0);
    auto damaged = std::make_unique<Catalog>();
    // An unreadable record must end in an error, not in a wait. No save has left a backup for this
    // catalog, so the plain CatalogError comes through instead of an offer.
    EXPECT_THROW(damaged->open(fifo, QString::fromLatin1(Catalog::typeName)), CatalogError);
}
