/*
 * Converts degrees to fixed point, folds signs into the low bit, interleaves two coordinates into
 * one key and packs numbers as varints. The functions share no state, and the inverse pairs must
 * change together, or values written by one no longer read back through the other.
 */
#include "timezones/ZoneDetectCoding.h"

#include <cmath>

namespace vt::ZoneDetectCoding {

std::int64_t toFixed(double degrees, double range, int precision)
{
    // With range 90 and precision 16, 45 degrees gives 0.5 * 32768 = 16384; truncation goes toward
    // zero, so -45 gives -16384.
    const double scaled = (degrees / range) * std::ldexp(1.0, precision - 1);
    return static_cast<std::int64_t>(std::trunc(scaled));
}

std::uint64_t signMagnitude(std::int64_t value)
{
    if (value >= 0)
        return static_cast<std::uint64_t>(value) * 2;
    // |v| computed unsigned so the most negative value does not overflow.
    return (0 - static_cast<std::uint64_t>(value)) * 2 + 1;
}

std::int64_t fromSignMagnitude(std::uint64_t value)
{
    // Undoes signMagnitude: 7 has half 3 and its low bit set, giving -3, while 6 gives 3.
    const auto half = static_cast<std::int64_t>(value >> 1);
    return (value & 1) ? -half : half;
}

std::uint64_t interleave(std::uint32_t a, std::uint32_t b)
{
    std::uint64_t key = 0;
    for (int n = 0; n < 32; ++n) {
        key |= static_cast<std::uint64_t>((a >> n) & 1) << (2 * n);
        key |= static_cast<std::uint64_t>((b >> n) & 1) << (2 * n + 1);
    }
    return key;
}

namespace {
std::uint32_t compact(std::uint64_t x)
{
    // Drops the other value's bits, then each step halves the gaps between those kept: key 5 (bits
    // 0 and 2) becomes 3.
    x &= 0x5555555555555555ULL;
    x = (x | (x >> 1)) & 0x3333333333333333ULL;
    x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0FULL;
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFULL;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFULL;
    x = (x | (x >> 16)) & 0x00000000FFFFFFFFULL;
    return static_cast<std::uint32_t>(x);
}
} // namespace

std::uint32_t evenBits(std::uint64_t key)
{
    return compact(key);
}

std::uint32_t oddBits(std::uint64_t key)
{
    return compact(key >> 1);
}

void appendVarint(std::string& out, std::uint64_t value)
{
    // 300 becomes 0xAC 0x02; zero skips the loop and still writes one byte.
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

std::optional<std::uint64_t> readVarint(const std::uint8_t* bytes, std::size_t size, std::int64_t& pos)
{
    if (pos < 0 || static_cast<std::uint64_t>(pos) >= size)
        return std::nullopt;
    std::uint64_t value = 0;
    std::size_t at = static_cast<std::size_t>(pos);
    for (int i = 0; i < 10; ++i) {
        if (at >= size)
            return std::nullopt;
        const std::uint8_t byte = bytes[at++];
        const int shift = 7 * i;
        if (shift < 64)
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            // The caller's position moves only on success, so a failed read leaves it at the
            // varint's start.
            pos = static_cast<std::int64_t>(at);
            return value;
        }
    }
    return std::nullopt;
}

} // namespace vt::ZoneDetectCoding
