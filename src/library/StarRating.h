#pragma once

#include <QtGlobal>

#include <optional>

namespace vt {

// Star ratings as XMP knows them: -1 marks a rejected item, 0 an unrated one,
// 1 to 5 the stars. Numbers from files and catalogs can be anything.
namespace StarRating {

inline constexpr int rejected = -1;
inline constexpr int most = 5;

// Any stored number as a rating: -1 stays, other numbers below 1 become 0 and
// numbers above 5 become 5.
constexpr int legal(qint64 value)
{
    if (value == rejected)
        return rejected;
    if (value < 1)
        return 0;
    return value > most ? most : int(value);
}

// The stars drawn for a rating: 0 to 5, none for a rejected or unrated item.
constexpr int stars(std::optional<qint64> value)
{
    const int rating = legal(value.value_or(0));
    return rating < 0 ? 0 : rating;
}

} // namespace StarRating
} // namespace vt
