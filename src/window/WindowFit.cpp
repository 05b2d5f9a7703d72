/*
 * Keeps the measured widths per document in one process-wide table and works out whether a window
 * must widen for them. The note functions fill the table; check works only on its arguments.
 */
#include "window/WindowFit.h"

#include "platform/NotificationCenter.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace vt::WindowFit {

QHash<QUuid, Parts>& parts()
{
    static QHash<QUuid, Parts> stored;
    return stored;
}

void noteRoot(const QUuid& documentID, double root)
{
    Parts& entry = parts()[documentID];
    // A fresh entry holds 0, so a first root of 0 also posts nothing.
    if (entry.root == root)
        return;
    entry.root = root;
    NotificationCenter::shared().post(
        changed, { { QStringLiteral("object"), QVariant::fromValue(documentID) } });
}

void noteRowNeeds(const QUuid& documentID, double width)
{
    parts()[documentID].rowNeeds = width;
}

void noteStatusNeeds(const QUuid& documentID, double width)
{
    parts()[documentID].statusNeeds = width;
}

Fit check(const Parts& needs, double width, double minimumWidth, const Frame& frame,
    std::optional<std::pair<double, double>> visibleX)
{
    // What the content needs now; the minimum follows it down again, so that
    // a passing status text does not keep the window wide for good.
    const double need = std::max({ needs.root, needs.rowNeeds, needs.statusNeeds });
    Fit fit { std::ceil(need), std::nullopt };
    // With width 800, a need of 800.4 gives no frame, though the minimum becomes 801.
    if (need <= width + 0.5)
        return fit;
    const double grow = fit.minimumWidth - width;
    Frame widened { frame.x, frame.width + grow };
    if (visibleX) {
        const auto [minX, maxX] = *visibleX;
        widened.width = std::min(frame.width + grow, maxX - minX);
        // Visible 0 to 1000, x 700, width 200, grow 200: width 400, x moves to 600.
        widened.x = std::min(maxX - widened.width, frame.x);
    }
    Q_UNUSED(minimumWidth);
    fit.frame = widened;
    return fit;
}

} // namespace vt::WindowFit
