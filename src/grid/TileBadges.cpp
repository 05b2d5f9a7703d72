#include "grid/TileBadges.h"

#include "grid/GridWords.h"

namespace vt::TileBadges {

namespace {

constexpr double kSide = 20;
constexpr double kInset = 4;

} // namespace

QList<Badge> of(const QRectF& picture, const Facts& facts)
{
    QList<Badge> badges;
    if (facts.details.contains(TileDetails::locationBadge) && facts.hasLocation)
        badges.append(
            { Kind::location, QRectF(picture.left() + kInset, picture.top() + kInset, kSide, kSide) });
    if (facts.details.contains(TileDetails::clockBadge) && facts.timeUncertain)
        badges.append({ Kind::clock,
            QRectF(picture.left() + kInset, picture.bottom() - kInset - kSide, kSide, kSide) });
    if (facts.fileBadge)
        badges.append(
            { Kind::file, QRectF(picture.right() - kInset - kSide, picture.top() + kInset, kSide, kSide) });
    if (facts.catalogOnly && !facts.details.contains(TileDetails::hideCatalogOnlyBadge))
        badges.append({ Kind::catalogOnly,
            QRectF(picture.center().x() - kSide / 2, picture.top() + kInset, kSide, kSide) });
    return badges;
}

QString tip(Kind kind)
{
    switch (kind) {
    case Kind::location:
        return GridWords::locationBadgeTip();
    case Kind::clock:
        return GridWords::clockBadgeTip();
    case Kind::catalogOnly:
        return GridWords::catalogOnlyBadgeTip();
    case Kind::file:
        break;
    }
    return {};
}

std::optional<Badge> at(const QList<Badge>& badges, QPointF point)
{
    // Drawn last is on top.
    for (auto it = badges.crbegin(); it != badges.crend(); ++it)
        if (it->rect.contains(point))
            return *it;
    return std::nullopt;
}

} // namespace vt::TileBadges
