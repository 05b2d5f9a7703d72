#pragma once

#include "media/MediaCoordinator.h"
#include "platform/Published.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vt {

class FocusedImageView;
class ImageLibrary;

// The media view of a catalog window: one item at a time, large. The view
// draws and takes the keys; the coordinator decides what it shows and follows
// the library, which it looks at again after every change of it.
class MediaView : public QWidget {
    Q_OBJECT
public:
    MediaView(ImageLibrary& library, MediaCoordinator::Services services, QWidget* parent = nullptr);
    ~MediaView() override;

    // Whether the window's slideshow runs; unset: never.
    std::function<bool()> slideshowRunning;
    // The rename key asks the window to rename the shown file.
    std::function<void()> onRenameRequest;

    FocusedImageView* focusedView() const { return m_view; }
    MediaCoordinator& coordinator() const { return *m_coordinator; }

    // Looks at the library now rather than on the next turn.
    void update();

private:
    void scheduleUpdate();
    void makeCoordinator();

    QPointer<ImageLibrary> m_library;
    // The sound of this view's videos, its own as a player's controls are:
    // heard at full volume at first, whatever the grid's in-tile playback does.
    Published<bool> m_videoMuted { nullptr, false };
    Published<float> m_videoVolume { nullptr, 1.0f };
    FocusedImageView* m_view = nullptr;
    MediaCoordinator::Services m_services;
    MediaCoordinator* m_coordinator = nullptr;
    QTimer m_update;
    Subscription m_watch;
};

} // namespace vt
