/*
 * Drives menu commands, shortcuts and editors in a running application and checks where each one
 * takes effect. The fixture's helpers form the path: open() saves a catalog of freshly written
 * photos and opens it through the document controller, activate() brings a window to the front,
 * and press() sends a key to that window's native handle. A test then reads the outcome from the
 * window's ImageLibrary, its widgets or the main menu. Much of this arrives through the event
 * loop, so a window has to be opened and active before keys are sent, and results that may come
 * late are polled with waitUntil.
 */
#include "RunningApp.h"
#include "app/FullDiskAccessGate.h"
#include "app/OpenCatalogsList.h"
#include "app/ui/AppDelegate.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "app/ui/StartWindow.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/Catalog.h"
#include "find/ui/FindSearchField.h"
#include "library/ImageLibrary.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"
#include "platform/UserDefaults.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"
#include "support/SavedCatalog.h"
#include "support/TestSupport.h"
#include "ui/AppWiring.h"
#include "window/ui/CatalogWindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The menu keys and the editors they meet, in the application as it wires
// itself: catalogs opened through its document controller, keys pressed at
// the windows the desktop delivers them to.
class MenuKeysTest : public test::RunningApp {
protected:
    // The start window is switched on for the whole fixture because the test that closes its last
    // catalog waits for that window to appear.
    void SetUp() override
    {
        launch([](AppDelegate::Environment& environment) { environment.showsStartWindow = true; });
    }

    // A saved catalog of photos that exist on disk.
    QString makeCatalog(const QString& name, int items)
    {
        // Each asset gets its own identifier and an image file of its own, so "First" with two
        // items yields First-0.jpg and First-1.jpg. The files have to exist because one test
        // checks that a photo is still on disk after a key press.
        ImageLibrary::Items assets;
        for (int i = 0; i < items; ++i) {
            const QString path = home.file(QStringLiteral("%1-%2.jpg").arg(name).arg(i));
            QImage photo(64, 48, QImage::Format_RGB32);
            photo.fill(Qt::darkCyan);
            EXPECT_TRUE(photo.save(path));
            assets << ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg"));
        }
        return test::savedCatalog(home.file(name + QStringLiteral(".vantorelle")), assets);
    }

    // Opens a new catalog and returns its window, or null when no catalog came back or its window
    // is of another type. Callers therefore assert the result before using it.
    CatalogWindow* open(const QString& name, int items = 2)
    {
        Catalog* opened = nullptr;
        bool done = false;
        // The result arrives through a callback that writes into this function's locals, so the
        // wait below has to come before they are read.
        controller().openDocument(
            makeCatalog(name, items), true, [&](Catalog* document, bool, std::exception_ptr) {
                opened = document;
                done = true;
            });
        EXPECT_TRUE(test::waitUntil([&] { return done; }));
        EXPECT_TRUE(opened);
        return opened ? qobject_cast<CatalogWindow*>(controller().windowOf(opened)) : nullptr;
    }

    // Reports whether the window really became active. Callers assert this, since a key sent while
    // another window is active would test something else.
    static bool activate(QWidget* window)
    {
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return test::waitUntil([&] { return QApplication::activeWindow() == window; });
    }

