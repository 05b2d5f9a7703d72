#include "grid/ui/CollectionGridView.h"

#include "../../library/LibraryFixtures.h"
#include "../../support/TestSupport.h"
#include "grid/ui/GridVideoController.h"
#include "library/ImageLibrary.h"
#include "previews/ThumbnailService.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDrag>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace vt;
using vt::test::picture;
using vt::test::waitUntil;

namespace {

// Pictures are drawn, not decoded: every file gives a small coloured picture at
// once, with its JPEG bytes as a real maker gives them.
void drawPictures()
{
    static const bool installed = [] {
        // The image plugins are loaded here, once, before workers use them.
        QImageReader::supportedImageFormats();
        ThumbnailService::shared().maker = [](const ThumbnailService::Request& request, bool*) {
            const QString& path = request.path;
            ThumbnailService::Result result;
            result.image = QImage(64, 48, QImage::Format_RGB32);
            result.image.fill(QColor::fromHsv(int(qHash(path) % 360), 160, 220));
            QBuffer buffer(&result.data);
            buffer.open(QIODevice::WriteOnly);
            result.image.save(&buffer, "JPG");
            result.ext = QStringLiteral("jpg");
            return std::optional<ThumbnailService::Result>(result);
        };
        QImage warm(8, 8, QImage::Format_RGB32);
        warm.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        warm.save(&buffer, "JPG");
        QImage::fromData(bytes);
        return true;
    }();
    Q_UNUSED(installed);
}

// Items in a folder of their own, so that no picture is in the memory cache yet.
QList<ImageAsset> pictures(int n)
{
    QList<ImageAsset> list;
    list.reserve(n);
    const QString folder
        = QStringLiteral("/grid-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
    for (int i = 0; i < n; ++i) {
        const QString path = folder + QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        ImageAsset asset(QUuid::createUuid(), path, QStringLiteral("jpg"));
        AssetMetadata record;
        record.pixelWidth = 4000;
        record.pixelHeight = 3000;
        record.extendedMetadata = ExtendedMetadata();
        asset.setMetadata(record);
        list << asset;
    }
    return list;
}

// Lets picture work still running end before the test does: the process must
// not exit while a picture is being made.
void settle()
{
    waitUntil(
        [] { return ThumbnailService::shared().active() == 0 && ThumbnailService::shared().waiting() == 0; });
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// A grid in a plain window: tiles of 172 points, four to a row at a width of 768.
struct GridFixture : ::testing::Test {
    ImageLibrary library;
    std::unique_ptr<CollectionGridView> view;

    void TearDown() override
    {
        if (view)
            waitUntil([&] { return view->picturesInFlight() == 0; });
        view.reset();
        settle();
    }

    void make(int count, QSize size = QSize(768, 500))
    {
        drawPictures();
        library.tileDetails.set(TileDetails::fileName);
        library.setThumbnailSize(160);
        library.assets.set(pictures(count));
        view = std::make_unique<CollectionGridView>(library);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->move(16, 50);
        view->resize(size);
        view->show();
        view->setFocus();
        QCoreApplication::processEvents();
    }
    const ImageAsset& at(int i) const { return library.cachedDisplayedAssets().at(i); }
    QUuid id(int i) const { return at(i).id(); }
    QSet<QUuid> ids(std::initializer_list<int> indexes) const
    {
        QSet<QUuid> set;
        for (int i : indexes)
            set.insert(id(i));
        return set;
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }
    QPoint centre(int i) const { return view->tileRect(i).center(); }
    QWidget* vp() const { return view->viewport(); }
    void move(QPoint to)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(vp()->mapToGlobal(to)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &event);
    }
};

} // namespace

namespace {

QMessageBox* openAlert()
{
    QMessageBox* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                found = box;
        return found != nullptr;
    });
    return found;
}

