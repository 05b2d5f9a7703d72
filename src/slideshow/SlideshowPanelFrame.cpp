/*
 * Turns a stored array of four numbers into a rectangle that fits a screen: savedFrame fetches the
 * value and fitted checks, matches and adjusts it. A screen is matched by its full frame but the
 * result is fitted to its available area, so a corner lying under a desktop panel still finds its
 * screen.
 */
#include "slideshow/SlideshowPanelFrame.h"

#include "platform/UserDefaults.h"

#include <algorithm>

namespace vt::SlideshowPanelFrame {

std::optional<QRectF> fitted(const PlistValue& stored, const QList<Screen>& screens)
{
    if (!stored.isArray())
        return std::nullopt;
    const PlistValue::Array parts = stored.toArray();
    if (parts.size() != 4)
        return std::nullopt;
    for (const PlistValue& part : parts)
        if (!part.isNumber())
            return std::nullopt;
    const QRectF saved(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
    const QPointF probe(saved.left() + 2, saved.top() + 2);
    for (const Screen& screen : screens) {
        if (!screen.frame.contains(probe))
            continue;
        const QRectF v = screen.available;
        const double width = std::min(v.width(), saved.width());
        const double height = std::min(v.height(), saved.height());
        // The size is already limited, so both edges can be met. With an available area from 0 to
        // 1000 and a width of 300, a saved left of 900 becomes 700 and one of -1 becomes 0.
        // QRectF::right() is left + width, so it needs no + 1 as QRect does.
        const double x = std::min(v.right() - width, std::max(saved.left(), v.left()));
        const double y = std::min(v.bottom() - height, std::max(saved.top(), v.top()));
        return QRectF(x, y, width, height);
    }
    return std::nullopt;
}

std::optional<QRectF> savedFrame(const UserDefaults& defaults, const QList<Screen>& screens)
{
    return fitted(defaults.object(QString::fromLatin1(frameKey)), screens);
}

} // namespace vt::SlideshowPanelFrame