    // A key as the desktop delivers it: to the window that has the keyboard.
    static void press(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key goes to the native window and not to a chosen widget, so Qt itself picks between
        // a shortcut and the widget with the focus. The window must have been shown, or it may
        // have no handle yet.
        QTest::keyClick(window->windowHandle(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }

    static ImageLibrary& library(CatalogWindow* window) { return window->catalog()->library(); }

    // The titles of a menu's items once the menu has been opened.
    static QMenu* opened(QMenu* menu)
    {
        // Popping a menu up emits aboutToShow, the point at which a menu can refresh its entries,
        // check marks and enabled states. It is hidden again at once, and the same pointer is
        // returned so that the call can be chained.
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        menu->hide();
        return menu;
    }
};

// Goes through three states in turn: a window-modal alert on the first window, an
// application-modal alert, and no alert. Ctrl+2 and Ctrl+1 serve as probes because their effect,
// list or thumbnails, can be read straight from each library's viewMode.
TEST_F(MenuKeysTest, AnAlertHoldsTheKeysOfItsOwnWindowOnly)
{
    CatalogWindow* first = open(QStringLiteral("First"));
    CatalogWindow* second = open(QStringLiteral("Second"));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(activate(first));
    // An alert of the first window, as its sheets are made.
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vantorelle"),
        QStringLiteral("Something to answer."), QMessageBox::Ok, first);
    // Window modality blocks the parent window and its ancestors but leaves the second catalog
    // window usable, which is the difference this test is about.
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
    ASSERT_TRUE(test::waitUntil([&] { return alert->isVisible(); }));

    // The other window, in front or not, keeps its menu keys.
    ASSERT_TRUE(activate(second));
    // Switching to the list and back shows that both keys work, and leaves the second window on
    // thumbnails, the value the application-modal step compares against.
    press(second, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(library(second).viewMode.get(), ViewMode::list);
    press(second, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(library(second).viewMode.get(), ViewMode::thumbnails);

    // Keys typed into the alert are the alert's.
    ASSERT_TRUE(activate(alert));
    press(alert, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(library(first).viewMode.get(), ViewMode::thumbnails);
    alert->done(QMessageBox::Ok);
    // The alert is a child of the first window and would otherwise stay there, hidden, until that
    // window is destroyed.
    delete alert;

    // An alert of the whole application holds every window's keys.
    QMessageBox modal(
        QMessageBox::Warning, QStringLiteral("Vantorelle"), QStringLiteral("For everyone."), QMessageBox::Ok);
    modal.setWindowModality(Qt::ApplicationModal);
    // Shown with show() because exec() would run its own event loop and not return until the box
    // was answered.
    modal.show();
    ASSERT_TRUE(test::waitUntil([&] { return modal.isVisible(); }));
    // Unlike activate(), this does not wait for or assert the activation, as the window is blocked
    // by the alert. The key is sent to its handle regardless, and the view must stay on
    // thumbnails.
    QApplication::setActiveWindow(second);
    press(second, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(library(second).viewMode.get(), ViewMode::thumbnails);
    modal.done(QMessageBox::Ok);

    // With the alert gone, the first window's keys are back.
    ASSERT_TRUE(activate(first));
    press(first, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(library(first).viewMode.get(), ViewMode::list);
}

// Show Selected shrinks the table from three rows to one while a cell editor is open in it. The
// test then checks that editing ended properly by opening an editor again in three ways: Return,
// Rename… and Edit Title….
TEST_F(MenuKeysTest, ShowSelectedWithACellEditorOpenLeavesEditingWorking)
{
    CatalogWindow* window = open(QStringLiteral("Edits"), 3);
    ASSERT_TRUE(window);
    ASSERT_TRUE(activate(window));
    press(window, Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(library(window).viewMode.get(), ViewMode::list);
    ListView* list = window->findChild<ListView*>();
    ASSERT_TRUE(list);
    // The Title column beside the name, as the user adds it.
    QList<ListColumnSpec> columns = library(window).listColumns.get();
    columns.append({ QStringLiteral("title"), 120 });
    library(window).listColumns.set(columns);
    // The second of three photos is selected, so its row moves from index 1 to index 0 once the
    // others are filtered out.
    const QUuid second = library(window).assets->at(1).id();
    library(window).selectSingle(second);
    list->update();
    list->table()->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return list->table()->hasFocus(); }));

    press(window, Qt::Key_Return);
    ASSERT_TRUE(list->isEditing());
    ASSERT_TRUE(list->editor());
    // Show Selected while the editor is open.
    press(window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // The list is updated inside the condition, so each poll looks at a refreshed model. One row
    // left means the filter has taken effect.
    ASSERT_TRUE(test::waitUntil([&] {
        list->update();
        return list->model()->rowCount() == 1;
    }));
    // Objects released with deleteLater are destroyed here instead of at some later turn of the
    // event loop, so the checks that follow run with any such old editor gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(list->isEditing());

    // Return, Rename… and Edit Title… open an editor again.
    list->table()->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return list->table()->hasFocus(); }));
    press(window, Qt::Key_Return);
    ASSERT_TRUE(list->isEditing());
    ASSERT_TRUE(list->editor());
    EXPECT_TRUE(list->editor()->isVisible());
    // Return opens the name editor, although the title column is also in the table.
    EXPECT_EQ(list->editor()->objectName(), QStringLiteral("List:name"));
    press(window, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isEditing(); }));

