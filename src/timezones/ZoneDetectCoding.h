#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vt {

// Number and coordinate encodings of the boundary map file, shared by its
// reader and its writer so both sides convert points alike.
namespace ZoneDetectCoding {

// Fixed point of a latitude (range 90) or longitude (range 180) in degrees:
// trunc((degrees / range) * 2^(precision - 1)), division first, in doubles.
std::int64_t toFixed(double degrees, double range, int precision);

// A signed value as sign-magnitude: 2v for v >= 0, 2|v| + 1 for v < 0.
std::uint64_t signMagnitude(std::int64_t value);
std::int64_t fromSignMagnitude(std::uint64_t value);

// Interleaves the bits of two 32-bit values: a's bit n to key bit 2n, b's to 2n + 1.
std::uint64_t interleave(std::uint32_t a, std::uint32_t b);
// The even bits and the odd bits of a key.
std::uint32_t evenBits(std::uint64_t key);
std::uint32_t oddBits(std::uint64_t key);

// Appends the little-endian base-128 form of a value.
void appendVarint(std::string& out, std::uint64_t value);

// Reads an unsigned varint at pos in [0, size): at most 10 bytes, bits beyond
// 64 dropped. Advances pos; nothing when it runs off the end or past 10 bytes.
std::optional<std::uint64_t> readVarint(const std::uint8_t* bytes, std::size_t size, std::int64_t& pos);

} // namespace ZoneDetectCoding
} // namespace vt
