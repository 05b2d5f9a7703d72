#pragma once

#include <QList>

#include <cstdint>
#include <optional>

namespace vt {

// What a grid tile shows: up to four text lines under the picture and the
// badges over it. Kept per catalog and stored as its raw value.
struct TileDetails {
    std::int64_t rawValue = 0;

    constexpr TileDetails() = default;
    constexpr explicit TileDetails(std::int64_t raw)
        : rawValue(raw)
    {
    }

    // Text lines, in table order.
    static const TileDetails fileName;
    static const TileDetails rating;
    static const TileDetails captureDate;
    static const TileDetails title;
    static const TileDetails description;
    static const TileDetails people;
    static const TileDetails camera;
    static const TileDetails dimensions;
    static const TileDetails duration;
    static const TileDetails fileType;
    static const TileDetails fileSize;
    // Badges: a pin for a trusted location; the catalog-only badge is shown
    // unless its bit is set; a clock when the capture time is uncertain.
    static const TileDetails locationBadge;
    static const TileDetails hideCatalogOnlyBadge;
    static const TileDetails clockBadge;
    // The clock badge bit records a choice rather than an unset default.
    static const TileDetails clockBadgeChosen;
    // The four bits above, kept by sanitized().
    static const TileDetails badgeBits;

    static constexpr int maxLines = 4;

    // The eleven text lines and the Location Badge, in the order every list of
    // details shows them; their titles are GridWords::detailTitle().
    static const QList<TileDetails>& ordered();
    // The eleven text lines in table order.
    static const QList<TileDetails>& textLines();

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(TileDetails other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr TileDetails united(TileDetails other) const { return TileDetails(rawValue | other.rawValue); }
    constexpr TileDetails subtracting(TileDetails other) const
    {
        return TileDetails(rawValue & ~other.rawValue);
    }
    constexpr TileDetails intersection(TileDetails other) const
    {
        return TileDetails(rawValue & other.rawValue);
    }

    // Each text line that is on, one member each, in table order; no limit applied.
    QList<TileDetails> lines() const;
    // The badge bits and the first four text lines; every other bit cleared.
    TileDetails sanitized() const;
    // Whether the detail may be switched on or off in this value.
    bool canTick(TileDetails detail) const;

    // The details of a catalog being opened, from its stored raw value (none
    // when absent) and the details chosen for new catalogs.
    static TileDetails fromCatalog(std::optional<std::int64_t> stored, TileDetails gridDefault);

    constexpr bool operator==(const TileDetails& other) const = default;
};

constexpr TileDetails operator|(TileDetails a, TileDetails b)
{
    return a.united(b);
}

inline constexpr TileDetails TileDetails::fileName { 0x1 };
inline constexpr TileDetails TileDetails::rating { 0x2 };
inline constexpr TileDetails TileDetails::captureDate { 0x4 };
inline constexpr TileDetails TileDetails::title { 0x8 };
inline constexpr TileDetails TileDetails::description { 0x10 };
inline constexpr TileDetails TileDetails::people { 0x20 };
inline constexpr TileDetails TileDetails::camera { 0x40 };
inline constexpr TileDetails TileDetails::dimensions { 0x80 };
inline constexpr TileDetails TileDetails::duration { 0x100 };
inline constexpr TileDetails TileDetails::fileType { 0x200 };
inline constexpr TileDetails TileDetails::fileSize { 0x400 };
inline constexpr TileDetails TileDetails::locationBadge { 0x10000 };
inline constexpr TileDetails TileDetails::hideCatalogOnlyBadge { 0x20000 };
inline constexpr TileDetails TileDetails::clockBadge { 0x40000 };
inline constexpr TileDetails TileDetails::clockBadgeChosen { 0x80000 };
inline constexpr TileDetails TileDetails::badgeBits { 0xF0000 };

} // namespace vt