    ASSERT_TRUE(list->columnOf(QStringLiteral("title")));
    // Each title gets a freshly filled menu for row 0, the one row left. The texts are compared
    // exactly, so they need the single ellipsis character and not three dots.
    for (const QString& title : { QStringLiteral("Rename…"), QStringLiteral("Edit Title…") }) {
        QMenu menu;
        list->fillRowMenu(menu, 0, QStringLiteral("title"));
        QAction* item = nullptr;
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
                item = action;
        }
        ASSERT_TRUE(item) << title.toStdString();
        ASSERT_TRUE(item->isEnabled()) << title.toStdString();
        item->trigger();
        EXPECT_TRUE(test::waitUntil([&] { return list->isEditing() && list->editor(); }))
            << title.toStdString();
        // Escape closes the editor, so the next title starts from a list that is not editing and
        // cannot pass on the editor opened before it.
        press(window, Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return !list->isEditing(); }));
    }
}

// Ctrl+Backspace has two meanings: delete a word while the find field has the focus, and Move to
// Trash elsewhere. The number of questions asked tells which of the two was carried out.
TEST_F(MenuKeysTest, CtrlBackspaceInTheFindFieldDeletesThePreviousWord)
{
    CatalogWindow* window = open(QStringLiteral("Finding"), 2);
    ASSERT_TRUE(window);
    ASSERT_TRUE(activate(window));
    // Copied before any key is pressed, so its path can still be checked afterwards whatever
    // happens to the library. Selecting it gives Move to Trash something to act on.
    const ImageAsset kept = library(window).assets->first();
    library(window).selectSingle(kept.id());
    // Move to Trash asks first; the question is answered Cancel.
    int asked = 0;
    // A timer can dismiss the question even if the key press that raised it has not returned yet.
    // Every 20 ms it looks for an active modal message box, counts it and rejects it, so no photo
    // is moved.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++asked;
            box->reject();
        }
    });
    answer.start();

    press(window, Qt::Key_F, Qt::ControlModifier);
    FindSearchField* field = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        field = window->findChild<FindSearchField*>();
        return field && field->hasFocus();
    }));
    QTest::keyClicks(field, QStringLiteral("lake mist"));
    ASSERT_EQ(field->text(), QStringLiteral("lake mist"));

    // "lake mist" becomes "lake ": the word goes and the space before it stays. With no question
    // asked, the file present and both assets listed, the key did not reach Move to Trash as well.
    press(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("lake "));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(QFile::exists(kept.path()));
    EXPECT_EQ(library(window).assets->size(), 2);

    // Out of the field the key is Move to Trash again.
    field->clearFocus();
    // The focus is moved to the content view explicitly, so that no text field is left to claim
    // the key.
    window->contentView()->setFocus();
    press(window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(test::waitUntil([&] { return asked == 1; }));
}

TEST_F(MenuKeysTest, TheWindowMenuNamesACatalogWithoutTheTitleBarsEditedMark)
{
    CatalogWindow* window = open(QStringLiteral("Cat1"), 1);
    ASSERT_TRUE(window);
    ASSERT_TRUE(activate(window));
    // A rating is a change to the catalog, which puts the edited mark in the title bar. Waiting
    // for "Cat1 - Edited" makes sure the mark is there before the menu is read; otherwise its
    // absence from the menu would prove nothing.
    library(window).setRating(3, { library(window).assets->first().id() });
    ASSERT_TRUE(test::waitUntil([&] { return window->windowTitle() == QStringLiteral("Cat1 - Edited"); }));

    QMenu* windows = opened(delegate->mainMenu()->windowsMenu());
    QStringList listed;
    for (const QAction* entry : windows->actions()) {
        // The menu holds other entries too; those standing for windows carry the vtWindowItem
        // property.
        if (entry->property("vtWindowItem").toBool() && !entry->isSeparator())
            listed << entry->text();
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("Cat1"))) << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("Cat1 - Edited")));
}

