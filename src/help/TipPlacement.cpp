#include "help/TipPlacement.h"

#include <algorithm>

namespace vt::TipPlacement {

QRectF frame(QPointF m, QSizeF size, const QList<QRectF>& screens, const QList<QRectF>& visibleFrames)
{
    QRectF r(QPointF(m.x() + kOffset, m.y() + kOffset), size);
    for (qsizetype i = 0; i < screens.size() && i < visibleFrames.size(); ++i) {
        if (!screens[i].contains(m))
            continue;
        const QRectF& visible = visibleFrames[i];
        r.moveLeft(std::min(r.left(), visible.right() - size.width()));
        if (r.bottom() > visible.bottom())
            r.moveTop(m.y() - kAbove - size.height());
        break;
    }
    return r;
}

} // namespace vt::TipPlacement
