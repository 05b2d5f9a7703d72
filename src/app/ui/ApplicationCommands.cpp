/*
 * Answers the last stage of the command chain from a table that maps action names to handlers.
 * Other code adds its handlers through setHandler(), and an action without an entry is not
 * answered. Validation does not look at the table: it hands the item to ApplicationMenuRules
 * together with facts gathered afresh at that moment. Quit comes in by its own route and goes to
 * the quit handler when one is set.
 */
#include "app/ui/ApplicationCommands.h"

#include "catalog/PreviousCopies.h"
#include "catalog/ui/CatalogAlerts.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "filestate/ui/FileStatusLegendWindow.h"
#include "platform/AppFolders.h"
#include "platform/ui/WindowOrder.h"
#include "window/WindowWords.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace vt {

ApplicationCommands::ApplicationCommands(CommandRouter& router)
    : m_router(router)
{
    setHandler(QStringLiteral("showCatalogBackups:"), [this](const MenuItemState&) { showCatalogBackups(); });
    setHandler(QStringLiteral("showFileStatusLegend:"),
        [](const MenuItemState&) { FileStatusLegendWindow::show(); });
    m_router.setProvider(CommandRouter::Stage::application, [this] { return this; });
    m_router.setQuitTarget([this] { quit(); });
}

ApplicationCommands::~ApplicationCommands()
{
    // Both callbacks captured this object, so the router must let go of them before it is
    // destroyed.
    m_router.setProvider(CommandRouter::Stage::application, {});
    m_router.setQuitTarget({});
}

void ApplicationCommands::setHandler(const QString& action, Handler handler)
{
    // A second handler for the same action replaces the first.
    m_handlers.insert(action, std::move(handler));
}

QWidget* ApplicationCommands::frontCatalogWindow()
{
    // The first match in window order is taken. Minimized windows are passed over, so a command
    // does not act on a catalog the user cannot see.
    for (QWidget* window : WindowOrder::shared().orderedWindows()) {
        if (CatalogWindowRole::of(window) && !window->isMinimized())
            return window;
    }
    return nullptr;
}

QWidget* ApplicationCommands::keyCatalogWindow()
{
    QWidget* window = CommandRouter::keyWindow();
    return CatalogWindowRole::of(window) ? window : nullptr;
}

ApplicationMenuRules::Facts ApplicationCommands::facts() const
{
    // A callback that has not been filled in counts as false. Without a front catalog window,
    // facts.map keeps its default, which differs from a window whose map is hidden.
    ApplicationMenuRules::Facts facts;
    facts.slideshowSettingsVisible = slideshowSettingsVisible && slideshowSettingsVisible();
    if (QWidget* front = frontCatalogWindow()) {
        const bool shown = mapShownFor && mapShownFor(front);
        facts.map = shown ? ApplicationMenuRules::MapState::shown : ApplicationMenuRules::MapState::hidden;
    }
    return facts;
}

bool ApplicationCommands::answers(const QString& action) const
{
    return m_handlers.contains(action);
}

bool ApplicationCommands::validateMenuItem(MenuItemState& item)
{
    return ApplicationMenuRules::validate(item, facts());
}

void ApplicationCommands::perform(const MenuItemState& item)
{
    const auto it = m_handlers.constFind(item.action);
    // An entry may hold an empty function: answers() still reports the action, and performing it
    // does nothing.
    if (it != m_handlers.constEnd() && *it)
        (*it)(item);
}

void ApplicationCommands::quit()
{
    if (m_quit) {
        m_quit();
        return;
    }
    // Nothing can be left unsaved before catalogs exist: end on the next turn.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void ApplicationCommands::showCatalogBackups()
{
    const QString folder = PreviousCopies::folder();
    AppFolders::ensureFolder(folder);
    // An empty openFolder and one that returns false both lead to the alert below.
    if (openFolder && openFolder(folder))
        return;
    // Without a file manager the user still learns where the backups are.
    const WindowWords::Texts texts = WindowWords::backupsNotShown(folder);
    CatalogAlerts::Alert alert;
    alert.window = frontCatalogWindow();
    alert.style = CatalogAlerts::Style::informational;
    alert.message = texts.message;
    alert.informative = texts.informative;
    alert.escapeIndex = 0;
    CatalogAlerts::ask(alert, {}, alertAsker);
}

} // namespace vt
