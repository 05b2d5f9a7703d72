/*
 * Holds one set of menus that several windows show, and turns both clicks and keys into commands
 * for the router. Each item carries its command as a property; activate() is the common end of
 * both paths. Before an item shows or fires, validateItem() copies it into a MenuItemState, lets
 * the router change that and writes it back. Keys come in through an application-wide event filter
 * and reach performKeyEquivalent(), where KeyEquivalents decides before the items' own shortcuts
 * are compared. Top menus must be added before attach(), which hands a window just those present
 * at the time.
 */
#include "app/ui/ZoomKeyMainMenu.h"

#include "catalog/ui/CatalogWindowRole.h"
#include "library/ImageLibrary.h"
#include "platform/MenuText.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/TextFieldCommands.h"
#include "platform/ui/WindowOrder.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace vt {

namespace {

constexpr const char* kActionProperty = "vtAction";
constexpr const char* kTagProperty = "vtTag";
constexpr const char* kWindowItemProperty = "vtWindowItem";

// The windows and commands the key decisions look at, through the router.
class RouterKeyContext : public KeyEquivalents::Context {
public:
    explicit RouterKeyContext(CommandRouter& router)
        : m_router(router)
    {
    }

    // Looked up anew for each question, so the answers follow the key window; without a catalog
    // role they come out false or null.
    CatalogWindowRole* role() const { return CatalogWindowRole::of(CommandRouter::keyWindow()); }
    bool keyWindowIsCatalogWindow() const override { return role() != nullptr; }
    bool stepView(int by) override { return role() && role()->stepView(by); }
    bool canMoveSelection(bool toTop) const override { return role() && role()->canMoveSelection(toTop); }
    bool canRateFromKeys() const override { return role() && role()->canRateFromKeys(); }
    bool firstResponderIsTextView() const override
    {
        QWidget* field = TextFieldCommands::textField(CommandRouter::firstResponder());
        // A field that leaves undo to its window does not count as a text view here.
        return field && !TextFieldCommands::leavesUndoToWindow(field);
    }
    void sendToFirstResponder(const QString& action) override { m_router.send(action); }
    bool currentCatalogShowsMediaView() const override
    {
        CatalogWindowRole* r = role();
        ImageLibrary* library = r ? r->catalogLibrary() : nullptr;
        return library && library->viewMode.get() == ViewMode::media;
    }
    bool sendZoomIn() override { return m_router.send(QStringLiteral("zoomInThumbnails:")); }

private:
    CommandRouter& m_router;
};

// Answers false on platforms other than X11.
bool capsLockOn(const QKeyEvent* event)
{
    // X11 reports Caps Lock in the native state (LockMask); Qt has no modifier for it.
    return QGuiApplication::platformName() == QLatin1String("xcb") && (event->nativeModifiers() & 0x2);
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L
        || key == Qt::Key_Super_R;
}

bool isFunctionKey(int key)
{
    // Relies on Qt numbering F1 to F35 without gaps.
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

// Whether an alert holds the keys that arrive at this window. An alert
// belongs to its own window: a sheet holds the keys of the window it is
// attached to (and its own), an application-modal alert those of every window;
// the other windows keep their menu keys.
bool heldByAlert(const QWindow* target)
{
    // The usual case: with no modal widget active, no window is searched.
    if (!QApplication::activeModalWidget())
        return false;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    const QWidget* keyed = nullptr;
    for (const QWidget* window : windows) {
        // The key arrives at a QWindow, while modality and parents are read from the widget that
        // owns it.
        if (window->windowHandle() == target)
            keyed = window;
    }
    // A window that is modal itself keeps its own keys, and so does one that matches no top-level
    // widget.
    if (!keyed || keyed->windowModality() != Qt::NonModal)
        return true;
    for (const QWidget* alert : windows) {
        if (!alert->isVisible() || alert->windowModality() == Qt::NonModal)
            continue;
        if (alert->windowModality() == Qt::ApplicationModal)
            return true;
        // A sheet blocks the window it is attached to and that window's own parents.
        for (const QWidget* parent = alert->parentWidget(); parent;
             parent = parent->window()->parentWidget()) {
            // A sheet on a panel whose parent is window C stops the menu keys of the panel first
            // and, one step further up, those of C.
            if (parent->window() == keyed)
                return true;
        }
    }
    return false;
}

} // namespace

ZoomKeyMainMenu::ZoomKeyMainMenu(CommandRouter& router, QObject* parent)
    : QObject(parent)
    , m_router(router)
{
    WindowOrder::shared();
    // The filter sees the events of the whole application, so the application object must exist
    // before this menu is built.
    qApp->installEventFilter(this);
}

ZoomKeyMainMenu::~ZoomKeyMainMenu()
{
    // The application may already be gone when the menu is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    // Menus without a parent belong to this object; submenus go with them.
    for (QMenu* menu : m_menus)
        delete menu;
}

QMenu* ZoomKeyMainMenu::addTopMenu(const QString& title)
{
    // Created without a parent because no single window may own it: it appears in the bar of each
    // attached window. The destructor deletes it through m_menus.
    auto* menu = new QMenu(title);
    m_menus << menu;
    prepare(menu);
    return menu;
}

QMenu* ZoomKeyMainMenu::addSubmenu(QMenu* parent, const QString& title)
{
    // Owned by its parent menu, so it must stay out of m_menus or it would be deleted twice.
    QMenu* menu = parent->addMenu(title);
    prepare(menu);
    return menu;
}

void ZoomKeyMainMenu::prepare(QMenu* menu)
{
    m_allMenus << menu;
    // The order matters: the window list is rebuilt first so that its new entries are validated
    // too, and the alternates come last so that the Option key has the final say on which of a
    // pair is visible.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (menu == m_windowsMenu)
            refreshWindowList();
        validate(menu);
        // Option may have been pressed before the menu opened, so its present state is queried.
        // Only the first pair's menu is compared, so the pairs all have to sit in the same menu.
        if (m_alternates.size() && m_alternates.first().first && m_alternates.first().first->parent() == menu)
            showAlternates(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
    });
}

