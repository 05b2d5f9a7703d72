#pragma once

#include "platform/CommandResponder.h"

namespace vt {

// How the application validates the items of its own commands.
namespace ApplicationMenuRules {

enum class MapState {
    noCatalogWindow, // no visible catalog window
    hidden, // the front catalog window's map window is closed, hidden or minimised
    shown,
};

struct Facts {
    bool slideshowSettingsVisible = false;
    MapState map = MapState::noCatalogWindow;
};

// "toggleSlideshowPreferences:" reads "Close Slideshow Settings" while the
// panel shows; "toggleMapWindow:" reads "Hide Map" while the front catalog
// window's map shows and is disabled without a catalog window. Every other
// action is enabled with its title unchanged. Answers whether it is enabled.
bool validate(MenuItemState& item, const Facts& facts);

} // namespace ApplicationMenuRules
} // namespace vt
