#pragma once

#include "platform/PlistValue.h"

#include <QMap>
#include <QString>

namespace vt {

// The sound of videos played in grid tiles, shared by all catalogs.
namespace GridAudioPrefs {

// Registered at launch: a fresh installation plays grid videos muted at full volume.
QMap<QString, PlistValue> registrationDefaults();

} // namespace GridAudioPrefs
} // namespace vt
