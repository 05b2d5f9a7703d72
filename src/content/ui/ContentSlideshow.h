#pragma once

#include "platform/Published.h"

#include "library/ImageLibrary.h"
#include "slideshow/SlideshowController.h"
#include <QList>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace vt {

class ContentView;
class SlideshowMusicPlayer;
class SlideshowOverlay;
class SlideshowVideoPlayers;
class UserDefaults;

// The slideshow of one catalog window: its engine, with the videos, music,
// settings panel and keys handed in, and its tiles shown in the window
// content. The toolbar starts and pauses it; the show plays over the view of
// the mode (pane), over the whole content (window) or with the window in full
// screen; when it stops, the selection lands on its last item and the window
// goes back to the view it showed. Lives as long as the content. Main thread.
class ContentSlideshow : public QObject {
    Q_OBJECT
public:
    ContentSlideshow(ContentView& content, ImageLibrary& library, UserDefaults& defaults);
    ~ContentSlideshow() override;

    SlideshowController& controller() { return *m_controller; }
    SlideshowOverlay* overlay() const { return m_overlay; }
    SlideshowVideoPlayers& videos() { return *m_videos; }
    SlideshowMusicPlayer& music() { return *m_music; }

private:
    void follow();
    void shownMayHaveChanged();

    QPointer<ContentView> m_content;
    QPointer<ImageLibrary> m_library;
    SlideshowController* m_controller = nullptr;
    std::shared_ptr<SlideshowVideoPlayers> m_videos;
    std::shared_ptr<SlideshowMusicPlayer> m_music;
    SlideshowOverlay* m_overlay = nullptr;
    QList<QUuid> m_shown;
    bool m_wasRunning = false;
    bool m_madeFullScreen = false;
    bool m_checkPending = false;
    Subscription m_controllerWatch;
    Subscription m_libraryWatch;
};

} // namespace vt
