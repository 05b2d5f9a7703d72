/*
 * Supplies the default muted state and volume for grid videos, by preference key.
 */
#include "library/GridAudioPrefs.h"

namespace vt::GridAudioPrefs {

QMap<QString, PlistValue> registrationDefaults()
{
    return {
        { QStringLiteral("VT.grid.muted"), PlistValue(true) },
        { QStringLiteral("VT.grid.volume"), PlistValue(double(1.0f)) },
    };
}

} // namespace vt::GridAudioPrefs
