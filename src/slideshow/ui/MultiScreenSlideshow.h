#pragma once

#include "platform/Published.h"
#include "slideshow/SlideshowScope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScreen;

namespace vt {

class BackgroundWatch;
class ImageLibrary;
class SlideshowController;
class UserDefaults;

// One borderless window covering one screen of a show on all screens.
class CoverWindow : public QWidget {
    Q_OBJECT
public:
    explicit CoverWindow(QWidget* parent = nullptr);
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// "Play on All Screens": the current catalog's shown items on every screen at
// once, one controller for all of them, each screen a viewport with its own
// block of tiles. The show ends, and every window closes, when the show stops
// (Escape), a window closes, the application goes to the background (not
// when the focus only passes between its windows as they map), the command is
// chosen again (which builds a new show) or the application quits. Screens
// added or removed meanwhile are not followed. Main thread.
class MultiScreenSlideshow : public QObject {
    Q_OBJECT
public:
    explicit MultiScreenSlideshow(UserDefaults& defaults, QObject* parent = nullptr);
    ~MultiScreenSlideshow() override;
    static MultiScreenSlideshow& shared();

    // The current catalog's library; set where the application is wired.
    std::function<ImageLibrary*()> currentLibrary;
    // Hands the brain its videos, music, panel and keys; set where the application is wired.
    std::function<void(SlideshowController&)> equip;

    void playOnAllScreens();
    void teardown();
    SlideshowController* brain() const { return m_brain.get(); }
    bool isTearingDown() const { return m_tearingDown; }
    // The brain when the window is one of the show's.
    SlideshowController* controllerFor(const QWidget* window) const;
    QList<CoverWindow*> windows() const;

private:
    struct Viewport {
        QPointer<CoverWindow> window;
        QPointer<QScreen> screen;
        int index = 0;
    };
    void applyScope(SlideshowScope scope);

    UserDefaults& m_defaults;
    QList<Viewport> m_viewports;
    std::unique_ptr<SlideshowController> m_brain;
    Subscription m_scopeWatch;
    Subscription m_runningWatch;
    QPointer<BackgroundWatch> m_background;
    bool m_tearingDown = false;
};

} // namespace vt
