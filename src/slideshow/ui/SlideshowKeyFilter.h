#pragma once

#include "slideshow/SlideshowKeyMonitor.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vt {

// The show's watch on the keyboard: an application-wide event filter that
// hands a key press to the show when it happens in a window of the show that
// is the active window and no text field has the focus. Keys the show takes
// also win over the menu shortcuts. Main thread.
class SlideshowKeyFilter : public QObject, public SlideshowKeyMonitor {
    Q_OBJECT
public:
    // `belongsToShow` tells whether a top-level window is one of the show's.
    explicit SlideshowKeyFilter(
        std::function<bool(QWidget* window)> belongsToShow, QObject* parent = nullptr);
    ~SlideshowKeyFilter() override;

    // A field the user types into has the focus: keys are its own.
    static bool isTextField(QWidget* focus);

    void install(SlideshowController& show) override;
    void remove(SlideshowController& show) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* targetWindow(QObject* watched) const;

    std::function<bool(QWidget*)> m_belongsToShow;
    QPointer<SlideshowController> m_show;
    bool m_installed = false;
};

} // namespace vt
