#pragma once

#include "metadata/MediaFormats.h"

#include <QString>

namespace vt {

class UserDefaults;

// The add-group switches of the "File Types" settings, kept in the user defaults
// under "VT.adding.<group>". Nothing is registered: a key that is absent or holds
// no Boolean reads as the group's default. Every call reads the store afresh, so
// the next add sees a change at once.
namespace AddingPrefs {

// Posted on the shared notification center after every change of a switch.
inline constexpr char changed[] = "VTAddingPrefsChanged";

// The standard user defaults.
UserDefaults& store();

QString key(MediaFormats::AddGroup group);

bool isOn(MediaFormats::AddGroup group, const UserDefaults& defaults = store());
void set(MediaFormats::AddGroup group, bool on, UserDefaults& defaults = store());

// The union of the extension sets of every group that is on.
MediaFormats::Extensions addableExtensions(const UserDefaults& defaults = store());

} // namespace AddingPrefs
} // namespace vt
