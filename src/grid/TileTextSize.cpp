#include "grid/TileTextSize.h"

#include "grid/GridWords.h"

namespace vt {

std::optional<TileTextSize> TileTextSize::fromRawValue(const QString& raw)
{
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
    case extraLarge:
        break;
    }
    return QStringLiteral("extraLarge");
}

QString TileTextSize::displayName() const
{
    switch (value) {
    case small:
        return GridWords::small();
    case medium:
        return GridWords::medium();
    case large:
        return GridWords::large();
    case extraLarge:
        break;
    }
    return GridWords::extraLarge();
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