QAction* ZoomKeyMainMenu::addItem(
    QMenu* menu, const QString& title, const QString& action, const QKeySequence& key)
{
    // The menu must be the item's parent: the alternates' menu is found through parent(), here in
    // prepare() and in eventFilter().
    auto* item = new QAction(title, menu);
    item->setProperty(kActionProperty, action);
    if (!key.isEmpty()) {
        item->setShortcut(key);
        // This menu matches key equivalents itself, after its own decisions;
        // the toolkit's shortcut matching must not run them first.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    menu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { activate(item); });
    return item;
}

void ZoomKeyMainMenu::activate(QAction* item)
{
    // Listeners are told before the command runs, so one that clears an old message cannot wipe
    // out a message the command itself sets.
    willSendAction.call(item->property(kActionProperty).toString());
    if (item == m_quit) {
        m_router.quit();
        return;
    }
    // The state also carries the tag and data, by which a receiver can tell apart items that share
    // an action.
    const MenuItemState state = stateOf(item);
    if (!state.action.isEmpty())
        m_router.send(state);
}

void ZoomKeyMainMenu::setAlternate(QAction* primary, QAction* alternate)
{
    // Held as guarded pointers, since the items belong to their menu; showAlternates() skips a
    // pair that has lost either one.
    m_alternates.append(qMakePair(QPointer<QAction>(primary), QPointer<QAction>(alternate)));
    alternate->setVisible(false);
}

void ZoomKeyMainMenu::setQuitItem(QAction* item)
{
    m_quit = item;
    // Qt would otherwise guess a role from the title and, on macOS, could move the item to the
    // application menu.
    item->setMenuRole(QAction::NoRole);
}

void ZoomKeyMainMenu::setServicesMenu(QMenu* menu)
{
    // Nothing on this system fills the services menu.
    menu->menuAction()->setEnabled(false);
}

void ZoomKeyMainMenu::setWindowsMenu(QMenu* menu)
{
    m_windowsMenu = menu;
}

QMenuBar* ZoomKeyMainMenu::attach(QMainWindow* window)
{
    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(false);
    // The bar belongs to the window but takes no ownership of the menus, so closing one window
    // leaves them to the others.
    for (QMenu* menu : m_menus)
        bar->addMenu(menu);
    window->setMenuBar(bar);
    return bar;
}

QList<QAction*> ZoomKeyMainMenu::items() const
{
    QList<QAction*> list;
    // A std::function, so that the lambda can call itself for submenus.
    std::function<void(const QMenu*)> walk = [&](const QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // A submenu is walked where it stands, which keeps menu order, and is not listed
            // itself. Entries of the window list are left out, so neither item() nor the key
            // search finds them.
            if (QMenu* sub = action->menu())
                walk(sub);
            else if (!action->property(kWindowItemProperty).toBool())
                list << action;
        }
    };
    for (const QMenu* menu : m_menus)
        walk(menu);
    return list;
}

