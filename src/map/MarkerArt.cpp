#include "map/MarkerArt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace vt::MarkerArt {

namespace {

const QColor indigo(0x58, 0x56, 0xD6);
const QColor red(0xFF, 0x3B, 0x30);

QImage canvas(double side, qreal ratio)
{
    QImage image(QSize(qRound(side * ratio), qRound(side * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// An indigo disc in a white ring two points wide, filling a square of `side`.
void ringedDisc(QPainter& p, double side)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r(0, 0, side, side);
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    p.setBrush(indigo);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
}

} // namespace

QImage dot(qreal ratio)
{
    QImage image = canvas(dotSide, ratio);
    QPainter p(&image);
    ringedDisc(p, dotSide);
    return image;
}

QImage invalidFixDot(qreal ratio)
{
    QImage image = canvas(dotSide, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRectF r(0, 0, dotSide, dotSide);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
    p.setPen(QPen(red, 2.5));
    p.drawEllipse(r.adjusted(2.25, 2.25, -2.25, -2.25));
    return image;
}

double clusterBadgeSide(int count)
{
    return count < 100 ? 28 : 34;
}

int clusterBadgeFontPoints(int count)
{
    return count < 100 ? 11 : 10;
}

QImage clusterBadge(int count, qreal ratio)
{
    static QHash<QPair<int, qreal>, QImage> cache;
    const QPair<int, qreal> key(count, ratio);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const double side = clusterBadgeSide(count);
    QImage image = canvas(side, ratio);
    QPainter p(&image);
    ringedDisc(p, side);
    QFont font;
    font.setPixelSize(clusterBadgeFontPoints(count));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString::number(count));
    p.end();
    cache.insert(key, image);
    return image;
}

QSizeF pictureSize(QSizeF picture)
{
    if (!(picture.height() > 0))
        return { pictureBox, pictureBox };
    const double aspect = picture.width() / picture.height();
    if (aspect >= 1)
        return { pictureBox, pictureBox / aspect };
    return { pictureBox * aspect, pictureBox };
}

QRectF pictureFrame(QSizeF picture, QSizeF viewSize, bool flipped, bool below)
{
    const QSizeF size = pictureSize(picture);
    const double y = below != flipped ? -(pictureGap + size.height()) : viewSize.height() + pictureGap;
    return { (viewSize.width() - size.width()) / 2, y, size.width(), size.height() };
}

} // namespace vt::MarkerArt
