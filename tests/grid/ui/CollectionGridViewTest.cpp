#include "grid/ui/CollectionGridView.h"

#include "GridFixture.h"
#include "grid/ui/GridVideoController.h"
#include "library/LabelSwatches.h"
#include "library/LibraryViewSettings.h"
#include "platform/CommandResponder.h"
#include "platform/ui/CommandWindow.h"
#include "support/QuarterClip.h"

#include <algorithm>
#include <cmath>

#include <QMediaPlayer>
#include <QProcess>
#include <QScrollBar>
#include <QThread>
#include <QVideoFrame>

#include <atomic>
#include <cmath>

using namespace vt;
using namespace vt::gridtest;

TEST_F(GridFixture, ItemSizeAndColumnsFollowTheLibrary)
{
    make(10);
    const double line = CollectionGridView::captionLineHeight(TileTextSize::small);
    EXPECT_EQ(view->itemSize(), QSizeF(172, 172 + line + 8));
    EXPECT_EQ(view->columnCount(), 4);
    library.tileDetails.set(TileDetails::fileName | TileDetails::rating | TileDetails::title);
    LibraryViewSettings::setThumbnailSize(library, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->itemSize(), QSizeF(312, 312 + 3 * line + 8));
    EXPECT_EQ(view->columnCount(), 2); // (768 - 32 + 16) / 328
    library.tileDetails.set(TileDetails::locationBadge);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->itemSize(), QSizeF(312, 312));
}

TEST_F(GridFixture, TheCurrentItemIsSpoken)
{
    make(4);
    QList<ImageAsset> items = library.assets.get();
    items[1].setLabel(LabelColor::red);
    library.assets.set(items);
    library.missingIDs.set({ id(1) });
    library.selectSingle(id(1));
    QCoreApplication::processEvents();
    const QString spoken = view->spokenLabel(1);
    EXPECT_TRUE(spoken.startsWith(QStringLiteral("IMG_0001.JPG, label Red, "))) << spoken.toStdString();
    EXPECT_EQ(view->accessibleDescription(), spoken);
    // A file type that cannot hold annotations keeps its changes in the catalog.
    ImageAsset raw(QUuid::createUuid(), QStringLiteral("/x/a.xyz"), QStringLiteral("xyz"));
    library.assets.set({ raw });
    QCoreApplication::processEvents();
    EXPECT_EQ(view->spokenLabel(0),
        QStringLiteral("a.xyz, ") + library.fileStateWords(raw.id())
            + QStringLiteral(", changes saved in the catalog only"));
}

TEST_F(GridFixture, AFileCheckThatChangesEveryItemLooksOnlyAtTheTilesInView)
{
    make(3000);
    const qsizetype inView
        = qsizetype(view->columnCount()) * (view->height() / int(view->itemSize().height()) + 2);
    ASSERT_LT(inView, 100);
    // A drive gone: every item missing at once.
    QSet<QUuid> all;
    for (const ImageAsset& item : library.assets.get())
        all.insert(item.id());
    qsizetype before = view->fileStateLooks();
    library.missingIDs.set(all);
    QCoreApplication::processEvents();
    EXPECT_GT(view->fileStateLooks(), before);
    EXPECT_LE(view->fileStateLooks() - before, inView);
    // Far down the list, one note more is looked for in the tiles in view there.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    before = view->fileStateLooks();
    library.fileNotes.set({ { id(2990), FileNote::offline(QStringLiteral("Archive")) } });
    QCoreApplication::processEvents();
    EXPECT_GT(view->fileStateLooks(), before);
    EXPECT_LE(view->fileStateLooks() - before, inView);
}

TEST_F(GridFixture, AnItemChangedInPlaceLeavesNoEarlierListHeld)
{
    make(50);
    library.selectSingle(id(7));
    QCoreApplication::processEvents();
    ImageLibrary::Items before = library.assets.get();
    ImageLibrary::Items after = before;
    after[3].setLabel(LabelColor::red);
    library.assets.set(after);
    after = {};
    QCoreApplication::processEvents();
    ASSERT_EQ(view->indexOf(id(7)), 7);
    // Every value of the earlier list but one is in the new list too: a view
    // holding the earlier list holds that one value twice.
    EXPECT_TRUE(before.isDetached());
}

