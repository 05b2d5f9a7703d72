#pragma once

#include "platform/PlistValue.h"
#include "slideshow/SlideshowColor.h"
#include "slideshow/SlideshowSizing.h"

#include <QMap>
#include <QString>

namespace vt {

class UserDefaults;

// The slideshow's settings in the user defaults: their keys, the four
// registered defaults, and the typed readers of the settings whose stored
// form needs a fallback, a clamp or a check. Every read goes to the store
// anew. The forms without a store use the application's.
namespace SlideshowPrefs {

inline constexpr const char* durationSecondsKey = "VT.slideshow.durationSeconds";
inline constexpr const char* randomOrderKey = "VT.slideshow.randomOrder";
inline constexpr const char* rowsKey = "VT.slideshow.rows";
inline constexpr const char* colsKey = "VT.slideshow.cols";
inline constexpr const char* maxVideosKey = "VT.slideshow.maxVideos";
inline constexpr const char* twinkleKey = "VT.slideshow.twinkle";
inline constexpr const char* tileSizingKey = "VT.slideshow.tileSizing";
inline constexpr const char* tileZoomKey = "VT.slideshow.tileZoom";
inline constexpr const char* borderThicknessKey = "VT.slideshow.borderThickness";
inline constexpr const char* borderColorKey = "VT.slideshow.borderColorRGBA";
inline constexpr const char* tileBackgroundColorKey = "VT.slideshow.tileBackgroundColorRGBA";
inline constexpr const char* overlayShowKey = "VT.slideshow.overlayShow";
inline constexpr const char* overlayFieldsKey = "VT.slideshow.overlayFields";
inline constexpr const char* overlayColorKey = "VT.slideshow.overlayColorRGBA";
inline constexpr const char* overlayJustificationKey = "VT.slideshow.overlayJustification";
inline constexpr const char* overlayFontNameKey = "VT.slideshow.overlayFontName";
inline constexpr const char* overlayFontSizeKey = "VT.slideshow.overlayFontSize";
inline constexpr const char* transitionNoneKey = "VT.slideshow.transitionNone";
inline constexpr const char* transitionRandomKey = "VT.slideshow.transitionRandom";
inline constexpr const char* transitionFieldsKey = "VT.slideshow.transitionFields";
inline constexpr const char* stopAfterOnePassKey = "VT.slideshow.stopAfterOnePass";

// Limits of the clamped settings.
inline constexpr int minGrid = 1, maxGrid = 10;
inline constexpr int minVideos = 1, maxVideos = 25;
inline constexpr double minZoom = 1, maxZoom = 16;
inline constexpr double minBorder = 0, maxBorder = 40;
inline constexpr double minFontSize = 6, maxFontSize = 48;
// The shortest period between two tile changes, in seconds.
inline constexpr double shortestPeriod = 0.08;
// Filename, title and description.
inline constexpr int defaultOverlayFields = 7;

// Registered at launch: duration 4 s, a 1 x 1 grid, at most 4 videos.
QMap<QString, PlistValue> registrationDefaults();

// The clamps, applied on every read and write of the setting.
int clampGrid(std::int64_t value);
int clampMaxVideos(std::int64_t value);
double clampZoom(double value);
double clampBorder(double value); // NaN gives 0
double clampFontSize(double value); // NaN gives 6

int rows(const UserDefaults& defaults);
int cols(const UserDefaults& defaults);
int maxVideosSetting(const UserDefaults& defaults);
double tileZoom(const UserDefaults& defaults);

SlideshowSizing tileSizing(const UserDefaults& defaults);
void setTileSizing(UserDefaults& defaults, SlideshowSizing sizing);
double borderThickness(const UserDefaults& defaults);
SlideshowColor::RGBA borderColorRGBA(const UserDefaults& defaults);
SlideshowColor::RGBA tileBackgroundColorRGBA(const UserDefaults& defaults);
SlideshowColor::RGBA overlayColorRGBA(const UserDefaults& defaults);
// Neither clamped nor masked: bits that name no field pass through.
int overlayFields(const UserDefaults& defaults);
double overlayFontSize(const UserDefaults& defaults);
// On unless a Boolean false is stored.
bool transitionNone(const UserDefaults& defaults);
// "center" when absent.
QString overlayJustification(const UserDefaults& defaults);

SlideshowSizing tileSizing();
double borderThickness();
SlideshowColor::RGBA borderColorRGBA();
SlideshowColor::RGBA tileBackgroundColorRGBA();
SlideshowColor::RGBA overlayColorRGBA();
int overlayFields();
double overlayFontSize();
bool transitionNone();

} // namespace SlideshowPrefs
} // namespace vt
