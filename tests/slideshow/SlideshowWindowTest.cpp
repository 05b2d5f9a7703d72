#include "catalog/Catalog.h"
#include "content/ui/ContentToolbar.h"
#include "content/ui/ContentView.h"
#include "grid/ui/CollectionGridView.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/ui/SlideshowOverlay.h"
#include "slideshow/ui/SlideshowPhotoView.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"
#include "slideshow/ui/SlideshowTileCell.h"
#include "support/TestSupport.h"
#include "ui/AppWiring.h"
#include "window/ui/CatalogSlideshow.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vt {
namespace {

// A catalog window as the application makes it, with three photos on disk.
class SlideshowWindow : public ::testing::Test {
protected:
    test::TempFolder home;
    test::ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    Catalog catalog { AppWiring::libraryServices() };
    QList<ImageAsset> items;
    std::unique_ptr<DocumentWindow> made;
    CatalogWindow* window = nullptr;

    void SetUp() override
    {
        UserDefaults::shared().registerDefaults(SlideshowPrefs::registrationDefaults());
        AppWiring::installServices();
        const QList<QColor> colours { Qt::red, Qt::darkGreen, Qt::blue };
        for (int i = 0; i < colours.size(); ++i) {
            const QString path = home.file(QStringLiteral("photo%1.jpg").arg(i));
            QImage photo(320, 200, QImage::Format_RGB32);
            photo.fill(colours[i]);
            ASSERT_TRUE(photo.save(path));
            items.append(ImageAsset(QUuid::createUuid(), path, QStringLiteral("jpg")));
        }
        catalog.library().assets.set(items);
        made = AppWiring::catalogWindow(catalog);
        window = dynamic_cast<CatalogWindow*>(made.get());
        ASSERT_TRUE(window);
        window->resize(900, 640);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    }
    CatalogSlideshow& slideshow() const { return *window->controller().slideshow; }
    SlideshowController& show() const { return slideshow().show(); }
    ContentView* content() const { return window->findChild<ContentView*>(); }
};

TEST_F(SlideshowWindow, PlayStartsAShowOfTheShownItemsAndEscapeEndsIt)
{
    catalog.library().selectSingle(items[1].id());
    ASSERT_TRUE(window->controller().slideshow);
    ASSERT_TRUE(content());
    QToolButton* play = content()->toolbar()->slideshowButton();
    ASSERT_TRUE(play && play->isVisible());
    play->click();

    // The selected item comes first, drawn in the item view's place.
    ASSERT_TRUE(show().isRunning.get());
    EXPECT_EQ(show().currentID(), items[1].id());
    EXPECT_EQ(show().scope.get(), SlideshowScope::pane);
    SlideshowOverlay* view = slideshow().view();
    const auto picture = [&] { return view->cells().at(0)->photoView()->image(); };
    ASSERT_TRUE(test::waitUntil(
        [&] { return view->isVisible() && !view->cells().isEmpty() && !picture().isNull(); }));
    const QColor drawn = picture().pixelColor(10, 10);
    EXPECT_NEAR(drawn.green(), 128, 8); // the green photo, within JPEG's rounding
    EXPECT_LT(drawn.red() + drawn.blue(), 16);
    EXPECT_TRUE(window->controller().slideshowRunning);

    // The space bar pauses, Right moves on, Escape ends the show.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(show().isPaused.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(show().currentID(), items[2].id());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(show().isRunning.get());
    ASSERT_TRUE(test::waitUntil([&] { return !view->isVisible(); }));
    EXPECT_FALSE(window->controller().slideshowRunning);
    // The selection lands on the last item shown.
    EXPECT_EQ(catalog.library().selectedIDs.get(), ImageLibrary::IDSet { items[2].id() });
}

TEST_F(SlideshowWindow, WithoutASingleSelectionTheShowBeginsAtTheFirstShownItem)
{
    catalog.library().selectedIDs.set({ items[0].id(), items[2].id() });
    content()->toolbar()->slideshowButton()->click();
    ASSERT_TRUE(show().isRunning.get());
    EXPECT_EQ(show().currentID(), items[0].id());
    EXPECT_EQ(show().order().size(), 3);
    show().stop(QStringLiteral("test"));
}

TEST_F(SlideshowWindow, TheFullScreenScopeTakesTheWindowAndGivesItBack)
{
    content()->toolbar()->slideshowButton()->click();
    ASSERT_TRUE(show().isRunning.get());
    const QList<SlideshowScope> steps { SlideshowScope::window, SlideshowScope::fullScreen };
    for (SlideshowScope expected : steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(show().scope.get(), expected);
    }
    ASSERT_TRUE(test::waitUntil([&] { return window->isFullScreen(); }));
    EXPECT_TRUE(slideshow().ownsFullScreen());
    // The show covers the whole content in the window and full-screen scopes.
    ASSERT_TRUE(test::waitUntil([&] { return slideshow().view()->geometry() == content()->rect(); }));

    // The full-screen command goes back to the scope before.
    MenuItemState item;
    item.action = QStringLiteral("toggleFullScreen:");
    ASSERT_TRUE(window->controller().answers(item.action));
    window->controller().perform(item);
    EXPECT_EQ(show().scope.get(), SlideshowScope::window);
    ASSERT_TRUE(test::waitUntil([&] { return !window->isFullScreen(); }));

    window->controller().perform(item);
    ASSERT_TRUE(test::waitUntil([&] { return window->isFullScreen(); }));
    show().stop(QStringLiteral("test"));
    ASSERT_TRUE(test::waitUntil([&] { return !window->isFullScreen(); }));
    EXPECT_FALSE(slideshow().ownsFullScreen());
    EXPECT_FALSE(window->controller().answers(item.action));
}

TEST_F(SlideshowWindow, AWindowAlreadyInFullScreenStaysThere)
{
    window->showFullScreen();
    ASSERT_TRUE(test::waitUntil([&] { return window->isFullScreen(); }));
    content()->toolbar()->slideshowButton()->click();
    show().scope.set(SlideshowScope::fullScreen);
    QCoreApplication::processEvents();
    EXPECT_FALSE(slideshow().ownsFullScreen());
    show().stop(QStringLiteral("test"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isFullScreen());
}

TEST_F(SlideshowWindow, KeysTypedIntoATextFieldAreNotTheShows)
{
    auto* field = new QLineEdit(window);
    field->show();
    content()->toolbar()->slideshowButton()->click();
    ASSERT_TRUE(show().isRunning.get());
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_FALSE(show().isPaused.get());
    EXPECT_EQ(field->text(), QStringLiteral(" "));
    show().stop(QStringLiteral("test"));
}

TEST_F(SlideshowWindow, ShiftReturnAndKeypadEnterHideTheWindowsPanelWhileNoShowRuns)
{
    SlideshowPrefsPanel& panel = SlideshowPrefsPanel::shared();
    auto* grid = window->findChild<CollectionGridView*>();
    ASSERT_TRUE(grid);
    catalog.library().selectSingle(items[0].id());
    SlideshowController other(UserDefaults::shared());
    struct Press {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        bool panelOfThisWindow;
        bool taken;
    };
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const QList<Press> presses {
        { "Shift+Return", Qt::Key_Return, Qt::ShiftModifier, false, true, true },
        { "keypad Enter", Qt::Key_Enter, pad, false, true, true },
        { "keypad Enter held down", Qt::Key_Enter, pad, true, true, true },
        { "Control+Shift+Return", Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, false, true,
            false },
        { "Shift+keypad Enter", Qt::Key_Enter, pad | Qt::ShiftModifier, false, true, false },
        { "keypad Enter, panel of another show", Qt::Key_Enter, pad, false, false, false },
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        panel.showFor(p.panelOfThisWindow ? show() : other);
        ASSERT_TRUE(panel.isVisible());
        QApplication::setActiveWindow(window);
        grid->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == grid; }));
        QTest::simulateEvent(grid, true, p.key, p.modifiers, QString(), p.repeat);
        QTest::simulateEvent(grid, false, p.key, p.modifiers, QString(), p.repeat);
        // A key taken hides the panel, once for a held key, and goes no further.
        EXPECT_EQ(panel.isVisible(), !p.taken || p.repeat);
        EXPECT_EQ(grid->isRenaming(), !p.taken && !(p.modifiers & ~pad)) << "keypad Enter renames";
        if (grid->isRenaming())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_FALSE(grid->isRenaming());
    }
    // In the panel itself likewise.
    panel.showFor(show());
    QApplication::setActiveWindow(panel.window());
    QCheckBox* box = panel.view()->findChild<QCheckBox*>();
    ASSERT_TRUE(box);
    box->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == box; }));
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(panel.isVisible());
    QApplication::setActiveWindow(window);

    // Typing in a field, the key is the field's.
    auto* field = new QLineEdit(window);
    field->show();
    panel.showFor(show());
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(panel.isVisible());
    // While the show runs, its keys show and hide the panel.
    grid->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == grid; }));
    content()->toolbar()->slideshowButton()->click();
    ASSERT_TRUE(show().isRunning.get());
    ASSERT_TRUE(panel.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, pad);
    EXPECT_FALSE(panel.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, pad);
    EXPECT_TRUE(panel.isVisible());
    show().stop(QStringLiteral("test"));
    EXPECT_FALSE(panel.isVisible());
}