TEST_F(GridFixture, SelectionChangesNeverRebuildTheList)
{
    make(10);
    const int syncs = view->syncCount();
    library.selectSingle(id(3));
    QCoreApplication::processEvents();
    library.syncSelectionFromGrid(ids({ 1, 2 }), id(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->syncCount(), syncs);
    // A new label keeps the identifiers: one narrow reload of that item.
    QList<ImageAsset> items = library.assets.get();
    items[4].setLabel(LabelColor::blue);
    library.assets.set(items);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->lastSyncKind(), GridSync::Kind::sameIDs);
    EXPECT_EQ(view->lastReloaded(), QSet<QUuid> { id(4) });
}

TEST_F(GridFixture, ASelectedTileDrawsItsLabelledCaptionReadably)
{
    make(3);
    QList<ImageAsset> items = library.assets.get();
    for (ImageAsset& item : items)
        item.setLabel(LabelColor::blue);
    library.assets.set(items);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view->setPalette(palette);
    library.selectSingle(id(1));
    QCoreApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const QColor blue = LabelSwatches::displayColor(LabelColor::blue);
    // More than half the way from the tile's ground to the label's blue.
    const auto bluePixels = [&](const QRect& area) {
        const QColor ground = shot.pixelColor(area.topLeft());
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
        };
        int near = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                near += distance(shot.pixelColor(x, y), blue) < distance(blue, ground) / 2 ? 1 : 0;
        return near;
    };
    EXPECT_GT(bluePixels(view->captionRect(2)), 0); // not selected: the label's colour
    EXPECT_EQ(bluePixels(view->captionRect(1)), 0);
}

TEST_F(GridFixture, DownArrowInTenItemsOfFourColumns)
{
    make(10);
    const QList<std::pair<int, std::optional<int>>> cases { { 5, 9 }, { 6, 9 }, { 8, std::nullopt },
        { 9, std::nullopt }, { 1, 5 } };
    for (const auto& [from, to] : cases) {
        library.selectSingle(id(from));
        key(Qt::Key_Down);
        EXPECT_EQ(library.selectedIDs.get(), ids({ to.value_or(from) })) << from;
    }
}

TEST_F(GridFixture, ArrowsCollapseAMultipleSelection)
{
    make(10);
    library.syncSelectionFromGrid(ids({ 4, 5, 6 }), id(5));
    key(Qt::Key_Right);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 6 }));
    EXPECT_EQ(library.anchorID.get(), id(6));
    // Up on the first row does nothing and keeps the selection.
    library.syncSelectionFromGrid(ids({ 1, 2 }), id(1));
    key(Qt::Key_Up);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 1, 2 }));
    key(Qt::Key_Left);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 0 }));
    key(Qt::Key_Left);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 0 }));
    // Nothing selected: the first item.
    library.deselectAll();
    key(Qt::Key_Right);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 0 }));
}

TEST_F(GridFixture, ShiftExtendsFromTheFixedEnd)
{
    make(10);
    library.selectSingle(id(4));
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 4, 5, 6, 7 }));
    EXPECT_EQ(library.anchorID.get(), id(7));
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 4, 5, 6 }));
    // A Shift-click keeps the fixed end at 4.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, centre(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(library.selectedIDs.get(), ids({ 2, 3, 4 }));
    // After a plain click elsewhere, Shift-Down starts anew from the clicked item.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(library.selectedIDs.get(), ids({ 1 }));
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 1, 2, 3, 4, 5 }));
}

TEST_F(GridFixture, PageKeysScrollWithoutSelecting)
{
    make(200);
    EXPECT_EQ(view->scrollOffset(), 0);
    key(Qt::Key_End);
    const int end = view->verticalScrollBar()->maximum();
    EXPECT_GT(end, 0);
    EXPECT_EQ(view->scrollOffset(), end);
    key(Qt::Key_Home);
    EXPECT_EQ(view->scrollOffset(), 0);
    key(Qt::Key_PageDown);
    EXPECT_EQ(view->scrollOffset(), int(std::lround(0.9 * view->viewport()->height())));
    EXPECT_TRUE(library.selectedIDs.get().isEmpty());
    EXPECT_TRUE(view->selectionScrolledAway());
    // The first arrow only clears the scrolled-away state; the second selects item 0.
    key(Qt::Key_Down);
    EXPECT_TRUE(library.selectedIDs.get().isEmpty());
    EXPECT_FALSE(view->selectionScrolledAway());
    key(Qt::Key_Down);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 0 }));
    EXPECT_TRUE(view->viewport()->rect().contains(view->tileRect(0)));
    key(Qt::Key_Home);
    key(Qt::Key_PageUp);
    EXPECT_EQ(view->scrollOffset(), 0);
}

