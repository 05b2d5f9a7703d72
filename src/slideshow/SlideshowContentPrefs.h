#pragma once

namespace vt {

class UserDefaults;

// The two switches of what a show plays. Each is on unless a Boolean false
// is stored: an absent key or a value of another type counts as on.
namespace SlideshowContentPrefs {

inline constexpr const char* showDocumentsAndModelsKey = "VT.slideshow.showDocumentsAndModels";
inline constexpr const char* playAudioAsMusicKey = "VT.slideshow.playAudioAsMusic";

bool showDocumentsAndModels(const UserDefaults& defaults);
bool playAudioAsMusic(const UserDefaults& defaults);
void setShowDocumentsAndModels(UserDefaults& defaults, bool on);
void setPlayAudioAsMusic(UserDefaults& defaults, bool on);

} // namespace SlideshowContentPrefs
} // namespace vt
