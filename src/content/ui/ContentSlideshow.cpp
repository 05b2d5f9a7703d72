/*
 * Wires a slideshow controller to one content view: the constructor builds the engine's helpers
 * and overlay, hands the content callbacks that run the show, and subscribes to the controller and
 * the library. A controller change leads to follow(), which brings the view, full screen, focus
 * and selection in line with the running state. A library change leads to shownMayHaveChanged(),
 * which tells the controller only when the list of shown ids differs. Both reactions run from a
 * zero timer, after the notification has returned.
 */
#include "content/ui/ContentSlideshow.h"

#include "content/ui/ContentView.h"
#include "library/ImageLibrary.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/ui/MultiScreenSlideshow.h"
#include "slideshow/ui/SlideshowKeyFilter.h"
#include "slideshow/ui/SlideshowMusicPlayer.h"
#include "slideshow/ui/SlideshowOverlay.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"
#include "slideshow/ui/SlideshowVideoPlayers.h"

#include <QTimer>

namespace vt {
namespace {

QList<QUuid> shownIDs(const ImageLibrary& library)
{
    QList<QUuid> ids;
    for (const ImageAsset& item : library.cachedDisplayedAssets())
        ids << item.id();
    return ids;
}

// The panel is the application's one; it is not owned by any show.
std::shared_ptr<SlideshowPanel> sharedPanel()
{
    return std::shared_ptr<SlideshowPanel>(&SlideshowPrefsPanel::shared(), [](SlideshowPanel*) {});
}

} // namespace

ContentSlideshow::ContentSlideshow(ContentView& content, ImageLibrary& library, UserDefaults& defaults)
    : QObject(&content)
    , m_content(&content)
    , m_library(&library)
{
    m_controller = new SlideshowController(defaults, this);
    m_controller->library = &library;
    m_videos = std::make_shared<SlideshowVideoPlayers>();
    m_music = std::make_shared<SlideshowMusicPlayer>();
    // Captured weakly, so the music player's callback does not keep the video players alive; once
    // they are gone it answers false.
    std::weak_ptr<SlideshowVideoPlayers> videos = m_videos;
    m_music->videoWithSoundPlaying = [videos](const SlideshowController& show) {
        const auto v = videos.lock();
        return v && v->videoWithSoundPlaying(show);
    };
    m_controller->videos = m_videos;
    m_controller->music = m_music;
    m_controller->panel = sharedPanel();
    QPointer<ContentView> window(&content);
    m_controller->keyMonitor = std::make_shared<SlideshowKeyFilter>(
        [window](QWidget* top) { return window && top == window->window(); });

    m_overlay = new SlideshowOverlay(*m_controller);
    content.setSlideshowView(m_overlay);

    SlideshowControl control;
    // The content keeps these callbacks, so each tests a guarded pointer and does nothing, or
    // answers false, once the controller is destroyed.
    QPointer<SlideshowController> show(m_controller);
    control.isRunning = [show] { return show && show->isRunning.get(); };
    control.isPaused = [show] { return show && show->isPaused.get(); };
    control.startInPane = [show](std::optional<QUuid> start) {
        if (show)
            show->start(start, std::nullopt, SlideshowScope::pane);
    };
    control.setPaused = [show](bool paused) {
        if (show)
            show->setPaused(paused);
    };
    content.setSlideshow(control);

    m_shown = shownIDs(library);
    m_controllerWatch
        = m_controller->objectWillChange.add([this] { QTimer::singleShot(0, this, [this] { follow(); }); });
    m_libraryWatch = library.objectWillChange.add([this] { shownMayHaveChanged(); });
}

ContentSlideshow::~ContentSlideshow()
{
    // QObject deletes children in its base destructor, so the controller still exists here and can
    // be stopped properly.
    if (m_controller)
        m_controller->stop(QStringLiteral("content closed"));
}

void ContentSlideshow::shownMayHaveChanged()
{
    if (m_checkPending)
        return;
    // Folds a burst of library changes into one comparison on the next turn of the event loop.
    m_checkPending = true;
    QTimer::singleShot(0, this, [this] {
        m_checkPending = false;
        if (!m_library)
            return;
        QList<QUuid> now = shownIDs(*m_library);
        if (now == m_shown)
            return;
        m_shown = std::move(now);
        m_controller->assetsChanged();
    });
}

void ContentSlideshow::follow()
{
    if (!m_content)
        return;
    const bool running = m_controller->isRunning.get();
    const SlideshowScope scope = m_controller->scope.get();
    m_content->showSlideshow(running, running && scope != SlideshowScope::pane);
    QWidget* window = m_content->window();
    if (running && scope == SlideshowScope::fullScreen && window && !window->isFullScreen()) {
        // Set only when the show itself made the window full screen. A window that was full screen
        // beforehand leaves the flag false and is not put back to normal at the end.
        m_madeFullScreen = true;
        window->showFullScreen();
    } else if ((!running || scope != SlideshowScope::fullScreen) && m_madeFullScreen && window) {
        m_madeFullScreen = false;
        window->showNormal();
    }
    if (running && !m_wasRunning && m_overlay)
        m_overlay->setFocus();
    if (!running && m_wasRunning)
        m_content->slideshowStopped(m_controller->lastShownID());
    // Updated last, because the focus and selection steps above act only on the change between
    // stopped and running; a repeated call does neither again.
    m_wasRunning = running;
}

} // namespace vt
