/*
 * Runs one slideshow across all screens, with a single controller and one cover window per screen,
 * each window showing its own range of tile slots. A closed window or a move to the background
 * only stops the controller; the change of isRunning then queues teardown, which lets go of the
 * windows and the controller. Scope changes are queued in the same way and reshape the windows
 * through applyScope. m_tearingDown guards these paths, so that what happens during a teardown
 * does not set off another.
 */
#include "slideshow/ui/MultiScreenSlideshow.h"

#include "library/ImageLibrary.h"
#include "platform/BackgroundWatch.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowPrefs.h"
#include "slideshow/SlideshowRegistry.h"
#include "slideshow/SlideshowScreens.h"
#include "slideshow/ui/SlideshowOverlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {

CoverWindow::CoverWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("slideshowCoverWindow"));
}

// The callback runs before the base class handles the event, so the show is told of the close
// while the window still exists.
void CoverWindow::closeEvent(QCloseEvent* event)
{
    if (onClose)
        onClose();
    QWidget::closeEvent(event);
}

MultiScreenSlideshow::MultiScreenSlideshow(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

MultiScreenSlideshow::~MultiScreenSlideshow()
{
    teardown();
}

MultiScreenSlideshow& MultiScreenSlideshow::shared()
{
    // The application object owns the instance and deletes it on its way out, and the destructor
    // then ends a running show. It must therefore exist before the first call, and the reference
    // is good only as long as it lives.
    static MultiScreenSlideshow* show = new MultiScreenSlideshow(UserDefaults::shared(), qApp);
    return *show;
}

QList<CoverWindow*> MultiScreenSlideshow::windows() const
{
    QList<CoverWindow*> list;
    for (const Viewport& v : m_viewports)
        if (v.window)
            list << v.window;
    return list;
}

SlideshowController* MultiScreenSlideshow::controllerFor(const QWidget* window) const
{
    for (const Viewport& v : m_viewports)
        if (v.window && v.window == window)
            return m_brain.get();
    return nullptr;
}

// Running shows are stopped and the old windows dropped before the library is looked at, so an
// empty library or a lack of screens leaves no show at all.
void MultiScreenSlideshow::playOnAllScreens()
{
    for (SlideshowController* show : SlideshowRegistry::running())
        show->stop(QStringLiteral("play on all screens"));
    teardown();
    ImageLibrary* library = currentLibrary ? currentLibrary() : nullptr;
    if (!library || library->cachedDisplayedAssets().isEmpty())
        return;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const int rows
        = SlideshowScreens::clampedGrid(m_defaults.integer(QString::fromLatin1(SlideshowPrefs::rowsKey)));
    const int cols
        = SlideshowScreens::clampedGrid(m_defaults.integer(QString::fromLatin1(SlideshowPrefs::colsKey)));
    const int perScreen = rows * cols;

    m_brain = std::make_unique<SlideshowController>(m_defaults);
    m_brain->library = library;
    // A window that is not one of the show's counts as viewport 0.
    m_brain->viewportResolver = [this](QObject* window) -> std::optional<int> {
        for (const Viewport& v : m_viewports)
            if (v.window && v.window == window)
                return v.index;
        return 0;
    };
    // Runs before start, so that what it hands to the controller is in place when the show begins.
    if (equip)
        equip(*m_brain);
    for (int i = 0; i < screens.size(); ++i) {
        auto* window = new CoverWindow;
        // A closed window has to stay, since teardown hides and deletes the windows itself.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Slots are numbered on from screen to screen: with 2 rows and 3 columns, screen 0 has
        // slots 0 to 5 and screen 1 starts at 6.
        layout->addWidget(new SlideshowOverlay(*m_brain, { i * perScreen, rows, cols, i }, window));
        window->onClose = [this] {
            if (!m_tearingDown && m_brain)
                m_brain->stop(QStringLiteral("cover window closed"));
        };
        window->setScreen(screens.at(i));
        window->setGeometry(screens.at(i)->geometry());
        m_viewports.push_back({ window, screens.at(i), i });
        // Full screen from the start: where windows get no position (Wayland),
        // only the full-screen request names the screen.
        window->showFullScreen();
        window->raise();
        window->activateWindow();
    }
    m_brain->start(std::nullopt, int(screens.size()), SlideshowScope::fullScreen);
    // Applied directly once for the scope in force after start; later changes come through the
    // watch below.
    applyScope(m_brain->scope.get());
    m_scopeWatch = m_brain->scope.subscribe([this](const SlideshowScope& scope) {
        // Queued so that the windows change outside the controller's own notification; with this
        // as context, the call is dropped if this object is destroyed first.
        QTimer::singleShot(0, this, [this, scope] { applyScope(scope); });
    });
    m_runningWatch = m_brain->isRunning.subscribe([this](const bool& running) {
        // Queued because teardown lets go of the very controller that is reporting the change.
        if (!running)
            QTimer::singleShot(0, this, [this] { teardown(); });
    });
    m_background = new BackgroundWatch(
        [this] {
            if (m_brain && !m_tearingDown)
                m_brain->stop(QStringLiteral("application in the background"));
        },
        this);
}

void MultiScreenSlideshow::applyScope(SlideshowScope scope)
{
    if (m_tearingDown)
        return;
    for (const Viewport& v : std::as_const(m_viewports)) {
        // Both pointers clear themselves when the window or the screen is destroyed, so a screen
        // that has gone is passed over.
        if (!v.window || !v.screen)
            continue;
        const bool full = scope == SlideshowScope::fullScreen;
        // Changing the flag makes the window anew, over the settings panel: only on a real change.
        if (v.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != full) {
            v.window->setWindowFlag(Qt::WindowStaysOnTopHint, full);
            // Changing a window flag hides the window, so it has to be shown again.
            v.window->show();
        }
        if (full) {
            v.window->setGeometry(v.screen->geometry());
            v.window->showFullScreen();
        } else {
            // Full screen is left first, so that the centred frame is set on the normal window.
            v.window->showNormal();
            v.window->setGeometry(SlideshowScreens::centredFrame(v.screen->availableGeometry()));
        }
    }
}

// Ends the show and leaves this object ready for the next one; with no show there is nothing to
// let go of. The order matters: the watches go first, then the controller stops, then the windows
// and the controller are queued for deletion.
void MultiScreenSlideshow::teardown()
{
    if (m_tearingDown)
        return;
    m_tearingDown = true;
    // Cancelled before the stop below, whose change of isRunning would otherwise queue another
    // teardown.
    m_scopeWatch.cancel();
    m_runningWatch.cancel();
    // Deleted later: the teardown may run from the watch's own call.
    if (m_background)
        m_background->deleteLater();
    m_background = nullptr;
    if (m_brain) {
        m_brain->stop(QStringLiteral("teardown"));
        // The controller lives on until the event loop deletes it, and the resolver reads
        // m_viewports through this object, so the link is cut here.
        m_brain->viewportResolver = nullptr;
    }
    for (const Viewport& v : std::as_const(m_viewports)) {
        if (!v.window)
            continue;
        // The window also outlives this call, and its callback holds a pointer to this object.
        v.window->onClose = nullptr;
        v.window->hide();
        v.window->deleteLater();
    }
    m_viewports.clear();
    // Released so that brain() gives null at once while the deletion waits. The windows were
    // queued before it, because their overlays were built on this controller.
    if (m_brain)
        m_brain.release()->deleteLater();
    m_tearingDown = false;
}

} // namespace vt