TEST_F(GridFixture, TwoSingleClicksOnTheNameStartARename)
{
    make(10);
    const QPoint name = view->captionRect(2).center();
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, name);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 2 }));
    EXPECT_FALSE(view->renamePending()); // it was not the sole selection before
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, name, QApplication::doubleClickInterval() + 50);
    EXPECT_TRUE(view->renamePending());
    EXPECT_TRUE(waitUntil([&] { return view->isRenaming(); }));
}

TEST_F(GridFixture, ASmallMoveIsAClickAndALargerOneReorders)
{
    make(10);
    // Moving 4 points or less: an ordinary click.
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(0));
    move(centre(0) + QPoint(4, 0));
    EXPECT_FALSE(view->insertionBarVisible());
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, centre(0) + QPoint(4, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(library.selectedIDs.get(), ids({ 0 }));

    // Moving 5 points: the bar follows; releasing between tiles 2 and 3 moves tile 0 there.
    const QUuid first = id(0);
    const QUuid third = id(2);
    const QPoint gap = (view->tileRect(2).center() + view->tileRect(3).center()) / 2;
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(0), 400);
    move(centre(0) + QPoint(5, 0));
    EXPECT_TRUE(view->insertionBarVisible());
    move(gap);
    EXPECT_TRUE(view->insertionBarVisible());
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, gap);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->insertionBarVisible());
    EXPECT_EQ(id(2), first);
    EXPECT_EQ(id(1), third);
}

TEST_F(GridFixture, DoubleClickOnAMissingItemDoesNotOpenIt)
{
    make(10);
    library.missingIDs.set({ id(2) });
    QCoreApplication::processEvents();
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(2));
    QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(library.viewMode.get(), ViewMode::thumbnails);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 2 }));
    if (QMessageBox* box = openAlert())
        box->reject();
    // A double click whose first press was on another tile opens nothing.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(4), 400);
    QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(3));
    EXPECT_EQ(library.viewMode.get(), ViewMode::thumbnails);
    // An item whose file is fine opens in the media view.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(3), 400);
    QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(3));
    EXPECT_EQ(library.viewMode.get(), ViewMode::media);
    EXPECT_EQ(library.selectedIDs.get(), ids({ 3 }));
}

