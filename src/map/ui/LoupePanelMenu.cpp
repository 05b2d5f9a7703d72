/*
 * Reaches the Loupe Zoom panel through a map window's container, to toggle it and to answer the
 * menu's questions about it. A null window or container yields a null panel, which each function
 * checks for.
 */
#include "map/ui/LoupePanelMenu.h"

#include "map/MapWords.h"
#include "map/ui/LoupeSliderPanel.h"
#include "map/ui/MapContainerView.h"
#include "map/ui/MapWindowController.h"

namespace vt::LoupePanelMenu {

namespace {

LoupeSliderPanel* panelOf(MapWindowController* map)
{
    MapContainerView* container = map ? map->mapContainer() : nullptr;
    return container ? &container->sliderPanel() : nullptr;
}

} // namespace

void toggleCollapsed(MapWindowController* map)
{
    LoupeSliderPanel* panel = panelOf(map);
    // A hidden panel keeps its collapsed state, and host() is null until the first show().
    if (panel && panel->wantsShowing && panel->host())
        panel->setCollapsed(!panel->isCollapsed);
}

bool panelShowing(MapWindowController* map)
{
    const LoupeSliderPanel* panel = panelOf(map);
    return panel && panel->wantsShowing && panel->host();
}

QString collapseTitle(MapWindowController* map)
{
    const LoupeSliderPanel* panel = panelOf(map);
    return panel && panel->isCollapsed ? MapWords::expandPanel() : MapWords::collapsePanel();
}

} // namespace vt::LoupePanelMenu
