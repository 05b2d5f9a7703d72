/*
 * Ties a SlideshowController to one catalog window: its published state drives the window's full
 * screen, the place of the overlay, the keyboard focus and the info pane. Changes of running state
 * and scope are posted to a later turn and meet in applyScope(), which compares the present state
 * with what it remembered and acts on the difference. The event filter handles what reaches the
 * window from outside the show, such as a resize, a hide or leaving full screen. m_ownsFullScreen
 * and m_togglingFullScreen keep the show's own full-screen changes apart from the user's.
 */
#include "window/ui/CatalogSlideshow.h"

#include "content/ui/ContentView.h"
#include "grid/ui/CollectionGridView.h"
#include "infopane/ui/InfoPane.h"
#include "library/ImageLibrary.h"
#include "list/ui/ListView.h"
#include "media/ui/MediaView.h"
#include "platform/MainDelivery.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/ui/SlideshowKeyFilter.h"
#include "slideshow/ui/SlideshowOverlay.h"
#include "slideshow/ui/SlideshowPlayers.h"
#include "window/ui/CatalogContent.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/CatalogWindowController.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vt {
namespace {
// qobject_cast passes null through, so no focus at all gives false; takeKeyboard() tests for that
// case itself.
bool isEditingText(QWidget* focus)
{
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
        || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
}
} // namespace

// parts.view must be set, as it is dereferenced at once; the grid, the list and the media view may
// be null.
CatalogSlideshow::CatalogSlideshow(CatalogWindow& window, const CatalogContent& parts, UserDefaults& defaults)
    : QObject(&window)
    , m_window(&window)
    , m_content(parts.view)
    , m_watchedWindow(&window)
    , m_watchedContent(parts.view)
    , m_pane(parts.pane)
    , m_show(new SlideshowController(defaults, this))
{
    ContentView& content = *parts.view;
    ImageLibrary& library = content.library();
    QPointer<SlideshowController> running(m_show);
    // Handed to views that may outlive the controller: once it is gone the answer is that no show
    // runs.
    const auto isRunning = [running] { return running && running->isRunning.get(); };
    if (parts.grid)
        parts.grid->slideshowRunning = isRunning;
    if (parts.list)
        parts.list->hooks.slideshowRunning = isRunning;
    if (parts.media)
        parts.media->slideshowRunning = isRunning;
    m_show->library = &library;
    QPointer<CatalogWindow> win(&window);
    m_show->keyMonitor = std::make_shared<SlideshowKeyFilter>([win](QWidget* w) { return win && w == win; });

    // Videos, music and the settings panel of the show.
    SlideshowPlayers::equip(*m_show);

    // A child of the content view, so place() works in that view's coordinates. It is hidden
    // explicitly, or it would appear together with its parent.
    m_view = new SlideshowOverlay(*m_show, {}, &content);
    m_view->hide();

    SlideshowControl control;
    control.isRunning = [this] { return m_show->isRunning.get(); };
    control.isPaused = [this] { return m_show->isPaused.get(); };
    control.startInPane = [this](std::optional<QUuid> startID) {
        m_show->start(startID, std::nullopt, SlideshowScope::pane);
    };
    control.setPaused = [this](bool paused) { m_show->setPaused(paused); };
    content.setSlideshow(std::move(control));

    // Published values notify before they are stored; the window follows a turn later.
    m_running = m_show->isRunning.subscribe(
        [this](const bool& running) {
            // Uses the value passed in, because isRunning.get() still gives the old one at this
            // point.
            if (m_window)
                m_window->controller().slideshowRunning = running;
            MainDelivery::post(this, [this] { applyScope(); });
        },
        Published<bool>::Start::skipCurrentValue);
    m_paused = m_show->isPaused.subscribe(
        [this](const bool&) {
            MainDelivery::post(this, [this] {
                if (m_content)
                    m_content->refresh();
            });
        },
        Published<bool>::Start::skipCurrentValue);
    m_scope = m_show->scope.subscribe(
        [this](const SlideshowScope&) { MainDelivery::post(this, [this] { applyScope(); }); },
        Published<SlideshowScope>::Start::skipCurrentValue);
    m_assets = library.assets.subscribe([this](const ImageLibrary::Items&) { scheduleAssetsChanged(); },
        Published<ImageLibrary::Items>::Start::skipCurrentValue);
    m_filter = library.filterRevision.subscribe(
        [this](const int&) { scheduleAssetsChanged(); }, Published<int>::Start::skipCurrentValue);

    m_changes = m_show->objectWillChange.add([this] {
        if (m_followPending)
            return;
        m_followPending = true;
        MainDelivery::post(this, [this] {
            // Cleared before the pane is updated, so a change made during the update posts a new
            // turn instead of being lost. Ten changes in one turn still lead to one update.
            m_followPending = false;
            followCurrentItem();
        });
    });

    window.installEventFilter(this);
    content.installEventFilter(this);
    // Taken from the window as it is, so that one already in full screen is not mistaken for one
    // that just entered it.
    m_wasFullScreen = window.isFullScreen();
}

CatalogSlideshow::~CatalogSlideshow()
{
    // Cancelled before stop() below, so that its change of isRunning does not call back into an
    // object being destroyed.
    m_running.cancel();
    m_changes.cancel();
    m_paused.cancel();
    m_scope.cancel();
    if (m_show->isRunning.get())
        m_show->stop(QStringLiteral("window closed"));
}

