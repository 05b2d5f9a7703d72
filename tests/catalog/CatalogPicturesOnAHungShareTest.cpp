#include "CatalogTestFiles.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogWork.h"
#include "edits/UndoRunner.h"
#include "infopane/InfoPaneModel.h"
#include "library/FieldTexts.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "library/ThumbnailStore.h"
#include "previews/CatalogPictures.h"
#include "previews/PictureEncoding.h"
#include "support/HungShare.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

using namespace vt;
using test::idText;
using test::TempFolder;
using test::writeBytes;

namespace {

// A catalog of two items whose stored pictures are still in its package, on a
// share the test makes stop answering.
class CatalogPicturesOnAHungShareTest : public ::testing::Test {
public:
    TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    test::HungShare share;
    QList<QUuid> ids;
    QByteArray picture;

    // The package, made beside the share and reached through it.
    QString makePackage()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        picture = PictureEncoding::encode(image)->data;
        CatalogData data;
        data.catalogID = idText(QUuid::createUuid());
        data.tiles = QList<CatalogTile>();
        const QString package = share.backing() + QStringLiteral("/Trips.vantorelle");
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        for (int i = 0; i < 2; ++i) {
            ids << QUuid::createUuid();
            CatalogTile tile;
            tile.id = idText(ids.last());
            tile.path = home.file(QStringLiteral("photos/%1.jpg").arg(i));
            data.tiles->append(tile);
            writeBytes(package + QStringLiteral("/Thumbnails/")
                    + ThumbnailStore::fileName(ids.last(), ThumbnailStore::jpg()),
                picture);
        }
        writeBytes(package + QStringLiteral("/catalog.plist"), CatalogFormat::encode(data));
        return share.mountPoint() + QStringLiteral("/Trips.vantorelle");
    }

    std::unique_ptr<Catalog> open(const QString& package)
    {
        auto catalog = std::make_unique<Catalog>();
        catalog->open(package, QString::fromLatin1(Catalog::typeName));
        catalog->makeWindowControllers();
        EXPECT_TRUE(test::waitUntil([&] { return catalog->isReadyForEdits(); }));
        return catalog;
    }

    // Lets the share answer after 20 s unless the test says it has looked:
    // a look held on the main thread by the share then ends, and fails.
    struct Answerer {
        test::HungShare& share;
        std::promise<void> looked {};
        std::thread thread { [this, seen = looked.get_future()] {
            seen.wait_for(std::chrono::seconds(20));
            share.answer();
        } };
        ~Answerer()
        {
            looked.set_value();
            thread.join();
        }
    };
};

// The info pane's thumbnail size and a tile's picture, asked while the
// package's share does not answer, leave the main thread at once; the size and
// the picture arrive once the share answers.
TEST_F(CatalogPicturesOnAHungShareTest, ThePaneAndTheTilesNeverReadThePackageOnTheMainThread)
{
    if (!share.skipReason().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(share.skipReason()));
        GTEST_SKIP() << share.skipReason().toStdString();
    }
    auto catalog = open(makePackage());
    ImageLibrary& library = catalog->library();
    const ImageAsset* first = library.item(ids.at(0));
    const ImageAsset* second = library.item(ids.at(1));
    ASSERT_TRUE(first && second);
    const ThumbnailStore& store = library.thumbnailStore;
    ASSERT_TRUE(store.onDisk.contains(ThumbnailStore::fileName(ids.at(0), ThumbnailStore::jpg())));
    ASSERT_FALSE(store.heldData(ids.at(0)));

    share.hang();
    std::optional<QImage> tile;
    bool tileDone = false;
    {
        Answerer answerer { share };
        // Nothing shows for the size until it is known, never a wrong one.
        EXPECT_EQ(InfoPaneModel::thumbnailSize(*first, library), std::nullopt);
        catalog->work().pictures().thumbnail(*second, 64, [&](std::optional<QImage> image) {
            tile = std::move(image);
            tileDone = true;
        });
        EXPECT_TRUE(share.isHung());
        EXPECT_FALSE(tileDone);
        // Asked again while the read waits: still nothing, and no second read held.
        EXPECT_EQ(InfoPaneModel::thumbnailSize(*first, library), std::nullopt);
        EXPECT_TRUE(share.isHung());
    }
    share.answer();
    const QString size = FieldTexts::byteText(picture.size(), FieldTexts::ByteStyle::infoPane);
    EXPECT_TRUE(test::waitUntil([&] { return InfoPaneModel::thumbnailSize(*first, library) == size; }));
    ASSERT_TRUE(test::waitUntil([&] { return tileDone; }));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->size(), QSize(40, 30));
    // The picture was read, not made again: it stays in the package.
    EXPECT_TRUE(store.onDisk.contains(ThumbnailStore::fileName(ids.at(1), ThumbnailStore::jpg())));
}

// Taking out items whose pictures are kept for undo (their files are gone)
// leaves the main thread at once while the package's share does not answer,
// and so does undo before a save: the removal of the pictures is called off,
// and nothing is read.
TEST_F(CatalogPicturesOnAHungShareTest, TakingOutItemsAndUndoNeverReadTheirPicturesOnTheMainThread)
{
    if (!share.skipReason().isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(share.skipReason()));
        GTEST_SKIP() << share.skipReason().toStdString();
    }
    auto catalog = open(makePackage());
    ImageLibrary& library = catalog->library();
    // Both files gone, as the window's check finds them.
    library.missingIDs.set({ ids.at(0), ids.at(1) });
    const ThumbnailStore& store = library.thumbnailStore;

    share.hang();
    {
        Answerer answerer { share };
        LibraryRemoval::removeFromCatalog(library, { ids.at(0), ids.at(1) }, QStringLiteral("test"));
        EXPECT_TRUE(share.isHung());
        EXPECT_TRUE(library.assets->isEmpty());
        UndoRunner::performUndo(library);
        EXPECT_TRUE(share.isHung());
        EXPECT_EQ(library.assets->size(), 2);
    }
    share.answer();
    for (const QUuid& id : ids)
        EXPECT_TRUE(store.onDisk.contains(ThumbnailStore::fileName(id, ThumbnailStore::jpg())));
    EXPECT_TRUE(store.unsavedDeletes.isEmpty());
    EXPECT_EQ(store.cachedData(ids.at(0)), picture);
}

} // namespace
