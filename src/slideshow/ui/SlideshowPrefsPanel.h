#pragma once

#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowPanel.h"
#include "slideshow/ui/SlideshowPrefsView.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vt {

class UserDefaults;

// The one floating "Slideshow" settings panel, bound to one show at a time: the
// show of the catalog window it was opened for, or the show on all screens. It
// floats above full-screen shows, opens where the user last put it, hides
// while the application is in the background and comes back with it, and
// hides when its show stops. A show that starts brings it up, unless the user
// closed it and has not opened it since. While no show runs, Shift+Return or keypad Enter
// in the panel, or in the catalog window whose show it is bound to, hides it.
// Main thread.
class SlideshowPrefsPanel : public QObject, public SlideshowPanel {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 440;
    inline static const QString frameKey = QStringLiteral("VT.slideshowPrefsPanel.topLeft");

    explicit SlideshowPrefsPanel(UserDefaults& defaults, QObject* parent = nullptr);
    ~SlideshowPrefsPanel() override;
    static SlideshowPrefsPanel& shared();

    // Where the panel finds the key window's show and the running shows; set where the app is wired.
    std::function<SlideshowController*()> keyWindowShow;
    std::function<SlideshowController*()> anyRunningShow;
    // Whether the show plays on all screens, and how to play it there again (the panel's Apply).
    std::function<bool(const SlideshowController&)> isOnAllScreens;
    std::function<void()> playOnAllScreens;
    // The cover window of a show on all screens, which the panel stays above
    // while bound to that show; none for a catalog window's show.
    std::function<QWidget*(const SlideshowController&)> coverWindowOf;
    // The key window's control that shows and hides the panel, in screen
    // coordinates; the panel's first place keeps clear of it. None: no such control.
    std::function<QRect()> toggleArea;

    // The application menu's "Slideshow Settings…" and the toolbar's button.
    void toggleAnywhere();
    void showFor(SlideshowController& show) override;
    void showStarting(SlideshowController& show) override;
    void toggleFor(SlideshowController& show) override;
    void showStopped(SlideshowController& show) override;

    bool isVisible() const;
    QWidget* window() const { return m_panel; }
    SlideshowPrefsView* view() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hide();
    // Hidden at the user's word: the next show starts without the panel.
    void closeByUser();
    bool handleEnter(QObject* watched, QEvent* event);
    void floatAbove(SlideshowController& show);
    void makePanel(SlideshowController& show);
    void bindView(SlideshowController& show);
    void saveFrame();

    UserDefaults& m_defaults;
    QPointer<QWidget> m_panel;
    QPointer<SlideshowPrefsView> m_view;
    QPointer<SlideshowController> m_controller;
    bool m_wasShowing = false;
    // The user closed the panel and has not opened it since.
    bool m_closedByUser = false;
};

} // namespace vt