// A command chosen from the application's menu takes the action message off
// the status line of the catalog in front.
TEST_F(MenuKeysTest, AMenuCommandClearsTheFrontCatalogsActionMessage)
{
    CatalogWindow* window = open(QStringLiteral("Messages"), 1);
    ASSERT_TRUE(window);
    ASSERT_TRUE(activate(window));
    ImageLibrary& shown = library(window);
    shown.flashStatus(QStringLiteral("Rated 1 item"), std::nullopt);
    // Makes sure a message is showing first, as the final check would also pass if none had ever
    // appeared.
    ASSERT_TRUE(shown.transientStatus.get());
    QAction* listView = delegate->mainMenu()->item(QStringLiteral("showListView:"));
    ASSERT_TRUE(listView);
    listView->trigger();
    EXPECT_EQ(shown.viewMode.get(), ViewMode::list);
    EXPECT_FALSE(shown.transientStatus.get());
}

TEST_F(MenuKeysTest, WithNoCatalogOpenNoViewCarriesACheckMark)
{
    CatalogWindow* window = open(QStringLiteral("Views"), 1);
    ASSERT_TRUE(window);
    ASSERT_TRUE(activate(window));
    press(window, Qt::Key_2, Qt::ControlModifier);
    QAction* listView = delegate->mainMenu()->item(QStringLiteral("showListView:"));
    ASSERT_TRUE(listView);
    // The action's parent is the menu that holds it, which spares a lookup of the View menu by
    // title.
    QMenu* view = qobject_cast<QMenu*>(listView->parent());
    opened(view);
    // The mark must be present while a catalog is open, so that its absence later shows a change.
    ASSERT_TRUE(listView->isChecked());

    // Closes the catalog through the controller; the window pointer is not used again after this
    // line.
    controller().finalClose(*window->catalog());
    ASSERT_TRUE(delegate->startWindow());
    ASSERT_TRUE(test::waitUntil([&] { return delegate->startWindow()->isVisible(); }));
    activate(delegate->startWindow());
    // The menu is opened a second time because its states are checked as they stand after an
    // opening with no catalog in front.
    opened(view);
    EXPECT_FALSE(listView->isEnabled());
    for (const char* action : { "showGridView:", "showListView:", "showMediaView:" })
        EXPECT_FALSE(delegate->mainMenu()->item(QString::fromLatin1(action))->isChecked()) << action;
}

TEST_F(MenuKeysTest, TheSlideshowSettingsPanelOpensClearOfItsToggleSoASecondClickHidesIt)
{
    CatalogWindow* window = open(QStringLiteral("Shows"), 2);
    ASSERT_TRUE(window);
    // The window fills the screen, its toolbar under the panel's first place.
    window->setGeometry(window->screen()->availableGeometry());
    ASSERT_TRUE(activate(window));
    auto* toggle = window->findChild<QToolButton*>(QStringLiteral("slideshowSettingsToggle"));
    ASSERT_TRUE(toggle);
    ASSERT_TRUE(test::waitUntil([&] { return toggle->isVisible(); }));
    // Taken in screen coordinates before the panel appears, so the same spot can be tested against
    // the panel's frame and clicked again.
    const QPoint middle = toggle->mapToGlobal(toggle->rect().center());

    // The panel is made once a run, where nobody has put it yet: an earlier
    // test's panel and its place are let go.
    SlideshowPrefsPanel& panel = SlideshowPrefsPanel::shared();
    delete panel.window();
    // With a remembered frame the panel could come up where it was last left, and the test would
    // not exercise its first placement.
    UserDefaults::shared().remove(SlideshowPrefsPanel::frameKey);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return panel.isVisible(); }));
    EXPECT_FALSE(panel.window()->frameGeometry().contains(middle));
    // Asserted because the second click goes to whatever widget is topmost at this spot. If the
    // panel covered the toggle, the click would land on the panel.
    ASSERT_EQ(QApplication::widgetAt(middle), toggle);

    QTest::mouseClick(QApplication::widgetAt(middle), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !panel.isVisible(); }));
}

} // namespace
} // namespace vt
