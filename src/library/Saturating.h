#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace vt {

// Turns a floating-point measure into an integer without ever trapping: NaN
// gives 0, values at or beyond the type's range give its limits (infinities
// included), everything else is truncated toward zero.
template <std::integral T> constexpr T saturating(double x)
{
    if (std::isnan(x))
        return 0;
    // The limits as doubles; for 64-bit types the largest value rounds up to 2^63
    // or 2^64, so reaching it already means out of range.
    constexpr double upper = double(std::numeric_limits<T>::max());
    constexpr double lower = double(std::numeric_limits<T>::min());
    if (x >= upper)
        return std::numeric_limits<T>::max();
    if (x <= lower)
        return std::numeric_limits<T>::min();
    return static_cast<T>(x);
}

} // namespace vt
