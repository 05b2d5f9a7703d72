#pragma once

#include "help/CreditsScroll.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QTextBrowser;
class QUrl;

namespace vt {

// The about window: icon, name, version, the credits scrolling slowly in a
// loop, and the copyright line. A click or a wheel turn in the credits stops
// the scrolling so they can be read and clicked; licence links go to
// `onOpenInternalLink`, web links to the desktop's browser. One for the run,
// made on first use; closing only hides it. Main thread.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    AboutWindow();

    // Shows the shared window at the first line of the credits.
    static AboutWindow* show(std::function<void(const QUrl&)> onOpenInternalLink);
    static AboutWindow* existing();

    void restartAutoScroll();
    void stopAutoScroll();
    bool autoScrolling() const { return m_tick.isActive(); }
    // Takes a clicked link; false when it is no link.
    bool openLink(const QUrl& url);

    QTextBrowser* credits() const { return m_credits; }
    const CreditsScroll& scroll() const { return m_scroll; }
    std::function<void(const QUrl&)> onOpenInternalLink;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void measureCredits();
    void step();
    void scrollTo(double y);

    QTextBrowser* m_credits = nullptr;
    CreditsScroll m_scroll;
    QTimer m_tick;
    QElapsedTimer m_clock;
};

} // namespace vt
