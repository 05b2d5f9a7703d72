#pragma once

#include "map/MapPrefs.h"
#include "platform/NotificationCenter.h"
#include "platform/Published.h"
#include "slideshow/SlideshowSizing.h"

#include <QColor>
#include <QString>

namespace vt {

class UserDefaults;

// The settings of one slideshow as the settings view edits them: every value
// is read from the user defaults when this is made, and every assignment is
// stored at once (clamped where the setting has limits; the mirror keeps the
// value it was given). The travel style is the map's setting: a change made
// in the map settings comes back here through "VT.mapPrefsChanged". Main thread.
class SlideshowSettings {
public:
    explicit SlideshowSettings(UserDefaults& defaults);
    ~SlideshowSettings();
    SlideshowSettings(const SlideshowSettings&) = delete;
    SlideshowSettings& operator=(const SlideshowSettings&) = delete;

    UserDefaults& defaults() const { return m_defaults; }

    // Told before any mirror changes.
    ObjectWillChange objectWillChange;

    Published<double> durationSeconds { &objectWillChange };
    Published<bool> randomOrder { &objectWillChange };
    Published<int> rowsPref { &objectWillChange };
    Published<int> colsPref { &objectWillChange };
    Published<int> maxVideosPref { &objectWillChange };
    Published<bool> twinklePref { &objectWillChange };
    Published<MapTravelStyle> travelStylePref { &objectWillChange };
    Published<SlideshowSizing> tileSizingPref { &objectWillChange };
    Published<double> tileZoomPref { &objectWillChange };
    Published<double> borderThicknessPref { &objectWillChange };
    Published<QColor> borderColorPref { &objectWillChange };
    Published<QColor> tileBackgroundColorPref { &objectWillChange };
    Published<bool> overlayShowPref { &objectWillChange };
    Published<int> overlayFieldsPref { &objectWillChange };
    Published<QColor> overlayColorPref { &objectWillChange };
    Published<QString> overlayJustificationPref { &objectWillChange };
    Published<QString> overlayFontNamePref { &objectWillChange };
    Published<double> overlayFontSizePref { &objectWillChange };
    // Kept as data: no transition is drawn.
    Published<bool> transitionNonePref { &objectWillChange };
    Published<bool> transitionRandomPref { &objectWillChange };
    Published<int> transitionFieldsPref { &objectWillChange };
    Published<bool> stopAfterOnePassPref { &objectWillChange };

private:
    void readAll();
    void storeOnChange();
    void mapSettingsChanged();

    UserDefaults& m_defaults;
    NotificationCenter::Token m_mapObserver = 0;
};

} // namespace vt
