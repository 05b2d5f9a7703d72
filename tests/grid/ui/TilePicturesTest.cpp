#include "grid/ui/TilePictures.h"

#include "GridFixture.h"
#include "previews/ThumbnailCache.h"
#include "support/AudioClips.h"

#include <QPixmap>
#include <QProcess>

#include <cmath>

using namespace vt;
using namespace vt::gridtest;

namespace {

// The pictures the tiles ask for.
class TilePicturesTest : public GridFixture { };

double distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

QByteArray jpeg(const QColor& colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The process's own picture maker instead of the drawn pictures, while the
// test runs; changed only while no picture is being made.
struct RealPictures {
    ThumbnailService::Maker before;
    RealPictures()
    {
        settle();
        QImageReader::supportedImageFormats();
        before = ThumbnailService::shared().maker;
        ThumbnailService::shared().maker = &ThumbnailService::make;
    }
    ~RealPictures()
    {
        settle();
        ThumbnailService::shared().maker = before;
    }
};

} // namespace

TEST_F(TilePicturesTest, OnlyTilesInViewAskForPictures)
{
    make(100000, QSize(1200, 800));
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    const int perScreen = view->columnCount() * (800 / int(view->itemSize().height()) + 2);
    EXPECT_GT(view->pictureRequests(), 0);
    EXPECT_LE(view->pictureRequests(), perScreen);
    key(Qt::Key_End);
    view->viewport()->repaint();
    EXPECT_LE(view->pictureRequests(), 2 * perScreen);
}

// The file's content was taken in anew (its changes read): the catalog dropped
// the item's pictures, keeping the old one as a stand-in. The tile shows the
// stand-in only until the picture made anew arrives, and asks for it at once.
TEST_F(TilePicturesTest, ATileWhosePictureWasDroppedShowsTheNewOneNotItsStandIn)
{
    // The stand-in would otherwise go after 30 s and hide a tile that never asks.
    QList<std::function<void()>> removals;
    catalogPictures.seams.scheduleStandInRemoval
        = [&removals](int, std::function<void()> removal) { removals << std::move(removal); };
    make(4);
    const QString key = view->pictureKey(at(0));
    ASSERT_TRUE(waitUntil([&] { return catalogPictures.cached(key).has_value(); }));
    const auto tileColour = [&] {
        const QImage shot = view->viewport()->grab().toImage();
        return shot.pixelColor(view->tileRect(0).center());
    };
    const QColor old = tileColour();
    ASSERT_LT(distance(old, catalogPictures.cached(key)->pixelColor(32, 24)), 40);

    // The picture the catalog has now is of another colour.
    const QColor now = QColor::fromHsv((old.hsvHue() + 180) % 360, 255, 255);
    library.thumbnailStore.put(jpeg(now), QStringLiteral("jpg"), id(0), false);
    EXPECT_EQ(catalogPictures.evictThumbnails(at(0).path(), true), 1);
    QList<ImageAsset> items = library.assets.get();
    items[0].raiseContentVersion();
    library.assets.set(items);
    QCoreApplication::processEvents();

    EXPECT_TRUE(waitUntil([&] { return distance(tileColour(), now) < 40; }))
        << "the tile still shows " << tileColour().name().toStdString();
    EXPECT_FALSE(ThumbnailCache::shared().standIn(key)); // the new picture took its place
    for (const auto& removal : removals)
        removal();
}

// Audio files made by ffmpeg, through the real picture maker: the one with
// cover art shows its cover; the one without is no error but its kind's symbol.
TEST_F(TilePicturesTest, AudioTilesShowTheirCoverArtElseTheirKindsSymbol)
{
    if (vt::test::findTool(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    vt::test::TempFolder folder;
    QString why;
    const vt::test::AudioClips clips = vt::test::AudioClips::make(folder, &why);
    ASSERT_FALSE(clips.bare.isEmpty()) << why.toStdString();
    const QString& bare = clips.bare;
    const QString& covered = clips.covered;
    const QColor coverColour = clips.coverColour;
    RealPictures real;

    library.tileDetails.set(TileDetails::fileName);
    LibraryViewSettings::setThumbnailSize(library, 160);
    const ImageAsset song(
        QUuid::createUuid(), bare, QStringLiteral("mp3"), std::nullopt, std::nullopt, MediaKind::audio);
    const ImageAsset album(
        QUuid::createUuid(), covered, QStringLiteral("mp3"), std::nullopt, std::nullopt, MediaKind::audio);
    library.assets.set({ song, album });
    view = std::make_unique<CollectionGridView>(library, catalogPictures);
    // A symbol of a colour no tile has otherwise.
    const QColor mark(255, 0, 255);
    QStringList asked;
    view->setSymbols([&](const QString& name, const QColor&) {
        asked << name;
        QPixmap drawn(20, 20);
        drawn.fill(mark);
        return QIcon(drawn);
    });
    view->resize(768, 500);
    view->show();
    QCoreApplication::processEvents();

    const auto square = [&](int index) {
        const QRect tile = view->tileRect(index);
        return QRect(tile.x() + 6, tile.y() + 6, tile.width() - 12, tile.width() - 12);
    };
    const auto marked = [&](const QImage& shot, int index) {
        int count = 0;
        const QRect area = square(index);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += distance(shot.pixelColor(x, y), mark) < 30 ? 1 : 0;
        return count;
    };
    QImage shot;
    const auto settled = [&] {
        shot = view->viewport()->grab().toImage();
        return view->picturesInFlight() == 0
            && distance(shot.pixelColor(square(1).center()), coverColour) < 40 && marked(shot, 0) > 0;
    };
    EXPECT_TRUE(waitUntil(settled)) << "cover tile shows "
                                    << shot.pixelColor(square(1).center()).name().toStdString()
                                    << ", the other " << marked(shot, 0) << " pixels of the symbol";
    EXPECT_EQ(asked, QStringList { QStringLiteral("music.note") });
    // The whole symbol, once, on the tile without cover art only.
    EXPECT_EQ(marked(shot, 0), 20 * 20);
    EXPECT_EQ(marked(shot, 1), 0);
    EXPECT_TRUE(view->pictures().cached(view->pictureKey(at(1))).has_value());
}
