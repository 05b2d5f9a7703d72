#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vt {

// The size of the text under grid tiles, kept per catalog by its raw text.
struct TileTextSize {
    enum Value { small, medium, large, extraLarge };

    constexpr TileTextSize(Value size)
        : value(size)
    {
    }

    // Exactly the four raw texts; none for any other text.
    static std::optional<TileTextSize> fromRawValue(const QString& raw);
    // In menu order.
    static const QList<TileTextSize>& allCases();

    // The name the user sees is GridWords::textSizeName().
    QString rawValue() const;
    // Point size of the regular system font used for tile captions.
    double captionPointSize() const;

    friend constexpr bool operator==(TileTextSize a, TileTextSize b) { return a.value == b.value; }

    Value value;
};

} // namespace vt
