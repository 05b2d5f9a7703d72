#include "slideshow/ui/SlideshowVideoView.h"

#include "slideshow/SlideshowTileGeometry.h"
#include "slideshow/ui/SlideshowQtPlayer.h"
#include "support/QuarterClip.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::QuarterClip;

// A tile's video is drawn turned once: by the file's own turn, then the
// user's. The frame kept is as the file stores it; each stored quarter shows
// where FFmpeg shows it, turned on by the user's turns.
TEST(SlideshowVideoViewTest, AFrameIsDrawnTurnedOnceByTheFilesTurnAndTheUsers)
{
    test::TempFolder folder;
    struct Case {
        int rotate; // the display rotation stored in the file
        int turns; // the user's
    };
    const Case cases[] = { { 0, 1 }, { 90, 0 }, { 90, 1 }, { 180, 3 }, { 270, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotate " << c.rotate << " turns " << c.turns);
        const QString clip = QuarterClip::make(folder, c.rotate);
        ASSERT_FALSE(clip.isEmpty());
        const std::optional<int> own = QuarterClip::turnsShownByFFmpeg(folder, clip);
        ASSERT_TRUE(own);
        const int shownTurns = (*own + c.turns) & 3;
        const QSize shown = shownTurns & 1 ? QuarterClip::stored.transposed() : QuarterClip::stored;

        SlideshowQtPlayer player(true);
        player.load(clip); // paused on its first frame
        ASSERT_TRUE(test::waitUntil([&] { return !player.frame().isNull(); }));
        EXPECT_EQ(player.frame().size(), QuarterClip::stored) << "no frame is turned as a picture";

        SlideshowVideoView view;
        view.resize(400, 400);
        view.setSizing(SlideshowSizing::scaleToFit, 1);
        view.setPlayer(&player);
        view.setQuarterTurns(c.turns);
        const QRectF rect = SlideshowTileGeometry::rect(
            QSizeF(shown), QRectF(0, 0, 400, 400), 1, SlideshowSizing::scaleToFit);
        EXPECT_EQ(view.videoRect(), rect);
        const QImage drawn = view.grab().toImage();
        const QPointF centres[4] = { { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.75, 0.75 }, { 0.25, 0.75 } };
        for (int at = 0; at < 4; ++at) {
            const QPoint pixel(int(rect.x() + centres[at].x() * rect.width()),
                int(rect.y() + centres[at].y() * rect.height()));
            EXPECT_EQ(
                QuarterClip::quarterOf(drawn.pixelColor(pixel)), QuarterClip::quarterShownAt(at, shownTurns))
                << "at " << at;
        }
    }
}

// A clip larger than its tile: each frame drawn was made a picture once, at
// the size the tile draws it, never on the window thread.
TEST(SlideshowVideoViewTest, EachFrameShownIsMadeOnceAtTheTilesSizeOffTheWindowThread)
{
    test::TempFolder folder;
    const QString clip = folder.file(QStringLiteral("large.mp4"));
    QProcess make;
    make.start(test::findTool(QStringLiteral("ffmpeg")),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc2=size=1280x720:rate=25:duration=2"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip });
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0);

    SlideshowVideoView view;
    view.resize(320, 240);
    view.setSizing(SlideshowSizing::scaleToFit, 1);
    SlideshowQtPlayer player(true);
    view.setPlayer(&player);
    view.show();
    player.load(clip);
    player.play();
    const QSize drawn = (QSizeF(320, 180) * view.devicePixelRatioF()).toSize();
    ASSERT_TRUE(test::waitUntil([&] { return player.isFinished(); }));
    ASSERT_TRUE(test::waitUntil([&] { return player.frame().size() == drawn; }))
        << player.frame().width() << " x " << player.frame().height();
    const VideoFramePictures::Counts counts = player.pictureCounts();
    EXPECT_GE(counts.shown, 10);
    EXPECT_LE(counts.converted, counts.shown + 1) << "frames made that were never shown";
    EXPECT_EQ(counts.convertedOnMainThread, 0);
    EXPECT_LE(counts.pixelsConverted, qint64(counts.converted) * drawn.width() * drawn.height());
}

} // namespace
} // namespace vt
