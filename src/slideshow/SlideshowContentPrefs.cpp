/*
 * Reads and writes the two switches through UserDefaults; both getters share one rule for absent
 * or odd values.
 */
#include "slideshow/SlideshowContentPrefs.h"

#include "platform/UserDefaults.h"

namespace vt::SlideshowContentPrefs {
namespace {
bool onUnlessFalse(const UserDefaults& d, const char* key)
{
    const PlistValue v = d.object(QString::fromLatin1(key));
    // The type is checked first, so toBool() is asked only of a Boolean; a stored string gives
    // true.
    return v.isBool() ? v.toBool() : true;
}
} // namespace

bool showDocumentsAndModels(const UserDefaults& d)
{
    return onUnlessFalse(d, showDocumentsAndModelsKey);
}

bool playAudioAsMusic(const UserDefaults& d)
{
    return onUnlessFalse(d, playAudioAsMusicKey);
}

void setShowDocumentsAndModels(UserDefaults& d, bool on)
{
    d.set(QString::fromLatin1(showDocumentsAndModelsKey), on);
}

void setPlayAudioAsMusic(UserDefaults& d, bool on)
{
    d.set(QString::fromLatin1(playAudioAsMusicKey), on);
}

} // namespace vt::SlideshowContentPrefs
