#include "slideshow/ui/SlideshowPrefsPanel.h"

#include "catalog/ui/CatalogWindowRole.h"
#include "platform/BackgroundWatch.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowPanelChoices.h"
#include "slideshow/SlideshowPanelWords.h"
#include "slideshow/ui/SlideshowKeyFilter.h"
#include "slideshow/ui/SlideshowPrefsView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace vt {
namespace {
// The window a show plays in: a catalog window's show belongs to an object of
// that window.
QWidget* windowOf(const SlideshowController& show)
{
    for (QObject* up = show.parent(); up; up = up->parent())
        if (auto* widget = qobject_cast<QWidget*>(up))
            return widget->window();
    return nullptr;
}
} // namespace

SlideshowPrefsPanel::SlideshowPrefsPanel(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // The panel's Enter key works in the catalog windows too.
    qApp->installEventFilter(this);
    // Out of sight while the application is in the background; not while the
    // focus only passes between its windows (the panel showing again would
    // take it once more).
    auto* background = new BackgroundWatch(
        [this] {
            if (m_panel && m_wasShowing)
                m_panel->hide();
        },
        this);
    background->cameBack = [this] {
        if (m_panel && m_wasShowing)
            m_panel->show();
    };
}

SlideshowPrefsPanel::~SlideshowPrefsPanel()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The shared panel goes with the application, when its widgets may no longer be deleted.
    if (!QCoreApplication::closingDown())
        delete m_panel;
}

SlideshowPrefsPanel& SlideshowPrefsPanel::shared()
{
    static SlideshowPrefsPanel* panel = new SlideshowPrefsPanel(UserDefaults::shared(), qApp);
    return *panel;
}

bool SlideshowPrefsPanel::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void SlideshowPrefsPanel::hide()
{
    m_wasShowing = false;
    if (m_panel)
        m_panel->hide();
}

void SlideshowPrefsPanel::closeByUser()
{
    m_closedByUser = true;
    hide();
}

void SlideshowPrefsPanel::toggleAnywhere()
{
    if (isVisible()) {
        closeByUser();
        return;
    }
    SlideshowController* show = keyWindowShow ? keyWindowShow() : nullptr;
    if (!show && anyRunningShow)
        show = anyRunningShow();
    if (show)
        showFor(*show);
}

void SlideshowPrefsPanel::toggleFor(SlideshowController& show)
{
    if (isVisible() && m_controller == &show) {
        closeByUser();
        return;
    }
    showFor(show);
}

void SlideshowPrefsPanel::showStarting(SlideshowController& show)
{
    if (m_closedByUser) {
        // Still the show's, for its keys and the menu to bring it back.
        m_controller = &show;
        return;
    }
    showFor(show);
}

void SlideshowPrefsPanel::showStopped(SlideshowController& show)
{
    if (m_controller == &show)
        hide();
}

void SlideshowPrefsPanel::bindView(SlideshowController& show)
{
    delete m_view;
    auto* view = new SlideshowPrefsView(show, m_panel);
    view->isOnAllScreens
        = [this](const SlideshowController& c) { return isOnAllScreens && isOnAllScreens(c); };
    view->playOnAllScreens = [this] {
        if (playOnAllScreens)
            playOnAllScreens();
    };
    m_panel->layout()->addWidget(view);
    m_view = view;
}

void SlideshowPrefsPanel::makePanel(SlideshowController& show)
{
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("slideshowPrefsPanel"));
    panel->setWindowTitle(SlideshowPanelWords::panelTitle());
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setMinimumSize(340, 280);
    panel->resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->installEventFilter(this);
    m_panel = panel;
    bindView(show);

    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    if (const std::optional<QRect> saved
        = SlideshowPanelChoices::savedFrame(m_defaults.array(frameKey), screens)) {
        panel->setGeometry(*saved);
        return;
    }
    const QWidget* key = QApplication::activeWindow();
    const QScreen* screen = key && key->screen() ? key->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The geometry set here leaves out the title bar the desktop puts above
    // it, whose height is known only once the panel shows: room is kept for it.
    constexpr int titleBarRoom = 40;
    QRect keepClear = toggleArea ? toggleArea() : QRect();
    if (keepClear.isValid())
        keepClear.adjust(0, 0, 0, titleBarRoom);
    panel->setGeometry(SlideshowPanelChoices::defaultFrame(available, QSize(kWidth, kHeight), keepClear));
}

void SlideshowPrefsPanel::floatAbove(SlideshowController& show)
{
    // The window manager keeps a panel above the window it belongs to, and
    // reads which one that is when the panel is shown. Belonging to the whole
    // application, it stayed under the full-screen covers of all screens, and
    // a tiling desktop (Wayland) tiled it as a window of its own.
    QWidget* cover = coverWindowOf ? coverWindowOf(show) : nullptr;
    QWidget* owner = cover ? cover->window() : windowOf(show);
    QWindow* above = owner ? owner->windowHandle() : nullptr;
    m_panel->winId();
    QWindow* own = m_panel->windowHandle();
    if (!own || own->transientParent() == above)
        return;
    if (m_panel->isVisible())
        m_panel->hide();
    own->setTransientParent(above);
}

void SlideshowPrefsPanel::showFor(SlideshowController& show)
{
    m_controller = &show;
    m_wasShowing = true;
    m_closedByUser = false;
    QPointer<QWidget> key = QApplication::activeWindow();
    if (!m_panel)
        makePanel(show);
    else
        bindView(show);
    floatAbove(show);
    m_panel->show();
    m_panel->raise();
    // The panel comes up without taking the keyboard from the show.
    if (key && key != m_panel) {
        key->activateWindow();
        QTimer::singleShot(0, key, [key] {
            if (key && QApplication::activeWindow() != key)
                key->activateWindow();
        });
    }
}

void SlideshowPrefsPanel::saveFrame()
{
    if (m_panel)
        m_defaults.set(frameKey, PlistValue(SlideshowPanelChoices::frameValue(m_panel->geometry())));
}

bool SlideshowPrefsPanel::handleEnter(QObject* watched, QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool keypadEnter
        = key->key() == Qt::Key_Enter && (key->modifiers() & Qt::KeypadModifier) && mods == Qt::NoModifier;
    const bool shiftReturn = key->key() == Qt::Key_Return && mods == Qt::ShiftModifier;
    if (!keypadEnter && !shiftReturn)
        return false;
    // Only the first delivery of an event counts, not its way up the parents.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!widget || (focus ? widget != focus : !widget->isWindow()))
        return false;
    QWidget* window = widget->window();
    if (qobject_cast<QColorDialog*>(window) || SlideshowKeyFilter::isTextField(focus))
        return false;
    if (window == m_panel) {
        // A running show takes the key itself.
        if (m_controller && m_controller->isRunning.get())
            return false;
    } else {
        SlideshowController* show
            = CatalogWindowRole::of(window) ? window->findChild<SlideshowController*>() : nullptr;
        if (!show || show->isRunning.get() || !isVisible() || m_controller != show)
            return false;
    }
    // Claimed before any shortcut, then taken when it comes as a key press.
    event->accept();
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        closeByUser();
    return true;
}

bool SlideshowPrefsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        return handleEnter(watched, event) || QObject::eventFilter(watched, event);
    if (!m_panel || watched != m_panel)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (m_panel->isVisible())
            saveFrame();
        break;
    case QEvent::Close:
        saveFrame();
        m_wasShowing = false;
        m_closedByUser = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vt
