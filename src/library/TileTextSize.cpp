/*
 * Converts a caption size to and from its stored raw text and gives its point size.
 */
#include "library/TileTextSize.h"

namespace vt {

std::optional<TileTextSize> TileTextSize::fromRawValue(const QString& raw)
{
    // Comparing with rawValue() keeps both directions in step. The match is case-sensitive, so
    // "Small" gives none.
    for (const TileTextSize size : allCases()) {
        if (size.rawValue() == raw)
            return size;
    }
    return std::nullopt;
}

const QList<TileTextSize>& TileTextSize::allCases()
{
    static const QList<TileTextSize> cases { small, medium, large, extraLarge };
    return cases;
}

QString TileTextSize::rawValue() const
{
    switch (value) {
    case small:
        return QStringLiteral("small");
    case medium:
        return QStringLiteral("medium");
    case large:
        return QStringLiteral("large");
    // Answered after the switch, so that no path ends without a value.
    case extraLarge:
        break;
    }
    return QStringLiteral("extraLarge");
}

double TileTextSize::captionPointSize() const
{
    switch (value) {
    case small:
        return 11;
    case medium:
        return 13;
    case large:
        return 16;
    case extraLarge:
        break;
    }
    return 20;
}

} // namespace vt