// The panel comes up with a show only while the user has not closed it: once
// closed, by the show's key or its close button, the next show starts without
// it; opened again, it comes with the next show again.
TEST_F(SlideshowWindow, APanelTheUserClosedStaysClosedWhenTheNextShowStarts)
{
    SlideshowPrefsPanel& panel = SlideshowPrefsPanel::shared();
    catalog.library().selectSingle(items[0].id());
    // Opened by the user once, then hidden with the show it was bound to.
    panel.showFor(show());
    panel.showStopped(show());
    ASSERT_FALSE(panel.isVisible());
    QToolButton* play = content()->toolbar()->slideshowButton();
    const auto start = [&] {
        play->click();
        return show().isRunning.get();
    };
    const auto stop = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return !show().isRunning.get();
    };
    ASSERT_TRUE(start());
    EXPECT_TRUE(panel.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(panel.isVisible());
    ASSERT_TRUE(stop());
    ASSERT_TRUE(start());
    EXPECT_FALSE(panel.isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(panel.isVisible());
    ASSERT_TRUE(stop());
    EXPECT_FALSE(panel.isVisible());
    ASSERT_TRUE(start());
    EXPECT_TRUE(panel.isVisible());

    panel.window()->close();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    ASSERT_TRUE(stop());
    ASSERT_TRUE(start());
    EXPECT_FALSE(panel.isVisible());
    show().stop(QStringLiteral("test"));
}

TEST_F(SlideshowWindow, KeysForwardedFromTheMapDriveTheShow)
{
    content()->toolbar()->slideshowButton()->click();
    ASSERT_EQ(show().currentID(), items[0].id());
    const auto press = [this](int key) {
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        return window->controller().handleKeyFromMap(event);
    };
    EXPECT_EQ(press(Qt::Key_Right), QStringLiteral("slideshow: next"));
    EXPECT_EQ(show().currentID(), items[1].id());
    press(Qt::Key_Up);
    EXPECT_EQ(show().currentID(), items[0].id());
    press(Qt::Key_Space);
    EXPECT_TRUE(show().isPaused.get());
    show().stop(QStringLiteral("test"));
    // Without a show the map's arrows move the selection again.
    EXPECT_NE(press(Qt::Key_Right), QStringLiteral("slideshow: next"));
}

TEST_F(SlideshowWindow, ItemsRemovedWhileTheShowRunsAreReplaced)
{
    content()->toolbar()->slideshowButton()->click();
    ASSERT_EQ(show().currentID(), items[0].id());
    catalog.library().assets.set({ items[1], items[2] });
    ASSERT_TRUE(test::waitUntil([&] { return show().currentID() == items[1].id(); }));
    catalog.library().assets.set({});
    ASSERT_TRUE(test::waitUntil([&] { return !show().isRunning.get(); }));
}

} // namespace
} // namespace vt