TEST(GridVideoTest, AShortMovieplaysInItsTileAndStopsWhenScrolledAway)
{
    const QString ffmpeg = vt::test::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    vt::test::TempFolder folder;
    const QString movie = folder.file(QStringLiteral("clip.mp4"));
    QProcess make;
    make.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=duration=2:size=320x240:rate=25"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie });
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    drawPictures();
    ImageLibrary library;
    CatalogPictures catalogPictures(library);
    library.tileDetails.set(TileDetails::fileName);
    LibraryViewSettings::setThumbnailSize(library, 160);
    QList<ImageAsset> items = pictures(200);
    ImageAsset clip(
        QUuid::createUuid(), movie, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    items.prepend(clip);
    library.assets.set(items);
    CollectionGridView view(library, catalogPictures);
    view.resize(768, 500);
    view.show();
    QCoreApplication::processEvents();

    library.gridPlayingID.set(clip.id());
    EXPECT_EQ(view.videoController().hostID(), clip.id());
    if (!waitUntil([&] { return view.videoController().framesShown() > 2; }))
        GTEST_SKIP() << "no video frames in this environment";
    EXPECT_FALSE(view.videoController().frame().isNull());
    // Scrolled half out it keeps playing; wholly out, it stops.
    view.verticalScrollBar()->setValue(view.tileRect(0).height() / 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(library.gridPlayingID.get(), clip.id());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(library.gridPlayingID.get(), std::nullopt);
    EXPECT_EQ(view.videoController().hostID(), std::nullopt);
    EXPECT_FALSE(view.videoController().isPlaying());
    waitUntil([&] { return view.picturesInFlight() == 0; });
    settle();
}

// A clip larger than its tile: each frame drawn was made a picture once, at
// the size the tile draws it, never on the window thread.
TEST(GridVideoTest, EachFrameShownIsMadeOnceAtTheTilesSizeOffTheWindowThread)
{
    vt::test::TempFolder folder;
    const QString movie = folder.file(QStringLiteral("large.mp4"));
    QProcess make;
    make.start(vt::test::findTool(QStringLiteral("ffmpeg")),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc2=duration=2:size=1280x720:rate=25"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie });
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0);

    drawPictures();
    ImageLibrary library;
    CatalogPictures catalogPictures(library);
    LibraryViewSettings::setThumbnailSize(library, 200);
    const ImageAsset clip(
        QUuid::createUuid(), movie, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    library.assets.set({ clip });
    CollectionGridView view(library, catalogPictures);
    view.resize(600, 400);
    view.show();
    QCoreApplication::processEvents();
    library.gridPlayingID.set(clip.id());
    GridVideoController& video = view.videoController();
    ASSERT_TRUE(waitUntil([&] { return library.gridPlaybackEnded; }));
    const QRect tile = view.tileRect(0);
    const double side = (tile.width() - 12) * view.devicePixelRatioF();
    ASSERT_FALSE(video.frame().isNull());
    EXPECT_LE(video.frame().width(), std::ceil(side));
    EXPECT_GE(video.frame().width(), side - 3);
    const std::optional<VideoFramePictures::Counts> counts = video.pictureCounts();
    ASSERT_TRUE(counts);
    EXPECT_GE(counts->shown, 10);
    EXPECT_LE(counts->converted, counts->shown + 1) << "frames made that were never shown";
    EXPECT_EQ(counts->convertedOnMainThread, 0);
    EXPECT_LE(
        counts->pixelsConverted, qint64(counts->converted) * std::ceil(side) * std::ceil(side * 9 / 16 + 1));
    library.gridPlayingID.set(std::nullopt);
    waitUntil([&] { return view.picturesInFlight() == 0; });
    settle();
}

namespace {

// A catalog window as far as commands go: it answers every action and notes it.
struct CommandRecorder : QWidget, CommandWindow, CommandResponder {
    QStringList sent;
    CommandResponder* windowCommands() override { return this; }
    bool answers(const QString&) const override { return true; }
    void perform(const MenuItemState& item) override { sent << item.action; }
};

// Puts a view into a window for the length of a scope, and takes it out again.
struct InWindow {
    QWidget& view;
    InWindow(QWidget& v, QWidget& window)
        : view(v)
    {
        view.setParent(&window);
        window.resize(800, 600);
        window.show();
    }
    ~InWindow() { view.setParent(nullptr); }
};

} // namespace

TEST_F(GridFixture, DoubleClickOnAMissingItemOffersLocateMissing)
{
    make(10);
    CommandRecorder window;
    const InWindow inWindow(*view, window);
    view->show();
    QStringList& sent = window.sent;
    library.missingIDs.set({ id(2) });
    library.selectSingle(id(5));
    QCoreApplication::processEvents();
    // A double click arrives as a press and release, then the double click.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(2));
    QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, centre(2));
    QMessageBox* box = openAlert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("File not found"));
    EXPECT_EQ(box->informativeText(),
        QStringLiteral("\u201CIMG_0002.JPG\u201D may have been moved or deleted. Choose Locate Missing\u2026 "
                       "to find it."));
    button(box, QStringLiteral("Locate Missing\u2026"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(library.selectedIDs.get(), ids({ 2 }));
    EXPECT_EQ(sent, QStringList { QStringLiteral("relocateSelected:") });
}

TEST(GridVideoTest, APlayingMovieIsTurnedLikeItsPicture)
{
    const QString ffmpeg = vt::test::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    vt::test::TempFolder folder;
    const QString movie = folder.file(QStringLiteral("halves.mp4"));
    // Red on the left, blue on the right.
    QProcess make;
    make.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("color=c=red:s=160x120:d=2"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=blue:s=160x120:d=2"),
            QStringLiteral("-filter_complex"), QStringLiteral("hstack"), QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"), movie });
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    drawPictures();
    ImageLibrary library;
    CatalogPictures catalogPictures(library);
    library.tileDetails.set(TileDetails::fileName);
    LibraryViewSettings::setThumbnailSize(library, 160);
    ImageAsset clip(
        QUuid::createUuid(), movie, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    library.assets.set({ clip });
    library.editedOrientations.set({ { clip.id(), 6 } }); // one quarter turn clockwise
    CollectionGridView view(library, catalogPictures);
    view.resize(400, 400);
    view.show();
    QCoreApplication::processEvents();
    library.gridPlayingID.set(clip.id());
    EXPECT_EQ(view.videoController().quarterTurns(), 1);
    if (!waitUntil([&] { return view.videoController().framesShown() > 2; }))
        GTEST_SKIP() << "no video frames in this environment";
    QCoreApplication::processEvents();
    const QImage shot = view.viewport()->grab().toImage();
    const QRect tile = view.tileRect(0);
    const QRect square(tile.x() + 6, tile.y() + 6, tile.width() - 12, tile.width() - 12);
    const QColor top = shot.pixelColor(square.center().x(), square.top() + square.height() / 8);
    const QColor bottom = shot.pixelColor(square.center().x(), square.bottom() - square.height() / 8);
    // Turned, the left (red) half is on top and the right (blue) half below.
    EXPECT_GT(top.red(), 150);
    EXPECT_LT(top.blue(), 100);
    EXPECT_GT(bottom.blue(), 150);
    EXPECT_LT(bottom.red(), 100);
    waitUntil([&] { return view.picturesInFlight() == 0; });
    settle();
}

// The player's renderer waits 300 ms at most for a frame to be taken. A first
// picture that takes longer to make (its converter is set up then) leaves the
// tile's video playing all the same.
TEST(GridVideoTest, AVideoPlaysWhenItsFirstPictureTakesLongerThanThePlayerWaits)
{
    const QString ffmpeg = vt::test::findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    vt::test::TempFolder folder;
    const QString movie = folder.file(QStringLiteral("sound.mp4"));
    QProcess make;
    make.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=duration=3:size=320x180:rate=25"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=330:duration=3"), QStringLiteral("-shortest"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie });
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    ImageLibrary library;
    std::atomic<int> pictures { 0 }; // made on the pictures' worker
    GridVideoController video(library, nullptr, [&pictures](const QVideoFrame& frame, const QSize&) {
        if (pictures++ == 0)
            QThread::msleep(1000); // slow work, as long as three of the renderer's waits
        return frame.toImage();
    });
    const QUuid id = QUuid::createUuid();
    video.play(id, movie, 0);
    ASSERT_TRUE(video.player());
    ASSERT_TRUE(waitUntil([&] { return video.player()->position() > 1000; }))
        << "stuck at " << video.player()->position() << " ms, status " << int(video.player()->mediaStatus());
    EXPECT_TRUE(video.isPlaying());
    EXPECT_TRUE(waitUntil([&] { return !video.frame().isNull() && video.framesShown() >= 2; }))
        << "later frames are not shown: " << video.framesShown();
    video.stop();
}

// A video in its tile is drawn turned once: by the file's own turn, then the
// catalog's. The frame kept is as the file stores it; each stored quarter
// shows where FFmpeg shows it, turned on by the item's turns.
TEST(GridVideoTest, AVideoStoredTurnedIsDrawnTurnedOnceByItsOwnTurnAndTheItems)
{
    using vt::test::QuarterClip;
    vt::test::TempFolder folder;
    struct Case {
        int rotate; // the display rotation stored in the file
        int orientation; // the catalog's
        int turns; // the clockwise quarter turns of that orientation
    };
    const Case cases[] = { { 90, 1, 0 }, { 90, 6, 1 }, { 0, 6, 1 }, { 270, 3, 2 } };
    drawPictures();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotate " << c.rotate << " orientation " << c.orientation);
        const QString clip = QuarterClip::make(folder, c.rotate);
        ASSERT_FALSE(clip.isEmpty());
        const std::optional<int> own = QuarterClip::turnsShownByFFmpeg(folder, clip);
        ASSERT_TRUE(own);
        const int shownTurns = (*own + c.turns) & 3;

        ImageLibrary library;
        CatalogPictures catalogPictures(library);
        LibraryViewSettings::setThumbnailSize(library, 300);
        ImageAsset item(
            QUuid::createUuid(), clip, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
        library.assets.set({ item });
        if (c.orientation != 1)
            library.editedOrientations.set({ { item.id(), c.orientation } });
        CollectionGridView view(library, catalogPictures);
        view.resize(400, 400);
        view.show();
        QCoreApplication::processEvents();
        library.gridPlayingID.set(item.id());
        EXPECT_EQ(view.videoController().quarterTurns(), c.turns);
        ASSERT_TRUE(waitUntil([&] { return view.videoController().framesShown() > 0; }));
        // Made at the tile's size, in the stored shape.
        const QSize made = view.videoController().frame().size();
        EXPECT_NEAR(double(made.width()) / made.height(),
            double(QuarterClip::stored.width()) / QuarterClip::stored.height(), 0.02)
            << "a frame is turned as a picture";
        QCoreApplication::processEvents();

        const QImage shot = view.viewport()->grab().toImage();
        const QRect tile = view.tileRect(0);
        const QRectF square(tile.x() + 6, tile.y() + 6, tile.width() - 12, tile.width() - 12);
        QSizeF shown = QSizeF(shownTurns & 1 ? QuarterClip::stored.transposed() : QuarterClip::stored);
        shown.scale(square.size(), Qt::KeepAspectRatio);
        const QRectF rect(square.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        const QPointF centres[4] = { { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.75, 0.75 }, { 0.25, 0.75 } };
        for (int at = 0; at < 4; ++at) {
            const QPoint pixel(int(rect.x() + centres[at].x() * rect.width()),
                int(rect.y() + centres[at].y() * rect.height()));
            EXPECT_EQ(
                QuarterClip::quarterOf(shot.pixelColor(pixel)), QuarterClip::quarterShownAt(at, shownTurns))
                << "at " << at;
        }
        library.gridPlayingID.set(std::nullopt);
        waitUntil([&] { return view.picturesInFlight() == 0; });
        settle();
    }
}

TEST_F(GridFixture, ChangedItemsAreFoundWithoutComparingEveryTileAndEveryFallbackKeepsTheChange)
{
    make(300);
    const int walks = view->tileWalks();
    QList<ImageAsset> items = library.assets.get();
    items[4].setLabel(LabelColor::blue);
    items[250].setLabel(LabelColor::red);
    library.assets.set(items);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->tileWalks(), walks);
    EXPECT_EQ(view->lastSyncKind(), GridSync::Kind::sameIDs);
    EXPECT_EQ(view->lastReloaded(), (QSet<QUuid> { id(4), id(250) }));
    EXPECT_EQ(view->shownItems().at(250).label(), LabelColor::red);

    // Two assignments before the grid looks: both changes are found.
    items = library.assets.get();
    items[10].setLabel(LabelColor::green);
    library.assets.set(items);
    items[20].setLabel(LabelColor::pink);
    library.assets.set(items);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->tileWalks(), walks);
    EXPECT_EQ(view->lastReloaded(), (QSet<QUuid> { id(10), id(20) }));

    // Changed where the list is, the library cannot tell which item changed:
    // every tile is compared, and the change is not lost.
    library.assets.modify([](ImageLibrary::Items& all) { all[6].setLabel(LabelColor::green); });
    QCoreApplication::processEvents();
    EXPECT_EQ(view->tileWalks(), walks + 1);
    EXPECT_EQ(view->lastSyncKind(), GridSync::Kind::sameIDs);
    EXPECT_EQ(view->lastReloaded(), QSet<QUuid> { id(6) });
    EXPECT_EQ(view->shownItems().at(6).label(), LabelColor::green);

    // A reversed list changes more places than are noted: the tiles follow the new order.
    items = library.assets.get();
    std::reverse(items.begin(), items.end());
    const QUuid first = items.first().id();
    library.assets.set(items);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->tileWalks(), walks + 2);
    EXPECT_NE(view->lastSyncKind(), GridSync::Kind::sameIDs);
    EXPECT_EQ(view->shownItems().first().id(), first);

    // A filtered grid is not the library's list: it compares its own tiles.
    const auto red = std::find_if(library.assets->cbegin(), library.assets->cend(),
        [](const ImageAsset& item) { return item.label() == LabelColor::red; });
    ASSERT_NE(red, library.assets->cend());
    library.hiddenLabelClasses.set({ ImageLibrary::labelClass(*red) });
    QCoreApplication::processEvents();
    const int filteredWalks = view->tileWalks();
    items = library.assets.get();
    const qsizetype last = items.size() - 1;
    items[last].setLabel(LabelColor::orange);
    library.assets.set(items);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->tileWalks(), filteredWalks + 1);
    EXPECT_EQ(view->shownItems().last().label(), LabelColor::orange);
}
