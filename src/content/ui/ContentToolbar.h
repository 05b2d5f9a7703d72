#pragma once

#include "content/ToolbarModel.h"
#include "content/VideoPresence.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;

namespace vt {

class CommandRouter;
class ImageLibrary;
class LabelFilterSwatchBar;

// What the toolbar needs of the window's slideshow; the slideshow installs it.
struct SlideshowControl {
    std::function<bool()> isRunning;
    std::function<bool()> isPaused;
    std::function<void(std::optional<QUuid> startID)> startInPane;
    std::function<void(bool paused)> setPaused;
};

// The row of controls across the top of a catalog window: view switcher, sort
// menu and direction, label swatches, find reminder, slideshow, grid sound and
// thumbnail size. Controls that are menu commands go through the command
// routing; the rest change the library directly.
class ContentToolbar : public QWidget {
    Q_OBJECT
public:
    ContentToolbar(ImageLibrary& library, CommandRouter& router, QWidget* parent = nullptr);

    // Brings every control in line with the library and the slideshow.
    void refresh();
    void setSlideshow(SlideshowControl control);
    // Called with the view mode current when the toolbar starts a slideshow.
    std::function<void(ViewMode origin)> onSlideshowStarted;

    // Controls, for tests.
    QToolButton* viewButton(ViewMode mode) const;
    QMenu* sortMenu() const;
    QToolButton* directionButton() const { return m_direction; }
    LabelFilterSwatchBar* swatches() const { return m_swatches; }
    QPushButton* findReminder() const { return m_findReminder; }
    bool findReminderShown() const;
    QToolButton* slideshowButton() const { return m_slideshow; }
    QToolButton* slideshowPrefsButton() const { return m_slideshowPrefs; }
    QToolButton* muteButton() const { return m_mute; }
    QSlider* volumeSlider() const { return m_volume; }
    QToolButton* sizeMenuButton() const { return m_sizeMenu; }
    QMenu* sizeMenu() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void send(const QString& action, const QVariant& represented = {});
    void buildSortMenu();
    void refreshSortMenu();
    void refreshSizeMenu();
    void refreshFindReminder();
    void startSlideshow();

    QPointer<ImageLibrary> m_library;
    CommandRouter& m_router;
    SlideshowControl m_slideshowControl;
    QList<QToolButton*> m_viewButtons;
    QToolButton* m_sortMenu = nullptr;
    QToolButton* m_direction = nullptr;
    LabelFilterSwatchBar* m_swatches = nullptr;
    QPushButton* m_findReminder = nullptr;
    QString m_findReminderText;
    VideoPresence m_videos;
    QWidget* m_slideshowGroup = nullptr;
    QToolButton* m_slideshow = nullptr;
    QToolButton* m_slideshowPrefs = nullptr;
    QWidget* m_soundGroup = nullptr;
    QToolButton* m_mute = nullptr;
    QSlider* m_volume = nullptr;
    QToolButton* m_sizeMenu = nullptr;
};

} // namespace vt
