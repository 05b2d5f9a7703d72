#include "grid/TileDetails.h"

#include "grid/GridWords.h"

namespace vt {

const QList<TileDetailRow>& TileDetails::ordered()
{
    static const QList<TileDetailRow> rows {
        { fileName, GridWords::fileName() },
        { rating, GridWords::rating() },
        { captureDate, GridWords::captureDate() },
        { title, GridWords::title() },
        { description, GridWords::description() },
        { people, GridWords::people() },
        { camera, GridWords::camera() },
        { dimensions, GridWords::dimensions() },
        { duration, GridWords::duration() },
        { fileType, GridWords::fileType() },
        { fileSize, GridWords::fileSize() },
        { locationBadge, GridWords::locationBadge() },
    };
    return rows;
}

const QList<TileDetails>& TileDetails::textLines()
{
    static const QList<TileDetails> lines = [] {
        QList<TileDetails> list;
        for (const TileDetailRow& row : ordered()) {
            if (row.detail != locationBadge)
                list.append(row.detail);
        }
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
    TileDetails result = intersection(badgeBits);
    const QList<TileDetails> on = lines();
    for (qsizetype i = 0; i < on.size() && i < maxLines; ++i)
        result = result | on[i];
    return result;
}

bool TileDetails::canTick(TileDetails detail) const
{
    if (detail == locationBadge || contains(detail))
        return true;
    return lines().size() < maxLines;
}

TileDetails TileDetails::fromCatalog(std::optional<std::int64_t> stored, TileDetails gridDefault)
{
    if (!stored)
        return fileName | gridDefault.intersection(badgeBits);
    const TileDetails details = TileDetails(*stored).sanitized();
    if (details.contains(clockBadgeChosen))
        return details;
    if (gridDefault.contains(clockBadge))
        return details | clockBadge | clockBadgeChosen;
    return details.subtracting(clockBadge) | clockBadgeChosen;
}

} // namespace vt