QAction* ZoomKeyMainMenu::item(const QString& action) const
{
    for (QAction* candidate : items()) {
        if (candidate->property(kActionProperty).toString() == action)
            return candidate;
    }
    return nullptr;
}

MenuItemState ZoomKeyMainMenu::stateOf(const QAction* item)
{
    MenuItemState state;
    state.action = item->property(kActionProperty).toString();
    state.title = item->text();
    state.enabled = item->isEnabled();
    state.checked = item->isChecked();
    state.hidden = !item->isVisible();
    state.tag = item->property(kTagProperty).toInt();
    state.representedObject = item->data();
    return state;
}

void ZoomKeyMainMenu::apply(QAction* item, const MenuItemState& state)
{
    if (item->text() != state.title)
        item->setText(state.title);
    // The enabled flag goes onto the item, but a hidden item still reports itself disabled;
    // callers that need the validated answer use the returned state.
    item->setEnabled(state.enabled);
    // Only ticked items are checkable, so unticked ones show no empty box.
    item->setCheckable(state.checked);
    item->setChecked(state.checked);
    item->setVisible(!state.hidden);
}

MenuItemState ZoomKeyMainMenu::validateItem(QAction* item)
{
    MenuItemState state = stateOf(item);
    if (item == m_quit || item->property(kWindowItemProperty).toBool()) {
        // Items with a target of their own are always enabled.
        state.enabled = true;
        return state;
    }
    if (state.action.isEmpty()) {
        // An information line: never enabled; the catalog window may show it.
        if (state.tag == upToFourDetailsTag)
            state.hidden = true;
        // The tagged line starts out hidden at each validation and shows only if the key window's
        // commands say so. Whatever they answer, it is disabled afterwards.
        if (CatalogWindowRole* role = CatalogWindowRole::of(CommandRouter::keyWindow());
            role && role->windowCommands())
            role->windowCommands()->validateMenuItem(state);
        state.enabled = false;
    } else {
        m_router.validate(state);
    }
    apply(item, state);
    return state;
}

void ZoomKeyMainMenu::validate(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        // Submenus are passed over, since each validates its own items when it is about to show.
        if (!action->isSeparator() && !action->menu())
            validateItem(action);
    }
}

void ZoomKeyMainMenu::showAlternates(bool optionHeld)
{
    for (const auto& [primary, alternate] : m_alternates) {
        if (primary && alternate) {
            primary->setVisible(!optionHeld);
            alternate->setVisible(optionHeld);
        }
    }
}

