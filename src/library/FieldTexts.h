#pragma once

#include <QString>

#include <optional>

namespace vt {

// The texts of the value fields every view of an item shows: sizes, durations,
// shutter times. The list, the info pane and the tiles share them; where their
// texts differ, the difference is a named style. Any thread: the user's number
// format is read from the default QLocale at each call.
namespace FieldTexts {

// The integer nearest to a value, halves away from zero; NaN gives 0, values
// beyond 64 bits give the nearest limit.
qint64 roundedSaturating(double value);

enum class ByteStyle {
    // "Zero KB", "999 bytes", "1.2 MB", "1 MB": the user's number format, no
    // trailing zeros, up to EB; a unit steps up when the value rounds to 1000.
    list,
    // "0 bytes", "340 KB", "1.0 MB", "3.45 GB": whole KB, one decimal for MB, two
    // for GB and beyond, in the user's number format.
    infoPane,
    // "Zero KB", "1.2 MB": as list, but with a point for decimals in every
    // format and the next unit from 999.5 of a unit on.
    tile,
};
// A byte count as a size text, for file sizes and stored data.
QString byteText(qint64 bytes, ByteStyle style);

enum class DurationStyle {
    // "0:03.4", "1:15", "62:05": minutes however long; saturates beyond 64 bits.
    minutes,
    // "0:03.4", "1:15", "1:02:05": hours from an hour on; empty when not finite,
    // "—" beyond whole seconds in 64 bits.
    tile,
};
// Tenths below ten seconds when they are not zero; empty for none or no positive duration.
QString durationText(std::optional<double> seconds, DurationStyle style = DurationStyle::minutes);

// "1/250 s" below a second, else "2 s" or "2.5 s"; empty for no positive time.
QString shutterText(double seconds);

// The size of an item's annotations: "None", "1 byte", "12,345 bytes".
QString annotationsSizeText(qint64 bytes);

} // namespace FieldTexts
} // namespace vt
