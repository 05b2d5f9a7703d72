/*
 * Connects the slideshow parts to the application's windows and menu commands. It runs no show
 * itself: install() fills in the callbacks of the shared all-screens show and the shared settings
 * panel, then registers the two menu handlers. The callbacks look up windows and shows when
 * called, so they follow whichever window is in front at that moment.
 */
#include "app/ui/SlideshowCommands.h"

#include "app/ui/ApplicationCommands.h"
#include "slideshow/SlideshowController.h"
#include "slideshow/SlideshowRegistry.h"
#include "slideshow/ui/MultiScreenSlideshow.h"
#include "slideshow/ui/SlideshowKeyFilter.h"
#include "slideshow/ui/SlideshowPlayers.h"
#include "slideshow/ui/SlideshowPrefsPanel.h"

#include <QWidget>

namespace vt {

namespace SlideshowCommands {

void install(ApplicationCommands& commands, std::function<ImageLibrary*()> frontLibrary)
{
    // These objects are shared, so installing again replaces the callbacks set before.
    MultiScreenSlideshow& screens = MultiScreenSlideshow::shared();
    screens.currentLibrary = std::move(frontLibrary);
    // The show on all screens has the same players, panel and keys as a window's.
    screens.equip = [](SlideshowController& brain) {
        SlideshowPlayers::equip(brain);
        // The predicate accepts only windows the all-screens show has a controller for.
        brain.keyMonitor = std::make_shared<SlideshowKeyFilter>(
            [](QWidget* window) { return MultiScreenSlideshow::shared().controllerFor(window) != nullptr; });
    };
    SlideshowPrefsPanel& panel = SlideshowPrefsPanel::shared();
    panel.keyWindowShow = []() -> SlideshowController* {
        QWidget* window = ApplicationCommands::keyCatalogWindow();
        // Searches the window's whole tree of children; null when there is no such window or it
        // holds no show.
        return window ? window->findChild<SlideshowController*>() : nullptr;
    };
    panel.anyRunningShow = []() -> SlideshowController* {
        const QList<SlideshowController*> running = SlideshowRegistry::running();
        // With several shows running, the first in the registry is taken.
        return running.isEmpty() ? nullptr : running.first();
    };
    panel.isOnAllScreens = [](const SlideshowController& show) {
        const MultiScreenSlideshow& all = MultiScreenSlideshow::shared();
        // A show being torn down no longer counts, even though it may still be the current brain.
        return all.brain() == &show && !all.isTearingDown();
    };
    panel.playOnAllScreens = [] { MultiScreenSlideshow::shared().playOnAllScreens(); };
    // The key window of the show on all screens, the last screen's.
    panel.coverWindowOf = [](const SlideshowController& show) -> QWidget* {
        const MultiScreenSlideshow& all = MultiScreenSlideshow::shared();
        const QList<CoverWindow*> covers = all.windows();
        // Null for any other show, and also while no cover window exists.
        return all.brain() == &show && !covers.isEmpty() ? covers.last() : nullptr;
    };
    panel.toggleArea = []() -> QRect {
        QWidget* window = ApplicationCommands::keyCatalogWindow();
        const QWidget* toggle
            = window ? window->findChild<QWidget*>(QStringLiteral("slideshowSettingsToggle")) : nullptr;
        // An empty rectangle stands for a toggle that is absent or hidden.
        if (!toggle || !toggle->isVisible())
            return {};
        // Converted to screen coordinates, because the panel is not inside the catalog's window.
        return QRect(toggle->mapToGlobal(QPoint(0, 0)), toggle->size());
    };
    commands.setHandler(QStringLiteral("playSlideshowOnAllScreens:"),
        [](const MenuItemState&) { MultiScreenSlideshow::shared().playOnAllScreens(); });
    commands.setHandler(QStringLiteral("toggleSlideshowPreferences:"),
        [](const MenuItemState&) { SlideshowPrefsPanel::shared().toggleAnywhere(); });
    // Asked afresh on each call, so the answer follows the panel however it was opened or closed.
    commands.slideshowSettingsVisible = [] { return SlideshowPrefsPanel::shared().isVisible(); };
}

} // namespace SlideshowCommands

} // namespace vt
