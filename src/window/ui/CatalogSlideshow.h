#pragma once

#include "platform/Published.h"
#include "slideshow/SlideshowScope.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace vt {

class CatalogWindow;
class ContentView;
class InfoPane;
struct CatalogContent;
class SlideshowController;
class SlideshowOverlay;
class UserDefaults;

// The slideshow of one catalog window and its hold on the window: it makes
// the window's show, hands the toolbar its controls, tells the show when the
// shown items change, lays the show over the item view (pane) or the whole
// content (window, full screen), gives the show the keyboard, takes the
// window into full screen for the full-screen scope and gives it back when
// the scope changes or the show stops, and on the stop lands the selection
// on the last item shown. While it runs the item views hold back what a show
// forbids and the info pane shows the show's item. Closing the window stops
// its show. Main thread.
class CatalogSlideshow : public QObject {
    Q_OBJECT
public:
    CatalogSlideshow(CatalogWindow& window, const CatalogContent& content, UserDefaults& defaults);
    ~CatalogSlideshow() override;

    SlideshowController& show() const { return *m_show; }
    SlideshowOverlay* view() const { return m_view; }

    // The window's full-screen command while a show runs in it (not on all
    // screens): full screen and back to the scope before. False when the
    // show does not take the command.
    bool toggleFullScreen();
    bool takesFullScreenCommand() const;
    // The window went into full screen for the show.
    bool ownsFullScreen() const { return m_ownsFullScreen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyScope();
    void place();
    void takeKeyboard(bool endTyping);
    void stopped();
    void scheduleAssetsChanged();
    void followCurrentItem();

    QPointer<CatalogWindow> m_window;
    QPointer<ContentView> m_content;
    // The watched objects as plain objects: events reach the filter while they
    // are part way through their destruction, no longer of their own types.
    const QObject* m_watchedWindow = nullptr;
    const QObject* m_watchedContent = nullptr;
    QPointer<InfoPane> m_pane;
    SlideshowController* m_show = nullptr;
    SlideshowOverlay* m_view = nullptr;
    bool m_showWasRunning = false;
    bool m_ownsFullScreen = false;
    bool m_togglingFullScreen = false;
    bool m_wasFullScreen = false;
    bool m_assetsPending = false;
    std::optional<SlideshowScope> m_scopeBeforeFullScreen;
    Subscription m_running, m_paused, m_scope, m_assets, m_filter, m_changes;
    bool m_followPending = false;
};

} // namespace vt
