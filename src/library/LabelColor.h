#pragma once

#include "platform/Coding.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace vt {

// The colour label of an item. The numbers are what catalogs, carried edits and
// undo data store; their order is fixed.
enum class LabelColor : int { red = 1, green, blue, brown, pink, orange, yellow, cyan, grey };

inline size_t qHash(LabelColor label, size_t seed = 0)
{
    return ::qHash(int(label), seed);
}

namespace LabelColors {

inline constexpr std::array<LabelColor, 9> allCases { LabelColor::red, LabelColor::green, LabelColor::blue,
    LabelColor::brown, LabelColor::pink, LabelColor::orange, LabelColor::yellow, LabelColor::cyan,
    LabelColor::grey };

// The label with this number; none outside 1 to 9.
std::optional<LabelColor> fromRawValue(qint64 number);
inline int rawValue(LabelColor label)
{
    return int(label);
}

// The name shown to the user ("Gray" for grey).
QString uiName(LabelColor label);
// The name written into and read from files ("Grey" for grey).
QString xmpName(LabelColor label);

// The label whose file name or shown name matches ("Grey" and "Gray" alike),
// ignoring case and surrounding white space.
std::optional<LabelColor> forName(const QString& name);

} // namespace LabelColors

// Stored as its number alone; any other number fails to decode.
PlistValue encodePlist(LabelColor label);
Decoded<LabelColor> decodePlist(const PlistValue& stored, Coding::As<LabelColor>);
} // namespace vt
