#include "media/ui/MediaView.h"

#include "library/ImageLibrary.h"
#include "media/ui/FocusedImageView.h"

#include <QVBoxLayout>

namespace vt {

MediaView::MediaView(ImageLibrary& library, MediaCoordinator::Services services, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
    , m_view(new FocusedImageView(this))
    , m_services(std::move(services))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    m_view->setVideoSound(&m_videoMuted, &m_videoVolume);
    makeCoordinator();
    m_view->onRenameKey = [this] {
        if (onRenameRequest)
            onRenameRequest();
    };

    m_update.setSingleShot(true);
    m_update.setInterval(0);
    connect(&m_update, &QTimer::timeout, this, &MediaView::update);
    m_watch = library.objectWillChange.add([this] { scheduleUpdate(); });
    scheduleUpdate();
}

// One coordinator for each time the media view is placed in the window.
void MediaView::makeCoordinator()
{
    m_coordinator = new MediaCoordinator(*m_library, m_services, this);
    m_coordinator->setSurface(m_view);
    QPointer<MediaCoordinator> coordinator(m_coordinator);
    m_view->onPrev = [coordinator](bool repeat) {
        if (coordinator)
            coordinator->navigate(-1, repeat);
    };
    m_view->onNext = [coordinator](bool repeat) {
        if (coordinator)
            coordinator->navigate(1, repeat);
    };
    m_view->onDigit = [coordinator](int digit) {
        if (coordinator)
            coordinator->applyDigit(digit);
    };
    m_view->onRating = [coordinator](int digit) {
        if (coordinator)
            coordinator->applyRating(digit);
    };
}

MediaView::~MediaView()
{
    m_coordinator->setSurface(nullptr);
    m_view->hideVideo();
}

void MediaView::scheduleUpdate()
{
    m_update.start();
}

void MediaView::update()
{
    m_update.stop();
    if (!m_library)
        return;
    // Out of the window, the view lets its player go; placed again it loads
    // the focus anew.
    if (m_library->viewMode.get() != ViewMode::media) {
        if (m_coordinator->targetID() || m_coordinator->displayedID()) {
            m_coordinator->setSurface(nullptr);
            delete m_coordinator;
            m_view->hideVideo();
            m_view->setFullImage(std::nullopt);
            m_view->setNotice(std::nullopt);
            m_view->setHasSubject(false);
            makeCoordinator();
        }
        return;
    }
    m_coordinator->update(slideshowRunning && slideshowRunning());
}

} // namespace vt
