#pragma once

#include <QString>

namespace vt {

// The words of recorded values: the EXIF codes of exposure program, metering,
// white balance, sensing method and flash, and the note of a file with several
// "taken at" locations.
namespace ValueWords {

// Exposure programs.
QString notDefined();
QString manual();
QString programAE();
QString aperturePriority();
QString shutterPriority();
QString creative();
QString action();
QString portrait();
QString landscape();

// Metering modes.
QString unknown();
QString average();
QString centerWeighted();
QString spot();
QString multiSpot();
QString pattern();
QString partial();
QString other();

// White balance (also manual()).
QString automatic();

// Sensing methods (also notDefined()).
QString oneChipColorArea();
QString twoChipColorArea();
QString threeChipColorArea();
QString colorSequentialArea();
QString trilinear();
QString colorSequentialLinear();

// Flash.
QString fired();
QString didNotFire();
QString forced();
QString suppressed();
QString flashAuto();
QString redEye();

// The note of a file with several "taken at" locations.
QString locationCreatedNote(qsizetype count, const QString& joinedEntries);

} // namespace ValueWords
} // namespace vt
