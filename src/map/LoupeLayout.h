#pragma once

#include "map/MapProjection.h"

#include <optional>

namespace vt {

// Where the loupe and its inner inset sit over the map, and how the user's
// moves and resizes change that. Coordinates have their origin at the
// bottom-left corner with y growing upward: the loupe's in the container's,
// the inset's and the grips' in the loupe's. The loupe is pinned to the
// container corner nearest its centre and keeps its distance to that corner
// when the container is resized. Plain arithmetic.
class LoupeLayout {
public:
    static constexpr double margin = 12;
    static constexpr double minSide = 100;
    static constexpr double defaultSide = 170;
    static constexpr double innerMargin = 6;
    static constexpr double innerMinSide = 50;
    static constexpr double defaultInnerSide = 76;
    static constexpr double gripSize = 14;

    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        double maxX() const { return x + width; }
        double maxY() const { return y + height; }
        double midX() const { return x + width / 2; }
        double midY() const { return y + height / 2; }
        bool operator==(const Rect&) const = default;
    };
    // What the settings hold; none counts as not stored.
    struct Stored {
        std::optional<MapSize> size;
        std::optional<MapPoint> position; // the loupe's centre as fractions of the container
        std::optional<MapSize> innerSize;
        std::optional<MapPoint> innerPosition; // the inset's centre as fractions of the loupe
    };
    struct SizeAndPlace {
        MapSize size;
        MapPoint position; // centre as fractions
    };

    MapSize container;
    Rect loupe;
    bool pinnedLeft = false;
    bool pinnedBottom = true;
    Rect inner;
    Rect grip;
    bool gripCornerOnLeft = false;
    bool gripCornerOnBottom = true;
    Rect innerGrip;

    // The autoresizing mask of the pinned corner: 36 bottom-left, 12
    // top-left, 33 bottom-right, 9 top-right.
    int mask() const;

    // Size and place from the settings, in the current container.
    void placeFromPrefs(const Stored& stored);
    MapPoint clampLoupeOrigin(MapPoint origin, MapSize size) const;
    // Pins the loupe to the container corner nearest its centre.
    void pinNearest();
    MapPoint pinnedCorner() const;
    void positionResizeGrip();
    // Keeps the inset inside the loupe; true when its size changed.
    bool clampInnerToOuter();
    // The container takes a new size: the loupe keeps its distance to its
    // pinned corner, then shrinks when it no longer fits. True when it shrank.
    bool resizeContainer(MapSize size);
    bool clampLoupeToContainer();

    // The user's gestures.
    void moveLoupe(MapPoint origin);
    // The centre to store, none without room.
    std::optional<MapPoint> loupeDragEnded();
    std::optional<MapPoint> gripCornerPoint() const;
    void resizeLoupe(MapPoint corner);
    std::optional<SizeAndPlace> loupeResizeEnded();
    void moveInner(MapPoint origin);
    std::optional<MapPoint> innerDragEnded() const;
    void resizeInner(MapPoint corner);
    std::optional<SizeAndPlace> innerResizeEnded();

private:
    void placeInner(const Stored& stored);
    MapPoint loupeCentreFraction() const;
    MapPoint innerCentreFraction() const;
};

} // namespace vt
