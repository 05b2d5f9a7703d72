#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt::FindQuery {

// One coordinate as a person types it (48°51′24″N, N48.85, 2.35E, -33.9):
// an optional hemisphere and one to three numbers kept as typed, so that the
// typed precision sets the tolerance of a match.
struct GPSQuery {
    std::optional<QChar> hemisphere; // 'n', 's', 'e' or 'w'
    QStringList numbers; // degrees; minutes; seconds
    // Typed with a minus sign (-33.9): south or west, whichever coordinate it is.
    bool negative = false;

    // None when the text is not one coordinate.
    static std::optional<GPSQuery> parse(const QString& text, bool requireHemisphere, bool decimalComma);
    // Whether a coordinate in signed decimal degrees matches.
    bool matches(double value, bool isLat) const;

    bool operator==(const GPSQuery&) const = default;
};

// Whether the user's locale writes decimals with exactly ",".
bool localeDecimalComma();

} // namespace vt::FindQuery
