#pragma once

#include "platform/Published.h"

#include "slideshow/SlideshowController.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vt {

// The content of the slideshow settings panel: where the show stands, its
// start, apply, pause and stop buttons, and every setting in three sections
// (Playback, Appearance, Metadata). Each edit goes straight to the show's
// settings, which store it at once; a running show keeps the look it started
// with until Apply restarts it. `onApply` plays a show on all screens again
// instead of restarting it here, while that show is this one. Main thread.
class SlideshowPrefsView : public QWidget {
    Q_OBJECT
public:
    enum class Section { playback, appearance, metadata };

    explicit SlideshowPrefsView(SlideshowController& controller, QWidget* parent = nullptr);
    ~SlideshowPrefsView() override;

    SlideshowController* controller() const { return m_controller; }
    // Whether this show is the one on all screens; then Start and Apply play it there again.
    std::function<bool(const SlideshowController&)> isOnAllScreens;
    std::function<void()> playOnAllScreens;

    void showSection(Section section);
    Section section() const { return m_section; }
    // Reads every control again from the show.
    void refresh();

    // The pieces, for tests and the look tool.
    QLabel* statusLine() const { return m_status; }
    QWidget* control(const QString& name) const;

private:
    void build();
    QWidget* buildPlayback();
    QWidget* buildAppearance();
    QWidget* buildMetadata();
    void primaryClicked();
    void scheduleRefresh();

    QPointer<SlideshowController> m_controller;
    Section m_section = Section::playback;
    QLabel* m_position = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_primary = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_stop = nullptr;
    QButtonGroup* m_sections = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_fieldBoxes = nullptr;
    QList<std::function<void()>> m_readers;
    Subscription m_watch;
    Subscription m_settingsWatch;
    bool m_pending = false;
    bool m_reading = false;
};

} // namespace vt
