/*
 * Clears a catalog's action message when a key, a click or a menu command shows that the user has
 * moved on. For keys and clicks the event filter gathers EventFacts and clears() decides from
 * those alone. Menu commands take their own path through followCommands(), with no such test. The
 * time of the last activation is shared: the connection made in install() writes it and the filter
 * reads it.
 */
#include "app/ui/StatusMessageClearing.h"

#include "app/ui/ApplicationCommands.h"
#include "app/ui/EventMonitor.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "library/ImageLibrary.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace vt::StatusMessageClearing {

namespace {

constexpr double kActivationPause = 0.6;

QDateTime& lastActivation()
{
    static QDateTime when; // invalid: long ago
    return when;
}

// A window-modal dialog stands for a sheet; its parent window is the sheet's parent.
QWidget* sheetParent(QWidget* window)
{
    // Only a window-modal window with a parent counts; an application-modal one gets null and is
    // looked up as itself.
    if (window && window->windowModality() == Qt::WindowModal && window->parentWidget())
        return window->parentWidget()->window();
    return nullptr;
}

ImageLibrary* libraryOf(QWidget* window)
{
    // A sheet has its parent window's catalog, so typing in the sheet clears the message of the
    // window beneath it.
    if (QWidget* parent = sheetParent(window))
        window = parent;
    CatalogWindowRole* role = CatalogWindowRole::of(window);
    return role ? role->catalogLibrary() : nullptr;
}

class Monitor : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
            return false;
        // Qt delivers a press to the QWindow first and then to widgets; taking only the QWindow's
        // copy handles each press once.
        auto* qwindow = qobject_cast<QWindow*>(watched);
        if (!qwindow)
            return false;
        QWidget* window = EventMonitor::widgetOf(qwindow);
        ImageLibrary* library = libraryOf(window);
        QWidget* key = QApplication::activeWindow();
        EventFacts facts;
        facts.keyDown = type == QEvent::KeyPress;
        facts.hasCatalog = library != nullptr;
        // True for the active window, for a sheet whose parent is active, and for a window that is
        // no sheet while nothing is active.
        facts.belongsToKeyWindow = window
            && (window == key || (sheetParent(window) && sheetParent(window) == key)
                || (!sheetParent(window) && !key));
        if (facts.keyDown) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            facts.cyclesWindows
                = keyEvent->key() == Qt::Key_QuoteLeft && keyEvent->modifiers().testFlag(Qt::ControlModifier);
        }
        facts.applicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        // With no activation recorded yet, the huge value passes the pause test, so a click is not
        // held back.
        facts.secondsSinceActivation = lastActivation().isValid()
            ? lastActivation().msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0
            : 1e9;
        if (clears(facts))
            library->clearActionMessage();
        // The filter only observes: the press still goes on to its receiver.
        return false;
    }
};

QPointer<QObject>& monitor()
{
    static QPointer<QObject> object;
    return object;
}

} // namespace

bool clears(const EventFacts& facts)
{
    // eventFilter() uses its library pointer unchecked after a true answer, so this test must stay
    // ahead of the others.
    if (!facts.hasCatalog)
        return false;
    if (facts.keyDown)
        return !facts.cyclesWindows;
    // The click that activates the application should not wipe the message: one 0.4 s after
    // activation keeps it, one at 0.7 s clears it. Keys have returned above and know no pause.
    return facts.belongsToKeyWindow && facts.applicationActive
        && facts.secondsSinceActivation >= kActivationPause;
}

bool isInstalled()
{
    return !monitor().isNull();
}

void install()
{
    QObject* object = EventMonitor::installOnce(monitor(), [] { return new Monitor; });
    if (!object)
        return;
    // The monitor is the context object, so the connection ends when it is destroyed.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, object, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            lastActivation() = QDateTime::currentDateTimeUtc();
    });
}

Subscription followCommands(ZoomKeyMainMenu& menu)
{
    return menu.willSendAction.add([](const QString&) {
        // The active window may have no catalog, as with a panel; the front catalog window is then
        // used instead.
        ImageLibrary* library = libraryOf(QApplication::activeWindow());
        if (!library)
            library = libraryOf(ApplicationCommands::frontCatalogWindow());
        if (library)
            library->clearActionMessage();
    });
}

} // namespace vt::StatusMessageClearing
