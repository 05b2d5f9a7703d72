#pragma once

#include "app/KeyEquivalents.h"
#include "platform/CommandResponder.h"
#include "platform/Published.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QMenuBar;

namespace vt {

class CommandRouter;

// The application's menu bar. Every window that carries it shows the same
// menus; items are validated through the command router before a menu shows
// and before a key equivalent fires, and this menu looks at every key before
// the usual matching (see KeyEquivalents).
class ZoomKeyMainMenu : public QObject {
    Q_OBJECT

public:
    explicit ZoomKeyMainMenu(CommandRouter& router, QObject* parent = nullptr);
    ~ZoomKeyMainMenu() override;

    // Building (MainMenu::build does this).
    QMenu* addTopMenu(const QString& title);
    QMenu* addSubmenu(QMenu* parent, const QString& title);
    QAction* addItem(QMenu* menu, const QString& title, const QString& action, const QKeySequence& key = {});
    void setAlternate(QAction* primary, QAction* alternate);
    void setQuitItem(QAction* item);
    void setServicesMenu(QMenu* menu);
    void setWindowsMenu(QMenu* menu);

    const QList<QMenu*>& menus() const { return m_menus; }
    QMenu* windowsMenu() const { return m_windowsMenu; }

    // Gives the window a menu bar showing these menus.
    QMenuBar* attach(QMainWindow* window);

    // Every item with an action or a key, in menu order, submenus included.
    QList<QAction*> items() const;
    // The first item with this action, or null.
    QAction* item(const QString& action) const;

    // Validates the items of one menu (not its submenus), as before it shows.
    void validate(QMenu* menu);
    // Validates one item and answers its state; hidden items keep their own
    // enabled state here, as the toolkit disables every hidden action.
    MenuItemState validateItem(QAction* item);
    // What choosing the item does: Quit goes to its target, the rest to the router.
    void activate(QAction* item);

    // The whole key handling; true when the key was used up.
    bool performKeyEquivalent(const KeyEquivalents::KeyPress& press);

    // Shows "Close All" in place of "Close" while Option is held.
    void showAlternates(bool optionHeld);

    static MenuItemState stateOf(const QAction* item);
    static void apply(QAction* item, const MenuItemState& state);

    // Told the action of every command of this menu about to be sent.
    CallbackList<QString> willSendAction;

    // The tag of the information line of the Tile Details menu.
    static constexpr int upToFourDetailsTag = 74001;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare(QMenu* menu);
    void refreshWindowList();

    CommandRouter& m_router;
    QList<QMenu*> m_menus;
    QList<QMenu*> m_allMenus;
    QList<QPair<QPointer<QAction>, QPointer<QAction>>> m_alternates;
    QPointer<QAction> m_quit;
    QPointer<QMenu> m_windowsMenu;
    QList<QAction*> m_windowItems;
};

} // namespace vt
