#include "CatalogTestFiles.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/PackageWrites.h"
#include "edits/UndoRunner.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "library/ThumbnailStore.h"
#include "library/UndoableAction.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

using namespace vt;
using test::idText;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

namespace {

// A catalog of two items whose files are gone, with their pictures in its
// package: taking an item out keeps its picture for undo, since the file
// cannot give a new one.
class CatalogRemovedPicturesTest : public ::testing::Test {
public:
    TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    QUuid first = QUuid::createUuid();
    QUuid second = QUuid::createUuid();
    QString package = home.file(QStringLiteral("Trips.vantorelle"));

    void SetUp() override
    {
        CatalogData data;
        data.catalogID = idText(QUuid::createUuid());
        data.tiles = QList<CatalogTile>();
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        for (const QUuid& id : { first, second }) {
            CatalogTile tile;
            tile.id = idText(id);
            tile.path = home.file(QStringLiteral("gone/") + idText(id) + QStringLiteral(".jpg"));
            data.tiles->append(tile);
            writeBytes(thumb(package, id), picture(id));
        }
        writeBytes(package + QStringLiteral("/catalog.plist"), CatalogFormat::encode(data));
    }

    void TearDown() override { PackageWrites::waitBeforeQuitting(); }

    static QString thumb(const QString& package, const QUuid& id)
    {
        return package + QStringLiteral("/Thumbnails/") + ThumbnailStore::fileName(id, ThumbnailStore::jpg());
    }
    static QByteArray picture(const QUuid& id) { return "picture " + idText(id).toUtf8(); }

    std::unique_ptr<Catalog> open()
    {
        auto catalog = std::make_unique<Catalog>();
        catalog->open(package, QString::fromLatin1(Catalog::typeName));
        catalog->makeWindowControllers();
        EXPECT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
        // Both files gone, as the window's check finds them.
        catalog->library().missingIDs.set({ first, second });
        return catalog;
    }

    static bool save(Catalog& catalog, const QString& url, Document::SaveOperation operation)
    {
        bool done = false;
        std::exception_ptr error;
        catalog.save(url, catalog.fileType(), operation, [&](std::exception_ptr e) {
            done = true;
            error = e;
        });
        EXPECT_TRUE(test::waitUntil([&] { return done; }));
        return done && !error;
    }

    // Whether the pictures the last removal kept have been read.
    static bool readsDone(const Catalog& catalog)
    {
        const std::optional<UndoableAction>& undo = catalog.library().undoAction.get();
        const auto* removal = undo ? undo->as<UndoableAction::RemoveFromGrid>() : nullptr;
        if (!removal)
            return false;
        for (const RestorableAsset& record : removal->restorables)
            if (!record.thumbnail || !record.thumbnail->inPackage || !record.thumbnail->inPackage->done())
                return false;
        return true;
    }
};

// Undo puts the picture back into the package in each order of the removal,
// the read of the picture, a save in place, a save to a new place and undo;
// once the read is done and a save has run, the file is gone from the package
// until undo, and nothing is left behind by either save.
TEST_F(CatalogRemovedPicturesTest, UndoPutsThePictureBackWhicheverSaveCameBetween)
{
    enum class Between { nothing, saveInPlace, saveAfterTheRead, saveAsAfterTheRead };
    const struct {
        const char* name;
        Between between;
    } cases[] = {
        { "undo at once", Between::nothing },
        { "a save in place, at once", Between::saveInPlace },
        { "a save in place once the picture is read", Between::saveAfterTheRead },
        { "a save to a new place once the picture is read", Between::saveAsAfterTheRead },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        package = home.file(QStringLiteral("Trips %1.vantorelle").arg(++round));
        SetUp();
        auto catalog = open();
        ImageLibrary& library = catalog->library();
        LibraryRemoval::removeFromCatalog(library, { first }, QStringLiteral("test"));
        ASSERT_EQ(library.item(first), nullptr);
        QString place = package;
        switch (c.between) {
        case Between::nothing:
            break;
        case Between::saveInPlace:
            ASSERT_TRUE(save(*catalog, place, Document::SaveOperation::save));
            break;
        case Between::saveAfterTheRead:
            ASSERT_TRUE(test::waitUntil([&] { return readsDone(*catalog); }));
            ASSERT_TRUE(save(*catalog, place, Document::SaveOperation::save));
            EXPECT_FALSE(QFile::exists(thumb(place, first)));
            break;
        case Between::saveAsAfterTheRead:
            ASSERT_TRUE(test::waitUntil([&] { return readsDone(*catalog); }));
            place = home.file(QStringLiteral("Moved %1.vantorelle").arg(round));
            ASSERT_TRUE(save(*catalog, place, Document::SaveOperation::saveAs));
            break;
        }
        UndoRunner::performUndo(library);
        ASSERT_NE(library.item(first), nullptr);
        EXPECT_EQ(library.thumbnailStore.cachedData(first), picture(first));
        ASSERT_TRUE(save(*catalog, place, Document::SaveOperation::save));
        EXPECT_EQ(readBytes(thumb(place, first)), picture(first));
        EXPECT_EQ(readBytes(thumb(place, second)), picture(second));
        EXPECT_EQ(
            QDir(place + QStringLiteral("/Thumbnails")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// A removal that is not undone leaves no picture of its item in the package
// once its read is done and the catalog saved, in place or elsewhere.
TEST_F(CatalogRemovedPicturesTest, APictureNoUndoCallsBackIsRemovedByTheNextSave)
{
    auto catalog = open();
    ImageLibrary& library = catalog->library();
    LibraryRemoval::removeFromCatalog(library, { first }, QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return readsDone(*catalog); }));
    ASSERT_TRUE(save(*catalog, package, Document::SaveOperation::save));
    EXPECT_FALSE(QFile::exists(thumb(package, first)));
    // Another undoable change takes the removal's place; a new package holds neither picture.
    LibraryRemoval::removeFromCatalog(library, { second }, QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return readsDone(*catalog); }));
    const QString moved = home.file(QStringLiteral("Moved.vantorelle"));
    ASSERT_TRUE(save(*catalog, moved, Document::SaveOperation::saveAs));
    EXPECT_EQ(
        QDir(moved + QStringLiteral("/Thumbnails")).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFile::exists(thumb(package, second)));
}

} // namespace
