#include "infopane/ui/InfoPaneCollapsedStrip.h"

#include "library/ImageLibrary.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vt {

InfoPaneCollapsedStrip::InfoPaneCollapsedStrip(ImageLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
{
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The tab's hover tip follows the pointer.
    setMouseTracking(true);
    m_watch = m_library.infoPaneTabOffset.subscribe([this](const double&) { update(); });
}

QSize InfoPaneCollapsedStrip::sizeHint() const
{
    return { kWidth, 200 };
}

double InfoPaneCollapsedStrip::maxOffset() const
{
    return std::max(0.0, double(height() - kTabHeight));
}

double InfoPaneCollapsedStrip::drawnOffset() const
{
    double offset = m_library.infoPaneTabOffset.get();
    if (offset <= 0 || std::isnan(offset))
        offset = 0;
    return std::min(offset, maxOffset());
}

QRect InfoPaneCollapsedStrip::tabRect() const
{
    // The tab's frame is 16 points taller than the tab, centred on it.
    return QRect(0, int(drawnOffset()) - 8, kWidth, kTabHeight + 16);
}

void InfoPaneCollapsedStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = drawnOffset();
    const double left = (kWidth - 9) / 2.0;
    QPainterPath triangle;
    triangle.moveTo(left, top);
    triangle.lineTo(left + 9, top + kTabHeight / 2.0);
    triangle.lineTo(left, top + kTabHeight);
    triangle.closeSubpath();
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.6f);
    painter.fillPath(triangle, colour);
}

void InfoPaneCollapsedStrip::showPane()
{
    if (m_library.infoPaneCollapsed.get())
        m_library.infoPaneCollapsed.set(false);
}

void InfoPaneCollapsedStrip::mousePressEvent(QMouseEvent* event)
{
    m_pressOnTab = tabRect().contains(event->position().toPoint());
    m_pressY = event->position().y();
    if (m_pressOnTab && !m_dragStartOffset)
        m_dragStartOffset = drawnOffset();
    if (m_pressOnTab)
        setToolTip(QString());
}

void InfoPaneCollapsedStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressOnTab) {
        setToolTip(tabRect().contains(event->position().toPoint())
                ? QStringLiteral("Drag to move \u00B7 Click to show the Info pane")
                : QString());
        return;
    }
    const double start = m_dragStartOffset.value_or(drawnOffset());
    const double moved = std::clamp(start + (event->position().y() - m_pressY), 0.0, maxOffset());
    if (m_library.infoPaneTabOffset.get() != moved)
        m_library.infoPaneTabOffset.set(moved);
}

void InfoPaneCollapsedStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressOnTab) {
        const double translation = event->position().y() - m_pressY;
        m_dragStartOffset.reset();
        m_pressOnTab = false;
        if (std::abs(translation) < 3)
            showPane();
        return;
    }
    showPane();
}

} // namespace vt