void CatalogSlideshow::scheduleAssetsChanged()
{
    // A burst of library changes in one turn tells the show once, and by then the new items are
    // stored. With no show running nothing is posted.
    if (m_assetsPending || !m_show->isRunning.get())
        return;
    m_assetsPending = true;
    MainDelivery::post(this, [this] {
        m_assetsPending = false;
        m_show->assetsChanged();
    });
}

void CatalogSlideshow::followCurrentItem()
{
    if (m_pane)
        m_pane->setSlideshowCurrentID(m_show->isRunning.get() ? m_show->currentID() : std::nullopt);
}

// Safe to repeat: a start that changes both isRunning and scope posts this twice, and the second
// pass finds the full-screen state already right and no stop to report.
void CatalogSlideshow::applyScope()
{
    if (!m_window || !m_content)
        return;
    const bool running = m_show->isRunning.get();
    // Typing ends when a show starts or covers more than the pane. A pane show that was already
    // running leaves a text field its focus.
    if (running)
        takeKeyboard(!m_showWasRunning || m_show->scope.get() != SlideshowScope::pane);
    const bool justStopped = m_showWasRunning && !running;
    m_showWasRunning = running;

    const bool wantsFullScreen = running && m_show->scope.get() == SlideshowScope::fullScreen;
    const bool isFullScreen = m_window->isFullScreen();
    // Ownership is taken only when the window was not in full screen yet; one the user had put
    // there stays so after the show.
    if (wantsFullScreen && !isFullScreen) {
        m_ownsFullScreen = true;
        m_togglingFullScreen = true;
        m_window->showFullScreen();
        m_togglingFullScreen = false;
    } else if (!wantsFullScreen && isFullScreen && m_ownsFullScreen) {
        m_ownsFullScreen = false;
        // showNormal() may deliver the state change before it returns. The flag tells
        // eventFilter() that the show itself is leaving, so it does not set the scope to window.
        m_togglingFullScreen = true;
        m_window->showNormal();
        m_togglingFullScreen = false;
    }
    if (!running)
        m_scopeBeforeFullScreen.reset();
    place();
    if (justStopped)
        stopped();
    m_content->refresh();
}

void CatalogSlideshow::place()
{
    if (!m_content)
        return;
    if (!m_show->isRunning.get()) {
        m_view->hide();
        return;
    }
    QRect area = m_content->rect();
    if (m_show->scope.get() == SlideshowScope::pane) {
        // The pane scope covers the current item view, or the work area when that view is missing
        // or hidden; with neither, the whole content stays covered. A view of 800 x 600 lying 40
        // below the content's top gives the area (0, 40, 800, 600).
        QWidget* part = m_content->currentView();
        if (!part || !part->isVisible())
            part = m_content->workArea();
        if (part)
            area = QRect(part->mapTo(m_content.data(), QPoint(0, 0)), part->size());
    }
    m_view->setGeometry(area);
    m_view->show();
    m_view->raise();
}

// Moves the focus only out of a text field or from nowhere; any other focused widget keeps it.
void CatalogSlideshow::takeKeyboard(bool endTyping)
{
    if (!m_window || !m_show->isRunning.get())
        return;
    if (QApplication::activeWindow() != m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    // Typing ends so that the show's keys reach the show.
    if (endTyping && (isEditingText(QApplication::focusWidget()) || !QApplication::focusWidget()))
        m_view->setFocus(Qt::OtherFocusReason);
}

void CatalogSlideshow::stopped()
{
    if (m_content)
        m_content->slideshowStopped(m_show->lastShownID());
}

bool CatalogSlideshow::takesFullScreenCommand() const
{
    return m_show->isRunning.get() && !m_show->viewportResolver;
}

bool CatalogSlideshow::toggleFullScreen()
{
    if (!takesFullScreenCommand())
        return false;
    // Only the scope is set here; its subscription posts applyScope(), which changes the window.
    // From pane the command goes to full screen and back to pane. A show that began in full screen
    // has no scope remembered and goes to window.
    if (m_show->scope.get() == SlideshowScope::fullScreen) {
        m_show->scope.set(m_scopeBeforeFullScreen.value_or(SlideshowScope::window));
        m_scopeBeforeFullScreen.reset();
    } else {
        m_scopeBeforeFullScreen = m_show->scope.get();
        m_show->scope.set(SlideshowScope::fullScreen);
    }
    return true;
}

bool CatalogSlideshow::eventFilter(QObject* watched, QEvent* event)
{
    // A window being destroyed is still a widget while it hides.
    const auto window = [watched] { return static_cast<const QWidget*>(watched); };
    if (watched == m_watchedWindow) {
        if (event->type() == QEvent::WindowStateChange) {
            // Other state changes, such as minimising, arrive here too, so the old value is
            // compared to find a real entry or exit.
            const bool full = window()->isFullScreen();
            if (full && !m_wasFullScreen) {
                takeKeyboard(true);
            } else if (!full && m_wasFullScreen && !m_togglingFullScreen) {
                // Left full screen by other means: the show goes on in the window.
                m_ownsFullScreen = false;
                if (m_show->isRunning.get() && m_show->scope.get() == SlideshowScope::fullScreen)
                    m_show->scope.set(SlideshowScope::window);
            }
            m_wasFullScreen = full;
            MainDelivery::post(this, [this] { place(); });
        } else if (event->type() == QEvent::Hide && !window()->isMinimized() && m_show->isRunning.get()) {
            m_show->stop(QStringLiteral("window closed"));
        }
    } else if (watched == m_watchedContent && event->type() == QEvent::Resize) {
        // A filter sees the resize before the content view handles it, while its children still
        // have their old places; a turn later place() measures the new ones.
        MainDelivery::post(this, [this] { place(); });
    }
    return false;
}

} // namespace vt