QAbstractButton* button(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST_F(GridFixture, ItemSizeAndColumnsFollowTheLibrary)
{
    make(10);
    const double line = CollectionGridView::captionLineHeight(TileTextSize::small);
    EXPECT_EQ(view->itemSize(), QSizeF(172, 172 + line + 8));
    EXPECT_EQ(view->columnCount(), 4);
    library.tileDetails.set(TileDetails::fileName | TileDetails::rating | TileDetails::title);
    library.setThumbnailSize(300);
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

TEST_F(GridFixture, DigitsSetLabelsAndRatings)
{
    make(10);
    // Option-3 with nothing selected is taken and does nothing; 3 alone is not taken.
    QKeyEvent alt3(QEvent::KeyPress, Qt::Key_3, Qt::AltModifier, QStringLiteral("3"));
    QApplication::sendEvent(view.get(), &alt3);
    EXPECT_TRUE(alt3.isAccepted());
    QKeyEvent plain3(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    QApplication::sendEvent(view.get(), &plain3);
    EXPECT_FALSE(plain3.isAccepted());

    library.syncSelectionFromGrid(ids({ 2, 3 }), id(2));
    QTest::keyClick(view.get(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(at(2).label(), LabelColor::pink);
    EXPECT_EQ(at(3).label(), LabelColor::pink);
    key(Qt::Key_0);
    EXPECT_EQ(at(2).label(), std::nullopt);
    QTest::keyClick(view.get(), Qt::Key_4, Qt::AltModifier);
    EXPECT_EQ(library.effectiveRating(at(3)), 4);
}

TEST_F(GridFixture, ReturnRenamesInPlace)
{
    make(10);
    std::optional<std::pair<QUuid, QString>> asked;
    view->renameRequested = [&](const QUuid& item, const QString& typed) { asked = { item, typed }; };
    // Two selected: taken, no edit.
    library.syncSelectionFromGrid(ids({ 1, 2 }), id(1));
    key(Qt::Key_Return);
    EXPECT_FALSE(view->isRenaming());
    // One selected: the base name is selected.
    library.selectSingle(id(1));
    key(Qt::Key_Return);
    ASSERT_TRUE(view->isRenaming());
    QLineEdit* editor = view->renameEditor();
    EXPECT_EQ(editor->text(), QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("IMG_0001"));
    // Escape puts the name back, renames nothing, and the grid keeps the focus.
    QTest::keyClicks(editor, QStringLiteral("zzz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(view->isRenaming());
    EXPECT_FALSE(asked);
    EXPECT_TRUE(view->hasFocus());
    // Typing a name and Return hands it over as typed.
    key(Qt::Key_Return);
    QTest::keyClicks(view->renameEditor(), QStringLiteral("Harbour "));
    QTest::keyClick(view->renameEditor(), Qt::Key_Return);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->first, id(1));
    EXPECT_EQ(asked->second, QStringLiteral("Harbour .JPG"));
    // Tab ends the edit and commits too.
    asked.reset();
    key(Qt::Key_Return);
    QTest::keyClick(view->renameEditor(), Qt::Key_Tab);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->second, QStringLiteral("IMG_0001.JPG"));
}

TEST_F(GridFixture, NoRenameOfAMissingFile)
{
    make(10);
    library.missingIDs.set({ id(3) });
    library.selectSingle(id(3));
    key(Qt::Key_Return);
    EXPECT_FALSE(view->isRenaming());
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

TEST_F(GridFixture, ALargerMoveOutsideTheWindowDragsFilesOut)
{
    make(10);
    int drags = 0;
    QList<QUrl> urls;
    view->dragStarter = [&](QDrag& drag) {
        ++drags;
        urls = drag.mimeData()->urls();
        return Qt::CopyAction;
    };
    std::optional<QList<QPair<QUuid, QString>>> payload;
    view->addTilePayload = [&](QMimeData&, const QList<QPair<QUuid, QString>>& items) { payload = items; };
    library.syncSelectionFromGrid(ids({ 1, 3 }), id(1));
    QCoreApplication::processEvents();
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(3));
    // Inside the window's area grown by 24 points: still a reorder.
    move(QPoint(-10, centre(3).y()));
    EXPECT_EQ(drags, 0);
    move(QPoint(-80, centre(3).y()));
    EXPECT_EQ(drags, 1);
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(-80, centre(3).y()));
    // The grabbed tile was selected: the whole selection goes, in catalog order.
    EXPECT_EQ(urls, (QList<QUrl> { QUrl::fromLocalFile(at(1).path()), QUrl::fromLocalFile(at(3).path()) }));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->size(), 2);
    // An unselected tile drags alone.
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(0), 400);
    move(QPoint(-80, centre(0).y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(-80, centre(0).y()));
    EXPECT_EQ(urls, QList<QUrl> { QUrl::fromLocalFile(at(0).path()) });
    // A missing item refuses the drag: no files go.
    library.missingIDs.set({ id(0) });
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->dragHasRedItem(id(0)));
    EXPECT_FALSE(view->dragHasRedItem(id(1)));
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

TEST_F(GridFixture, OnlyTilesInViewAskForPictures)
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

TEST_F(GridFixture, TileMenusFollowTheSelection)
{
    make(10);
    library.syncSelectionFromGrid(ids({ 1, 2, 3 }), id(1));
    // A secondary click inside the selection keeps it; Rename is off.
    std::unique_ptr<QMenu> inside(view->tileContextMenu(2));
    EXPECT_EQ(library.selectedIDs.get(), ids({ 1, 2, 3 }));
    auto find = [](QMenu* menu, const QString& title) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    };
    ASSERT_TRUE(find(inside.get(), QStringLiteral("Rename\u2026")));
    EXPECT_FALSE(find(inside.get(), QStringLiteral("Rename\u2026"))->isEnabled());
    // Outside the window: no Open With items, it starts with a separator and Copy is off.
    EXPECT_TRUE(inside->actions().first()->isSeparator());
    EXPECT_FALSE(find(inside.get(), QStringLiteral("Copy"))->isEnabled());
    // On an unselected tile it becomes the selection; Rename is on.
    std::unique_ptr<QMenu> outside(view->tileContextMenu(6));
    EXPECT_EQ(library.selectedIDs.get(), ids({ 6 }));
    EXPECT_TRUE(find(outside.get(), QStringLiteral("Rename\u2026"))->isEnabled());
    // The background menu is off while adding.
    library.isScanning.set(true);
    std::unique_ptr<QMenu> background(view->backgroundContextMenu());
    EXPECT_FALSE(find(background.get(), QStringLiteral("Ascending"))->isEnabled());
    EXPECT_FALSE(find(background.get(), QStringLiteral("Ascending"))->isChecked()); // no sort field
    library.isScanning.set(false);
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
    library.tileDetails.set(TileDetails::fileName);
    library.setThumbnailSize(160);
    QList<ImageAsset> items = pictures(200);
    ImageAsset clip(
        QUuid::createUuid(), movie, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    items.prepend(clip);
    library.assets.set(items);
    CollectionGridView view(library);
    view.resize(768, 500);
    view.show();
    QCoreApplication::processEvents();

    library.gridPlayingID.set(clip.id());
    EXPECT_EQ(view.videoController().hostID(), clip.id());
    if (!waitUntil([&] { return view.videoController().framesShown() > 2; }, std::chrono::seconds(20)))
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

TEST_F(GridFixture, DoubleClickOnAMissingItemOffersLocateMissing)
{
    make(10);
    QStringList sent;
    view->sendCommand = [&](const QString& action) {
        sent << action;
        return true;
    };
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

TEST_F(GridFixture, ARefusedDragExplainsItselfWhenItEnds)
{
    make(10);
    QStringList formats;
    view->dragStarter = [&](QDrag& drag) {
        formats = drag.mimeData()->formats();
        return Qt::IgnoreAction;
    };
    library.missingIDs.set({ id(1) });
    library.syncSelectionFromGrid(ids({ 1, 3, 4 }), id(1));
    QCoreApplication::processEvents();
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(3));
    move(QPoint(-80, centre(3).y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(-80, centre(3).y()));
    // No file goes with a refused drag.
    EXPECT_FALSE(formats.contains(QStringLiteral("text/uri-list")));
    EXPECT_TRUE(formats.contains(QStringLiteral("application/x-vantorelle-refused-drag")));
    QMessageBox* box = openAlert();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Some selected items cannot be moved")));
    button(box, QStringLiteral("Select Movable Items"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(library.selectedIDs.get(), ids({ 3, 4 }));
}

TEST_F(GridFixture, FilesDroppedOnTheGridAreAddedAtTheGap)
{
    make(4);
    vt::test::TempFolder folder;
    QList<QUrl> urls;
    for (const QString& name : { QStringLiteral("new1.png"), QStringLiteral("new2.png") }) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(folder.file(name)));
        urls << QUrl::fromLocalFile(folder.file(name));
    }
    QMimeData data;
    data.setUrls(urls);
    std::optional<bool> active;
    view->onDragActive = [&](bool on) { active = on; };
    const QPoint gap = (view->tileRect(0).center() + view->tileRect(1).center()) / 2;
    QDragEnterEvent enter(gap, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_EQ(active, true);
    QDragMoveEvent over(gap, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp(), &over);
    EXPECT_TRUE(view->insertionBarVisible());
    QDropEvent drop(QPointF(gap), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view->insertionBarVisible());
    EXPECT_EQ(active, false);
    ASSERT_TRUE(waitUntil([&] { return library.assets.get().size() == 6; }, std::chrono::seconds(20)));
    EXPECT_EQ(library.assets.get().at(1).path().section(QLatin1Char('/'), -1), QStringLiteral("new1.png"));
}

TEST_F(GridFixture, TheGridRefusesItsOwnDrag)
{
    make(4);
    bool enteredDuringDrag = true;
    view->dragStarter = [&](QDrag& drag) {
        QDragEnterEvent enter(
            QPoint(10, 10), Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &enter);
        enteredDuringDrag = enter.isAccepted();
        return Qt::IgnoreAction;
    };
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(0));
    move(QPoint(-80, centre(0).y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(-80, centre(0).y()));
    EXPECT_FALSE(enteredDuringDrag);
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
    library.tileDetails.set(TileDetails::fileName);
    library.setThumbnailSize(160);
    ImageAsset clip(
        QUuid::createUuid(), movie, QStringLiteral("mp4"), std::nullopt, std::nullopt, MediaKind::video);
    library.assets.set({ clip });
    library.editedOrientations.set({ { clip.id(), 6 } }); // one quarter turn clockwise
    CollectionGridView view(library);
    view.resize(400, 400);
    view.show();
    QCoreApplication::processEvents();
    library.gridPlayingID.set(clip.id());
    EXPECT_EQ(view.videoController().quarterTurns(), 1);
    if (!waitUntil([&] { return view.videoController().framesShown() > 2; }, std::chrono::seconds(20)))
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
