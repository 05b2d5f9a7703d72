#include "grid/ui/GridDragDrop.h"

#include "GridFixture.h"
#include "fileops/DragOutWork.h"
#include "filestate/DriveStatus.h"
#include "library/DragOuts.h"
#include "support/TestSupport.h"

#include <QDrag>
#include <QMimeData>
#include <QPointer>

using namespace vt;
using namespace vt::gridtest;

namespace {

// Drags out of the grid and drops into it, driven by synthetic mouse and drag events.
class GridDragDropTest : public GridFixture { };

// The catalog's drag-out sessions as the grid opens and ends them.
class RecordedDragOuts : public DragOuts {
public:
    QList<QList<QUuid>> begun;
    QList<QPair<int, int>> ended;
    int beginDragOut(const QList<QUuid>& ids) override
    {
        begun << ids;
        return int(begun.size());
    }
    void endDragOut(int session, int operation) override { ended << qMakePair(session, operation); }
    QSet<QUuid> shielded() const override { return {}; }
};

} // namespace

TEST_F(GridDragDropTest, ALargerMoveOutsideTheWindowDragsFilesOut)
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

TEST_F(GridDragDropTest, ARefusedDragExplainsItselfWhenItEnds)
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

TEST_F(GridDragDropTest, ADragOutOpensASessionThatLearnsHowTheDragEnded)
{
    make(10);
    RecordedDragOuts dragOuts;
    library.setDragOuts(&dragOuts);
    QList<QList<QUuid>> begunDuringDrag;
    QPointer<QDrag> handedOver;
    view->dragStarter = [&](QDrag& drag) {
        handedOver = &drag;
        begunDuringDrag = dragOuts.begun;
        return Qt::MoveAction;
    };
    library.syncSelectionFromGrid(ids({ 1, 3 }), id(1));
    QCoreApplication::processEvents();
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(3));
    move(QPoint(-80, centre(3).y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(-80, centre(3).y()));
    // The session is open before the files are handed over, and told the end a moment after.
    EXPECT_EQ(begunDuringDrag, (QList<QList<QUuid>> { { id(1), id(3) } }));
    EXPECT_TRUE(dragOuts.ended.isEmpty());
    EXPECT_TRUE(vt::test::waitUntil([&] { return !dragOuts.ended.isEmpty(); }));
    EXPECT_EQ(dragOuts.ended, (QList<QPair<int, int>> { { 1, int(Qt::MoveAction) } }));
    // Another program asks for the files only after the drag call has returned
    // (X11 hands the data over late), so the drag and its data outlive it.
    ASSERT_FALSE(handedOver.isNull());
    EXPECT_EQ(handedOver->mimeData()->urls().size(), 2);
    delete handedOver.data();

    // A refused drag opens none.
    library.missingIDs.set({ id(1) });
    QCoreApplication::processEvents();
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(1), 400);
    move(QPoint(-80, centre(1).y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(-80, centre(1).y()));
    EXPECT_EQ(dragOuts.begun.size(), 1);
    if (QMessageBox* box = openAlert())
        box->close();
    library.setDragOuts(nullptr);
}

TEST_F(GridDragDropTest, AManyFileDragFromANetworkShareHandsOverItsFileURIs)
{
    // 14 files on a share that answers and 2 on one known not to, with the
    // catalog's own drag-out work: a drag of that size from the network goes
    // as file URIs like any other, the file manager moving or copying them.
    make(16);
    const QString share = QStringLiteral("/mnt/GridDragShare");
    const QString gone = QStringLiteral("/mnt/GridDragGoneShare");
    DriveStatus::shared().note(share, true);
    DriveStatus::shared().note(gone, false);
    ImageLibrary::Items onShares;
    QSet<QUuid> all;
    for (int i = 0; i < 16; ++i) {
        ImageAsset asset(id(i), QStringLiteral("%1/IMG_%2.JPG").arg(i < 14 ? share : gone).arg(i), "jpg");
        asset.setMetadata(at(i).metadata());
        onShares << asset;
        all.insert(asset.id());
    }
    library.assets.set(onShares);
    library.syncSelectionFromGrid(all, onShares.first().id());
    QCoreApplication::processEvents();

    QStringList formats;
    QList<QUrl> urls;
    std::optional<QSet<QUuid>> followed;
    view->dragStarter = [&](QDrag& drag) {
        formats = drag.mimeData()->formats();
        urls = drag.mimeData()->urls();
        if (work.dragOuts().sessions().count() == 1)
            followed = library.dragOutShield();
        return Qt::CopyAction;
    };
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, centre(5));
    move(QPoint(-80, centre(5).y()));
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(-80, centre(5).y()));

    QList<QUrl> expected;
    QSet<QUuid> leaving;
    for (int i = 0; i < 14; ++i) {
        expected << QUrl::fromLocalFile(onShares.at(i).path());
        leaving.insert(onShares.at(i).id());
    }
    EXPECT_EQ(urls, expected);
    EXPECT_EQ(formats, QStringList { QStringLiteral("text/uri-list") });
    // One drag-out session follows exactly the files handed over.
    EXPECT_EQ(followed, leaving);
    DriveStatus::shared().note(gone, true);
}

TEST_F(GridDragDropTest, FilesDroppedOnTheGridAreAddedAtTheGap)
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
    ASSERT_TRUE(waitUntil([&] { return library.assets.get().size() == 6; }));
    EXPECT_EQ(library.assets.get().at(1).path().section(QLatin1Char('/'), -1), QStringLiteral("new1.png"));
}

TEST_F(GridDragDropTest, TheGridRefusesItsOwnDrag)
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
