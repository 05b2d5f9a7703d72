/*
 * Gives each window test a shown, active catalog window over three in-memory assets, with the menu
 * attached and edits ready. SetUp builds this state in a fixed order, and tests then drive it with
 * key presses or menu items. Alerts never wait for a user: they are logged in one list and
 * answered from two queues that the test fills beforehand.
 */
#pragma once

#include "app/ui/ApplicationCommands.h"
#include "app/ui/MainMenu.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "platform/UserDefaults.h"
#include "platform/ui/CommandRouter.h"
#include "support/TestSupport.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"
#include "window/ui/FileListWindow.h"
#include "window/ui/WindowAlerts.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace vt::windowtest {

// A shown catalog window with the main menu, its alerts answered by the test.
class CatalogWindowFixture : public ::testing::Test {
protected:
    test::TempFolder folder;
    Catalog catalog;
    // Declared before the application commands and the menu, which are both built from a reference
    // to it and destroyed before it.
    CommandRouter router;
    ApplicationCommands application { router };
    std::unique_ptr<ZoomKeyMainMenu> bar = MainMenu::build(router);
    std::unique_ptr<CatalogWindow> window;
    ImageAsset a = test::picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& e) { e.setRating(1); });
    ImageAsset b = test::picture(QStringLiteral("b.png"));
    ImageAsset c = test::picture(QStringLiteral("c.cr2"));
    QList<WindowAlerts::Alert> alerts;
    QList<int> answers; // the buttons the user presses, in turn; OK when none is left
    QList<bool> suppressions;
    int beeps = 0;

    void SetUp() override
    {
        // Stored defaults can outlive a test, so a suppression left by an earlier one is cleared
        // before the window exists.
        UserDefaults::shared().remove(QStringLiteral("VT.rebuild.suppressCaseAConfirm"));
        UserDefaults::shared().remove(QStringLiteral("VT.suppressRotationCatalogOnlyNotice"));
        QObject::connect(&library(), &ImageLibrary::beepWanted, [this] { ++beeps; });
        library().assets.set({ a, b, c });
        library().recomputeDisplayed();
        window = std::make_unique<CatalogWindow>(catalog);
        // Installed before the window is shown, so alerts raised during the rest of SetUp are
        // logged too. With answers { 1 }, the first alert gets index 1 and the next gets 0.
        window->alertAsker = [this](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
            alerts << alert;
            WindowAlerts::Answer answer;
            answer.index = answers.isEmpty() ? 0 : answers.takeFirst();
            answer.suppress = suppressions.isEmpty() ? false : suppressions.takeFirst();
            if (answered)
                answered(answer);
        };
        bar->attach(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
        catalog.makeWindowControllers();
        ASSERT_TRUE(test::waitUntil([&] { return catalog.isReadyForEdits(); }));
    }

    void TearDown() override
    {
        window.reset();
        // Iterates over a copy, so the loop stays valid if deleting a window changes the open
        // list.
        for (FileListWindow* list : QList<FileListWindow*>(FileListWindow::open()))
            delete list;
    }

    ImageLibrary& library() { return catalog.library(); }
    CatalogWindowController& controller() { return window->controller(); }

    void press(int key, Qt::KeyboardModifiers mods)
    {
        // Needs a shown window, since windowHandle() is null until the native window exists.
        QTest::keyClick(window->windowHandle(), Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    MenuItemState validated(const QString& action)
    {
        QAction* item = bar->item(action);
        // EXPECT_TRUE records the failure but carries on, so the return below still has to handle
        // null.
        EXPECT_TRUE(item) << action.toStdString();
        return item ? bar->validateItem(item) : MenuItemState {};
    }
    // Tells apart items that share one action by their data; returns the first match, or null.
    QAction* itemWithData(const QString& action, const QVariant& data)
    {
        for (QAction* item : bar->items())
            if (item->property("vtAction").toString() == action && item->data() == data)
                return item;
        return nullptr;
    }
};

} // namespace vt::windowtest
