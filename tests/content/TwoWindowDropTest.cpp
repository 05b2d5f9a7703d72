/*
 * Sends real drag-enter and drop events between the content views of two libraries and checks
 * which files each library holds afterwards and what undo gives back. The fixture loads three
 * small JPEGs into A and leaves B empty; a test builds the drag's mime data from A's first tiles,
 * delivers it to B's work area and waits until B has an undo action. Both views and the undo find
 * the other library through one lookup by document ID. The last test leaves drops aside and pulls
 * the info pane's handle with mouse events.
 */
#include "catalog/CatalogWork.h"
#include "content/CrossWindowTiles.h"
#include "content/ui/ContentView.h"
#include "edits/UndoRunner.h"
#include "library/LibraryViewSettings.h"
#include "platform/ui/CommandRouter.h"
#include "support/TestSupport.h"

#include "ContentFixtures.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace vt {
namespace {

// Two catalog windows' contents side by side, with photo files on disk.
struct TwoWindowDropTest : ::testing::Test {
    // Members are destroyed in reverse order, so the folder with the photo files goes last, after
    // the views and libraries that use them. The libraries likewise stand before the work objects
    // and views built from them.
    test::TempFolder temp;
    ImageLibrary a;
    ImageLibrary b;
    CatalogWork workA { a };
    CatalogWork workB { b };
    CommandRouter router;
    ContentView viewA { a, router };
    ContentView viewB { b, router };
    // The two open catalogs, as the windows' wiring hands them to their
    // content views and their Undo.
    CrossWindowTiles::LibraryLookup open = [this](const QUuid& id) -> ImageLibrary* {
        // An ID that belongs to neither library gives null.
        return id == a.documentID ? &a : id == b.documentID ? &b : nullptr;
    };
    // Must be declared after open, because this initializer reads it.
    UndoRunner::FileWork undoWork = CrossWindowTiles::undoInFront({}, open);

    TwoWindowDropTest()
    {
        for (ContentView* view : { &viewA, &viewB }) {
            view->activate = [] {};
            view->openCatalogs = open;
            // An empty function here keeps a drop from putting up an alert.
            view->unembeddedNotice = [](bool, bool) {};
            view->setGridView(new QLabel("grid"));
            // The width matters: the pane test expects half of 900 as its upper limit, and the
            // drop point (300, 200) has to lie inside.
            view->resize(900, 600);
            view->show();
        }
        QStringList files;
        for (const char* name : { "one.jpg", "two.jpg", "three.jpg" }) {
            QImage picture(16, 12, QImage::Format_RGB32);
            picture.fill(Qt::darkYellow);
            EXPECT_TRUE(picture.save(temp.file(name), "JPEG"));
            files << temp.file(name);
        }
        ImageLibrary::AddRequest request;
        request.looseFiles = files;
        a.add(request);
        // The wait asks for the count as well as the flag, so it cannot end on a flag that has not
        // been raised yet.
        EXPECT_TRUE(test::waitUntil([&] { return !a.isScanning.get() && a.assets->size() == 3; }));
        // Starts every test without an undo action in A, so one found there later comes from the
        // drop.
        a.undoAction.set(std::nullopt);
    }
    // What a drag of A's first two tiles carries.
    std::unique_ptr<QMimeData> dragOfTwo()
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        // Cleared first, so a second call does not add to the tiles of the first.
        viewA.dragAnchors().crossWindowItems.clear();
        for (int i = 0; i < 2; ++i) {
            const ImageAsset& item = a.assets->at(i);
            viewA.dragAnchors().crossWindowItems.append({ item.id(), item.path() });
            urls << QUrl::fromLocalFile(item.path());
        }
        data->setUrls(urls);
        // The anchors must be filled by now, since they are what gets written beside the plain
        // file URLs.
        CrossWindowTiles::write(data.get(), viewA.dragAnchors());
        return data;
    }
    void drop(const QMimeData* data, Qt::KeyboardModifiers modifiers)
    {
        QWidget* target = viewB.workArea();
        const QPointF at(300, 200);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(viewB.dropHighlighted());
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_FALSE(viewB.dropHighlighted());
    }
    static QStringList names(const ImageLibrary& library)
    {
        QStringList out;
        for (const ImageAsset& item : library.assets.get())
            out << item.path().section('/', -1);
        return out;
    }
};

TEST_F(TwoWindowDropTest, DroppingTilesMovesThemAndUndoInEitherWindowBringsThemBack)
{
    const auto data = dragOfTwo();
    drop(data.get(), Qt::NoModifier);
    ASSERT_TRUE(test::waitUntil([&] { return b.undoAction.get().has_value(); }));
    EXPECT_EQ(names(a), QStringList { "three.jpg" });
    EXPECT_EQ(names(b), (QStringList { "one.jpg", "two.jpg" }));
    // Undo is asked of A although the drop landed in B. The two photos return to their old places
    // before three.jpg, not to the end.
    UndoRunner::performUndo(a, undoWork);
    EXPECT_EQ(names(a), (QStringList { "one.jpg", "two.jpg", "three.jpg" }));
    EXPECT_TRUE(b.assets->isEmpty());
}

TEST_F(TwoWindowDropTest, WithAltTheDropCopiesAndUndoInTheTargetTakesTheCopiesOut)
{
    const auto data = dragOfTwo();
    drop(data.get(), Qt::AltModifier);
    ASSERT_TRUE(test::waitUntil([&] { return b.undoAction.get().has_value(); }));
    EXPECT_EQ(a.assets->size(), 3);
    EXPECT_EQ(b.assets->size(), 2);
    UndoRunner::performUndo(b, undoWork);
    EXPECT_TRUE(b.assets->isEmpty());
    EXPECT_EQ(a.assets->size(), 3);
    // A copy leaves the source without an undo action, which is why the undo above runs in B.
    EXPECT_FALSE(a.undoAction.get());
}

TEST_F(TwoWindowDropTest, AWindowTakesNoDropOfItsOwnDrag)
{
    const auto data = dragOfTwo();
    // The mime data is the kind B accepts in the other tests; this flag is what makes A refuse it.
    viewA.dragAnchors().isDraggingSelf = true;
    QDragEnterEvent enter(QPoint(300, 200), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewA.workArea(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(viewA.dropHighlighted());
    // Called directly as well, so the refusal does not depend on the enter event having been
    // turned down first.
    EXPECT_FALSE(viewA.handleDrop(data->urls(), data.get(), false));
    EXPECT_EQ(a.assets->size(), 3);
}

TEST_F(TwoWindowDropTest, DraggingThePaneHandleSetsThePaneWidthWithinItsLimits)
{
    a.viewMode.set(ViewMode::list);
    // A static value, so it outlasts this test.
    LibraryViewSettings::legacyScrollerWidth = 0;
    viewA.refresh();
    QWidget* handle = viewA.workArea()->findChild<QWidget*>("paneResizeHandle");
    ASSERT_TRUE(handle);
    const QPoint start(4, 100);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 0)),
        handle->mapToGlobal(QPointF(start + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    // The press was at x 4 and the move adds 40, so the pointer is at 44 within the handle.
    EXPECT_EQ(a.infoPaneWidth.get(), handle->x() + 44);
    QMouseEvent far(QEvent::MouseMove, QPointF(start + QPoint(800, 0)),
        handle->mapToGlobal(QPointF(start + QPoint(800, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &far);
    EXPECT_EQ(a.infoPaneWidth.get(), 450); // half of the 900-wide work area
    QTest::mouseRelease(handle, Qt::LeftButton);
}

} // namespace
} // namespace vt
