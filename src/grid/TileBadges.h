#pragma once

#include "library/TileDetails.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace vt {

// The small marks over a tile's picture: where each sits, when it shows and
// the tip it answers with under the pointer. Free functions, any thread.
namespace TileBadges {

enum class Kind { location, clock, file, catalogOnly };

struct Badge {
    Kind kind = Kind::file;
    QRectF rect; // 20 x 20, in the coordinates of the picture square
    bool operator==(const Badge&) const = default;
};

// What decides which badges a tile shows.
struct Facts {
    TileDetails details;
    bool hasLocation = false;
    bool timeUncertain = false;
    bool fileBadge = false; // the file state has a badge
    bool catalogOnly = false; // changes cannot be written into the file
};

// The badges shown over `picture`, in drawing order.
QList<Badge> of(const QRectF& picture, const Facts& facts);

// The tip of a badge; the file badge answers with the file-state words of
// the whole tile instead, so it has none here.
QString tip(Kind kind);

// The badge under a point, if any.
std::optional<Badge> at(const QList<Badge>& badges, QPointF point);

} // namespace TileBadges
} // namespace vt
