/*
 * Orders, limits and completes the bit set of tile details; ordered() is the table from which
 * textLines(), lines() and sanitized() take their sequence.
 */
#include "library/TileDetails.h"

namespace vt {

const QList<TileDetails>& TileDetails::ordered()
{
    static const QList<TileDetails> details { fileName, rating, captureDate, title, description, people,
        camera, dimensions, duration, fileType, fileSize, locationBadge };
    return details;
}

const QList<TileDetails>& TileDetails::textLines()
{
    static const QList<TileDetails> lines = [] {
        QList<TileDetails> list = ordered();
        list.removeAll(locationBadge);
        return list;
    }();
    return lines;
}

QList<TileDetails> TileDetails::lines() const
{
    QList<TileDetails> result;
    for (const TileDetails line : textLines()) {
        if (contains(line))
            result.append(line);
    }
    return result;
}

TileDetails TileDetails::sanitized() const
{
    // Badges do not count towards the limit. Of the five text lines in 0x1F the first four stay,
    // giving 0xF.
    TileDetails result = intersection(badgeBits);
    const QList<TileDetails> on = lines();
    for (qsizetype i = 0; i < on.size() && i < maxLines; ++i)
        result = result | on[i];
    return result;
}

bool TileDetails::canTick(TileDetails detail) const
{
    // A line already on can be switched off even at the limit.
    if (detail == locationBadge || contains(detail))
        return true;
    return lines().size() < maxLines;
}

TileDetails TileDetails::fromCatalog(std::optional<std::int64_t> stored, TileDetails gridDefault)
{
    // Only the badges follow the grid default here, not its text lines.
    if (!stored)
        return fileName | gridDefault.intersection(badgeBits);
    const TileDetails details = TileDetails(*stored).sanitized();
    if (details.contains(clockBadgeChosen))
        return details;
    if (gridDefault.contains(clockBadge))
        return details | clockBadge | clockBadgeChosen;
    // A stored 0x40001 with a default lacking the clock badge becomes 0x80001.
    return details.subtracting(clockBadge) | clockBadgeChosen;
}

} // namespace vt
