#include "map/ui/MapScaleBarView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vt {

MapScaleBarView::MapScaleBarView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_font = font();
    m_font.setPixelSize(11);
    m_font.setWeight(QFont::Medium);
}

bool MapScaleBarView::show(double metresPerPoint, DistanceDisplayUnit unit)
{
    if (!m_scale.show(metresPerPoint, unit))
        return false;
    setAccessibleName(m_scale.accessibleName());
    updateGeometry();
    update();
    return true;
}

QSize MapScaleBarView::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const QSizeF text = metrics.size(Qt::TextSingleLine, m_scale.label);
    return QSize(
        int(std::ceil(std::max(m_scale.barWidth, text.width()) + 16)), int(std::ceil(text.height()) + 16));
}

void MapScaleBarView::paintEvent(QPaintEvent*)
{
    if (m_scale.label.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(0.55 * 255)));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
    const QColor ink = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.9f);
    p.setPen(ink);
    p.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    p.drawText(QPointF(8, 4 + metrics.ascent()), m_scale.label);
    const double y = height() - 6;
    const double x2 = m_scale.barWidth + 8;
    QPainterPath bracket;
    bracket.moveTo(8, y - 5);
    bracket.lineTo(8, y);
    bracket.lineTo(x2, y);
    bracket.lineTo(x2, y - 5);
    QPen pen(ink, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(bracket);
}

} // namespace vt
