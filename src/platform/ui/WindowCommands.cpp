/*
 * Carries out window commands named by action strings, some on the active window and others on the
 * application's windows together. answers() decides whether a command is available,
 * validateMenuItem() words the full screen item, and perform() acts. No window is stored: the
 * active one is asked for afresh in each call.
 */
#include "platform/ui/WindowCommands.h"

#include "platform/ui/WindowOrder.h"

#include <QApplication>
#include <QWidget>

namespace vt {

namespace {

bool isWindowAction(const QString& action)
{
    return action == QLatin1String("performClose:") || action == QLatin1String("performMiniaturize:")
        || action == QLatin1String("performZoom:") || action == QLatin1String("toggleFullScreen:");
}

bool isApplicationAction(const QString& action)
{
    return action == QLatin1String("hide:") || action == QLatin1String("unhideAllApplications:")
        || action == QLatin1String("arrangeInFront:");
}

} // namespace

bool WindowCommands::answers(const QString& action) const
{
    // Without an active window these go unanswered, while the application's actions do not depend
    // on one.
    if (isWindowAction(action))
        return QApplication::activeWindow() != nullptr;
    return isApplicationAction(action);
}

bool WindowCommands::validateMenuItem(MenuItemState& item)
{
    // The title follows the window's present state, so it is worked out at each validation.
    if (item.action == QLatin1String("toggleFullScreen:")) {
        QWidget* window = QApplication::activeWindow();
        item.title = window && window->isFullScreen() ? QStringLiteral("Exit Full Screen")
                                                      : QStringLiteral("Enter Full Screen");
    }
    return true;
}

void WindowCommands::perform(const MenuItemState& item)
{
    const QString& a = item.action;
    // May be null even after answers() said yes, as the active window can change in between, so
    // each branch tests it.
    QWidget* window = QApplication::activeWindow();
    if (a == QLatin1String("performClose:")) {
        if (window)
            window->close();
    } else if (a == QLatin1String("performMiniaturize:")) {
        if (window)
            window->showMinimized();
    } else if (a == QLatin1String("performZoom:")) {
        if (window)
            window->isMaximized() ? window->showNormal() : window->showMaximized();
    } else if (a == QLatin1String("toggleFullScreen:")) {
        if (window)
            window->isFullScreen() ? window->showNormal() : window->showFullScreen();
    } else if (a == QLatin1String("hide:")) {
        // Windows are minimized, not hidden, which is what lets unhideAllApplications: find them
        // again.
        for (QWidget* w : WindowOrder::shared().orderedWindows())
            w->showMinimized();
    } else if (a == QLatin1String("unhideAllApplications:")) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Qt counts a minimized window as visible; one that was closed or never shown is not,
            // and stays away.
            if (w->isVisible() && w->isMinimized())
                w->showNormal();
        }
    } else if (a == QLatin1String("arrangeInFront:")) {
        // Held in a local because rbegin() and rend() must come from the same list. For A, B, C
        // from the front, C is raised first and A last.
        const QList<QWidget*> ordered = WindowOrder::shared().orderedWindows();
        // Back to front, so the front window stays in front.
        for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
            (*it)->raise();
    }
}

} // namespace vt
