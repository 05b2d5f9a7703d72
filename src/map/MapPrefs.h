#pragma once

#include "map/MapProjection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class UserDefaults;

enum class MapWindowsMode { oneForAll, eachCatalog };
enum class MapStyle { standardLight, standardDark, satellite, hybrid };
enum class MapTravelStyle { cut, fly, hop, ballistic };
// How a pin is drawn; not a setting.
enum class MapMarkerOption { balloonPhotoGlyph, minimalDot, photoBadge };

// The raw texts stored for the settings' cases, and the cases in order. A
// text names a case only by an exact, case-sensitive match.
namespace MapKinds {
QString rawValue(MapWindowsMode mode);
QString rawValue(MapStyle style);
QString rawValue(MapTravelStyle style);
std::optional<MapWindowsMode> windowsMode(const QString& raw);
std::optional<MapStyle> style(const QString& raw);
std::optional<MapTravelStyle> travelStyle(const QString& raw);
const QList<MapWindowsMode>& allWindowsModes();
const QList<MapStyle>& allStyles();
const QList<MapTravelStyle>& allTravelStyles();
} // namespace MapKinds

// The map window's settings over the user defaults: each read applies its
// fallback, nothing is kept in memory, no defaults are registered. Setters
// that announce post "VT.mapPrefsChanged" with the kind of change under
// "what", only when the value read before differs from the new one. The forms
// without a store use the application's. Main thread.
namespace MapPrefs {

enum class What {
    style,
    thumbnailBelowPin,
    showsScaleBar,
    manualTravel,
    slideshowTravel,
    showLoupe,
    showLoupeZoomPanel,
    mapWindows
};
QString text(What what);

// "VT.mapPrefsChanged" and its user-info key.
QString changed();
QString whatKey();

MapWindowsMode mapWindows(const UserDefaults& defaults);
MapStyle mapStyle(const UserDefaults& defaults);
bool thumbnailBelowPin(const UserDefaults& defaults);
bool showsScaleBar(const UserDefaults& defaults);
MapTravelStyle manualTravelStyle(const UserDefaults& defaults);
MapTravelStyle slideshowTravelStyle(const UserDefaults& defaults);
bool showLoupe(const UserDefaults& defaults);
bool showLoupeZoomPanel(const UserDefaults& defaults);
std::optional<MapSize> loupeSize(const UserDefaults& defaults);
std::optional<MapSize> loupeInnerSize(const UserDefaults& defaults);
std::optional<MapPoint> loupePosition(const UserDefaults& defaults);
std::optional<MapPoint> loupeInnerPosition(const UserDefaults& defaults);
std::optional<MapPoint> loupePanelOffset(const UserDefaults& defaults);
std::optional<MapStyle> loupeOuterStyle(const UserDefaults& defaults);
std::optional<MapStyle> loupeInnerStyle(const UserDefaults& defaults);

void setMapWindows(UserDefaults& defaults, MapWindowsMode mode);
void setMapStyle(UserDefaults& defaults, MapStyle style);
void setThumbnailBelowPin(UserDefaults& defaults, bool on);
void setShowsScaleBar(UserDefaults& defaults, bool on);
void setManualTravelStyle(UserDefaults& defaults, MapTravelStyle style);
void setSlideshowTravelStyle(UserDefaults& defaults, MapTravelStyle style);
void setShowLoupe(UserDefaults& defaults, bool on);
void setShowLoupeZoomPanel(UserDefaults& defaults, bool on);
// These two announce nothing; none removes the key.
void setLoupeOuterStyle(UserDefaults& defaults, std::optional<MapStyle> style);
void setLoupeInnerStyle(UserDefaults& defaults, std::optional<MapStyle> style);

// The six keys of the loupe's place and size, removed together by a reset.
const QStringList& loupeGeometryKeys();

} // namespace MapPrefs
} // namespace vt
