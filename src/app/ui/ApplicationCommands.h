#pragma once

#include "app/ApplicationMenuRules.h"
#include "catalog/ui/CatalogAlerts.h"
#include "platform/CommandResponder.h"
#include "platform/ui/CommandRouter.h"
#include "window/FileManagerReveal.h"

#include <QHash>

#include <functional>

class QWidget;

namespace vt {

// The end of the command chain: the commands of the application rather than of
// a catalog. It answers an action once the service behind it has registered a
// handler; validation follows the application's rules. Made for one router:
// it is that router's application stage and the target of its Quit item
// while it lives.
class ApplicationCommands : public CommandResponder {
public:
    using Handler = std::function<void(const MenuItemState&)>;

    explicit ApplicationCommands(CommandRouter& router);
    ~ApplicationCommands() override;
    ApplicationCommands(const ApplicationCommands&) = delete;
    ApplicationCommands& operator=(const ApplicationCommands&) = delete;

    void setHandler(const QString& action, Handler handler);

    // Filled in by the slideshow and map windows; until then the panel counts
    // as hidden and no map window as shown.
    std::function<bool()> slideshowSettingsVisible;
    std::function<bool(QWidget* catalogWindow)> mapShownFor;

    // The front visible catalog window, or null.
    static QWidget* frontCatalogWindow();
    // The key window when it is a catalog window, or null.
    static QWidget* keyCatalogWindow();
    ApplicationMenuRules::Facts facts() const;

    bool answers(const QString& action) const override;
    bool validateMenuItem(MenuItemState& item) override;
    void perform(const MenuItemState& item) override;

    // The target of the Quit item, which goes to no responder. Asks the
    // application to end unless a quit coordinator has taken it over.
    void quit();
    void setQuitHandler(std::function<void()> handler) { m_quit = std::move(handler); }

    // Shows the catalog-backups folder in the file manager, creating it first;
    // when no file manager answers, an alert says where the folder is.
    void showCatalogBackups();
    // Opens a folder in the file manager; whether it answered. Tests put their own here.
    std::function<bool(const QString& folder)> openFolder = &FileManagerReveal::openFolder;
    // Asks the alert of where the backups are; empty shows the real one. Tests
    // put their own here.
    CatalogAlerts::Asker alertAsker;

private:
    CommandRouter& m_router;
    QHash<QString, Handler> m_handlers;
    std::function<void()> m_quit;
};

} // namespace vt
