/*
 * Draws the badge symbols from fixed coordinates scaled by the badge's size over 20, so pen widths
 * and the question mark's font grow with the badge. Each function saves the painter first and
 * restores it last, which leaves the caller's transform, pen and font untouched.
 */
#include "grid/ui/TileBadgeArt.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vt::TileBadgeArt {

namespace {

QPainterPath pinPath()
{
    // A round head narrowing to a point, its centre cut out.
    const QPointF centre(10, 7.3);
    const double r = 3.9;
    const QPointF tip(10, 14.6);
    const double d = tip.y() - centre.y();
    // The cone's sides touch the head as tangents, so the outline has no kink. With r 3.9 and d
    // 7.3 the angle is about 57.7 degrees and the tangent points are near (6.7, 9.4) and (13.3,
    // 9.4). The tip must lie outside the head, or acos has no result.
    const double angle = std::acos(r / d); // between the axis and a tangent point
    QPainterPath head;
    head.addEllipse(centre, r, r);
    QPainterPath cone;
    cone.moveTo(tip);
    cone.lineTo(centre.x() - r * std::sin(angle), centre.y() + r * std::cos(angle));
    cone.lineTo(centre.x() + r * std::sin(angle), centre.y() + r * std::cos(angle));
    cone.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, 1.5, 1.5);
    // Uniting the shapes matters: merely added to one path, their overlap would be left empty by
    // the default odd-even fill.
    return head.united(cone).subtracted(hole);
}

} // namespace

void pin(QPainter& painter, const QRectF& badge, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(badge.topLeft());
    painter.scale(badge.width() / 20, badge.height() / 20);
    painter.setPen(QPen(colour, 1.1));
    painter.setBrush(Qt::NoBrush);
    // The ground ellipse is centred at y 14.8 and the pin's tip ends at 14.6, so the pin stands in
    // its middle.
    painter.drawEllipse(QPointF(10, 14.8), 5.4, 1.8);
    painter.fillPath(pinPath(), colour);
    painter.restore();
}

void clockQuestion(QPainter& painter, const QRectF& badge, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A 16 x 16 drawing, centred in the badge.
    painter.translate(badge.center() - QPointF(8, 8));
    painter.scale(badge.width() / 20, badge.height() / 20);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.5));
    painter.drawEllipse(QRectF(0.75, 2.75, 10.5, 10.5));
    QPen hands(colour, 1.3);
    hands.setCapStyle(Qt::RoundCap);
    hands.setJoinStyle(Qt::RoundJoin);
    painter.setPen(hands);
    // The hands meet at (6, 8), the centre of the face drawn above, one pointing straight up and
    // one down to the right.
    const QPointF arms[] = { { 6, 5 }, { 6, 8 }, { 8.2, 9.4 } };
    painter.drawPolyline(arms, 3);
    // "?" is in every font.
    QFont font = QApplication::font();
    font.setPixelSize(10);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(10.2, 16.5), QStringLiteral("?"));
    painter.restore();
}

void archiveBox(QPainter& painter, const QRectF& badge, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(badge.topLeft());
    painter.scale(badge.width() / 20, badge.height() / 20);
    const auto draw = [&](const QColor& c, QPointF offset) {
        // The inner save and restore keep the shadow's offset out of the second pass.
        painter.save();
        painter.translate(offset);
        QPainterPath lid;
        lid.addRoundedRect(QRectF(3.8, 4.2, 12.4, 3.4), 1, 1);
        painter.fillPath(lid, c);
        QPen pen(c, 1.5);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(5, 7.6, 10, 7.8), 1, 1);
        painter.drawLine(QPointF(8.2, 10.4), QPointF(11.8, 10.4));
        painter.restore();
    };
    // A faint shadow keeps it readable over any picture.
    draw(QColor(0, 0, 0, 90), QPointF(0, 0.6));
    draw(colour, QPointF(0, 0));
    painter.restore();
}

} // namespace vt::TileBadgeArt