void ZoomKeyMainMenu::refreshWindowList()
{
    // Deleting an action also takes it out of its menu, so the previous list vanishes before the
    // new one is added.
    for (QAction* old : m_windowItems)
        delete old;
    m_windowItems.clear();
    const QList<QWidget*> windows = WindowOrder::shared().orderedWindows();
    QList<QWidget*> listed;
    for (QWidget* window : windows) {
        // Leaves out dialogs, tool windows and popups, whose type is not plain Window, and windows
        // without a title.
        if (window->windowType() == Qt::Window && !window->windowTitle().isEmpty())
            listed << window;
    }
    if (listed.isEmpty())
        return;
    // The separator is recorded like the entries, so that the next refresh removes it as well.
    m_windowItems << m_windowsMenu->addSeparator();
    m_windowItems.last()->setProperty(kWindowItemProperty, true);
    QWidget* active = QApplication::activeWindow();
    for (QWidget* window : listed) {
        const CatalogWindowRole* role = CatalogWindowRole::of(window);
        const QString name = role ? role->windowsMenuTitle() : QString();
        QAction* entry
            = m_windowsMenu->addAction(MenuText::escaped(name.isEmpty() ? window->windowTitle() : name));
        entry->setProperty(kWindowItemProperty, true);
        entry->setCheckable(window == active);
        entry->setChecked(window == active);
        // The window can be destroyed while its entry still exists; choosing the entry then does
        // nothing.
        QPointer<QWidget> target(window);
        connect(entry, &QAction::triggered, this, [target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            target->raise();
            target->activateWindow();
        });
        m_windowItems << entry;
    }
}

bool ZoomKeyMainMenu::performKeyEquivalent(const KeyEquivalents::KeyPress& press)
{
    RouterKeyContext context(m_router);
    // Only normalMatching goes on to the items. With notHandled the key is left to the window even
    // if an item has the same shortcut.
    switch (KeyEquivalents::decide(press, context)) {
    case KeyEquivalents::Outcome::handled:
        return true;
    case KeyEquivalents::Outcome::notHandled:
        return false;
    case KeyEquivalents::Outcome::normalMatching:
        break;
    }
    for (QAction* candidate : items()) {
        // The first match in menu order settles it: if that item is disabled, no later item with
        // the same key is tried and the key goes on to the window.
        if (!KeyEquivalents::matches(candidate->shortcut(), press))
            continue;
        // A hidden alternate ("Close All") still answers its keys.
        if (!validateItem(candidate).enabled)
            return false;
        // Called directly rather than through trigger(), which does nothing for a disabled action
        // and so would fail for a hidden alternate.
        activate(candidate);
        return true;
    }
    return false;
}

bool ZoomKeyMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Releases are let in only for the Option key's swap below; commands fire on the press.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);

    // Option pressed or released while the File menu is open swaps its alternates.
    if (key->key() == Qt::Key_Alt && !m_alternates.isEmpty()) {
        QAction* primary = m_alternates.first().first;
        auto* menu = primary ? qobject_cast<QMenu*>(primary->parent()) : nullptr;
        if (!menu || !menu->isVisible())
            return false;
        // Taken where it arrives first, as Option alone would otherwise close the menu.
        if (watched != menu && watched != menu->windowHandle())
            return false;
        // Pressing shows the alternates and releasing brings the primaries back; the event is then
        // used up.
        showAlternates(type == QEvent::KeyPress);
        return true;
    }

    // Each key once, where the system delivers it: at its window.
    if (type != QEvent::KeyPress || !qobject_cast<QWindow*>(watched))
        return false;
    // While a menu or other popup is open, its keys are its own.
    if (isModifierKey(key->key()) || QApplication::activePopupWidget()
        || heldByAlert(static_cast<QWindow*>(watched)))
        return false;
    // Menu keys hold Ctrl, Alt or Meta, or are function keys (F11 is full screen).
    if (!(KeyEquivalents::reduced(key->modifiers())
            & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && !isFunctionKey(key->key()))
        return false;
    // A plain letter has returned above and stays ordinary input, while Ctrl with a letter, or
    // F11, gets here. A true result consumes the press.
    return performKeyEquivalent({ key->key(), key->modifiers(), capsLockOn(key), true });
}

} // namespace vt
