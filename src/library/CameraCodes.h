#pragma once

#include <QString>

namespace vt {

// The words for the EXIF codes of exposure program, metering mode, white
// balance, sensing method and flash. A code without a word reads as its plain
// decimal number. Pure; callable from any thread.
namespace CameraCodes {

QString exposureProgramText(qint64 code);
QString meteringText(qint64 code);
QString whiteBalanceText(qint64 code);
QString sensingMethodText(qint64 code);
// From the flash bit field: fired or not, the mode (bits 3 and 4), red-eye (bit 6).
QString flashText(qint64 bits);

} // namespace CameraCodes
} // namespace vt
