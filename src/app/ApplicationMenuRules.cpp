/*
 * Sets a menu item's title and enabled state from its action and the given facts, keeping nothing
 * between calls.
 */
#include "app/ApplicationMenuRules.h"

namespace vt::ApplicationMenuRules {

bool validate(MenuItemState& item, const Facts& facts)
{
    if (item.action == QLatin1String("toggleSlideshowPreferences:")) {
        item.title = facts.slideshowSettingsVisible ? QStringLiteral("Close Slideshow Settings")
                                                    : QStringLiteral("Slideshow Settings\u2026");
        item.enabled = true;
    } else if (item.action == QLatin1String("toggleMapWindow:")) {
        // Without a catalog window the item still reads "Show Map", but the next line disables it.
        item.title = facts.map == MapState::shown ? QStringLiteral("Hide Map") : QStringLiteral("Show Map");
        item.enabled = facts.map != MapState::noCatalogWindow;
    } else {
        item.enabled = true;
    }
    return item.enabled;
}

} // namespace vt::ApplicationMenuRules
