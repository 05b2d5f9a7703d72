/*
 * Declares the panel's texts as free functions that return a QString by value, so a caller may
 * keep or change its result without affecting later calls.
 */
#pragma once

#include <QString>

namespace vt {

// The texts of the slideshow settings panel.
namespace SlideshowPanelWords {

QString panelTitle();
QString playback();
QString appearance();
QString metadata();
QString layoutSettings();
QString rows();
QString columns();
QString maxConcurrentVideos();
QString size();
QString zoom();
QString playbackSettings();
QString randomOrder();
QString twinkle();
QString continuous();
QString duration();
QString mapTravel();
QString travelCut();
QString travelFly();
QString travelHop();
QString travelBallistic();
QString whatTheShowIncludes();
QString showDocuments();
QString showDocumentsNote();
QString playAudio();
QString playAudioNote();
QString slideshowSettings();
QString padding();
// A hint at the accepted range, which SlideshowPrefs::clampBorder enforces separately.
QString paddingPlaceholder();
QString borderColor();
QString backgroundColor();
QString textSettings();
QString textColor();
QString alignment();
QString alignLeft();
QString alignCenter();
QString alignRight();
QString font();
QString systemFont();
// A hint at the range that SlideshowPrefs::clampFontSize enforces.
QString fontSizePlaceholder();
QString showOverlay();
QString startSlideshow();
QString apply();
QString pause();
QString resume();
QString stop();
// This text and the next two each begin with their own sign, ready to show as they are.
QString stopped();
QString paused();
QString running();

// "12 / 250".
QString position(int current, int total);

} // namespace SlideshowPanelWords
} // namespace vt
