#pragma once

#include <QString>

#include <optional>

class QKeyEvent;
class QWidget;

namespace vt {

class CatalogPictures;
class ImageLibrary;
class MapSlideshow;

// What the map window asks of the catalog window it follows. The catalog
// window's top-level widget implements it; the map finds it by casting.
class MapFollowedWindow {
public:
    virtual ~MapFollowedWindow() = default;

    // The library of the window's catalog; null without one.
    virtual ImageLibrary* mapLibrary() = 0;
    // The pictures of the window's catalog, which make the pins' pictures.
    virtual CatalogPictures* mapPictures() { return nullptr; }
    // The window's slideshow, which the map follows while it runs; none without one.
    virtual MapSlideshow* mapSlideshow() { return nullptr; }
    // The catalog's display name; empty without one.
    virtual QString mapCatalogName() const = 0;
    // Acts on an arrow key or the space bar pressed in the map window as if
    // it had been pressed here; a note of what it did, none when it did not act.
    virtual std::optional<QString> handleKeyFromMap(const QKeyEvent& event) = 0;
    // Ends text editing in the window, so that forwarded arrows move the selection.
    virtual void endTextEditForMap() = 0;
    // The window's top-level widget.
    virtual QWidget* mapFollowedWidget() = 0;

    static MapFollowedWindow* of(QWidget* window);
};

} // namespace vt
