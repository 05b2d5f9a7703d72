#include "map/MapWindowFrame.h"

#include "platform/WindowGeometry.h"

#include <QList>
#include <QStringList>

#include <cmath>

namespace vt::MapWindowFrame {

std::optional<QRectF> parse(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QList<double> numbers;
    for (const QString& piece : text->split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double n = piece.toDouble(&ok);
        if (ok && std::isfinite(n))
            numbers.append(n);
    }
    if (numbers.size() < 4 || !(numbers.at(2) > 0) || !(numbers.at(3) > 0))
        return std::nullopt;
    return QRectF(numbers.at(0), numbers.at(1), numbers.at(2), numbers.at(3));
}

std::optional<QRectF> floatingFrame(const std::optional<QString>& text)
{
    const std::optional<QRectF> frame = parse(text);
    if (!frame)
        return std::nullopt;
    const QList<QStringView> pieces = QStringView(*text).split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 8)
        return frame;
    QList<double> area;
    for (qsizetype i = 4; i < 8; ++i) {
        bool ok = false;
        area.append(pieces.at(i).toDouble(&ok));
        if (!ok || !std::isfinite(area.last()))
            return frame;
    }
    const QRectF screen(area.at(0), area.at(1), area.at(2), area.at(3));
    if (WindowGeometry::laidOutByDesktop(*frame, screen, false))
        return std::nullopt;
    return frame;
}

QString text(const QRectF& f, const QRectF& s)
{
    QStringList pieces;
    for (double n : { f.x(), f.y(), f.width(), f.height(), s.x(), s.y(), s.width(), s.height() })
        pieces << QString::number(n, 'g', 10);
    return pieces.join(u' ');
}

QString key()
{
    return QStringLiteral("NSWindow Frame VTPhotoLocationWindow");
}

} // namespace vt::MapWindowFrame
