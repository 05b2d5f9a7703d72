#include "GridFixture.h"
#include "grid/TileBadges.h"
#include "library/ExtendedMetadata.h"

#include <QHelpEvent>
#include <QToolTip>

using namespace vt;
using namespace vt::gridtest;

namespace {

// The tip the viewport shows for a point, or an empty text.
QString tipAt(CollectionGridView& view, QPoint point)
{
    QHelpEvent event(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &event);
    // A point without a tip leaves the event ignored.
    return event.isAccepted() ? QToolTip::text() : QString();
}

} // namespace

// Each badge over a picture answers with what it means; a tile with a file
// state answers with its state's words everywhere, its badges included.
TEST_F(GridFixture, EveryBadgeTellsWhatItMeans)
{
    make(4);
    QList<ImageAsset> items = library.assets.get();
    // A photo with a trusted place, and one with a clock but no zone.
    ExtendedMetadata placed;
    placed.setLatitude(47.0);
    placed.setLongitude(8.0);
    placed.setGpsTrustChoice(QStringLiteral("trust"));
    AssetMetadata record = *items[0].metadata();
    record.extendedMetadata = placed;
    items[0].setMetadata(record);
    ExtendedMetadata clockOnly;
    clockOnly.setCaptureClock(QStringLiteral("2024:06:15 14:10:40"));
    record.extendedMetadata = clockOnly;
    items[3].setMetadata(record);
    // A video, whose changes stay in the catalog.
    ImageAsset clip(QUuid::createUuid(), QStringLiteral("/grid-tips/clip.mp4"), QStringLiteral("mp4"));
    items[1] = clip;
    library.assets.set(items);
    library.tileDetails.set(TileDetails::fileName | TileDetails::locationBadge | TileDetails::clockBadge
        | TileDetails::clockBadgeChosen);
    library.missingIDs.set({ id(2) });
    QCoreApplication::processEvents();
    ASSERT_TRUE(library.tileDetailValues(library.assets.get().at(0)).hasLocation);
    ASSERT_TRUE(library.tileDetailValues(library.assets.get().at(3)).timeUncertain);

    const QRect photo = view->tileRect(0);
    const QRect video = view->tileRect(1);
    const QRect missing = view->tileRect(2);
    const QRect unsure = view->tileRect(3);
    const QPoint picture(6, 6); // the picture square's corner within a tile
    const struct {
        const char* name;
        QPoint point;
        const char* tip;
    } cases[] = {
        { "location badge", photo.topLeft() + picture + QPoint(14, 14), "Has a location" },
        { "clock badge", unsure.topLeft() + picture + QPoint(14, 160 - 14), "The capture time is uncertain" },
        { "where a clock badge would be", photo.topLeft() + picture + QPoint(14, 160 - 14), "" },
        { "catalog-only badge", video.topLeft() + picture + QPoint(80, 14),
            "Changes are saved in the catalog only" },
        { "a picture without a badge", photo.topLeft() + picture + QPoint(80, 80), "" },
        { "a missing file's badge", missing.topLeft() + picture + QPoint(160 - 14, 14), "File not found" },
        { "a missing file's picture", missing.topLeft() + picture + QPoint(80, 80), "File not found" },
    };
    for (const auto& c : cases) {
        const QString tip = tipAt(*view, c.point);
        if (*c.tip == 0) {
            EXPECT_TRUE(tip.isEmpty()) << c.name << ": " << tip.toStdString();
        } else {
            EXPECT_TRUE(tip.startsWith(QString::fromUtf8(c.tip))) << c.name << ": " << tip.toStdString();
        }
    }
    EXPECT_EQ(library.fileStateWords(id(2)).left(14), QStringLiteral("File not found"));
    QToolTip::hideText();
}
