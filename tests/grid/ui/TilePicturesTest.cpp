#include "grid/ui/TilePictures.h"

#include "GridFixture.h"
#include "previews/ThumbnailCache.h"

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
