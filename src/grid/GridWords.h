#pragma once

#include <QString>

namespace vt {

// The texts of the thumbnail grid's settings.
namespace GridWords {

// Titles of the tile details.
QString fileName();
QString rating();
QString captureDate();
QString title();
QString description();
QString people();
QString camera();
QString dimensions();
QString duration();
QString fileType();
QString fileSize();
QString locationBadge();

// Names of the tile text sizes.
QString small();
QString medium();
QString large();
QString extraLarge();

} // namespace GridWords
} // namespace vt
