#include "library/Orientation.h"

#include <QTransform>

namespace vt::Orientation {

namespace {

int normalised(int value)
{
    return (value >= 1 && value <= 8) ? value : 1;
}

constexpr Parts kParts[9] = {
    { 0, false }, // unused
    { 0, false },
    { 0, true },
    { 2, false },
    { 2, true },
    { 3, true },
    { 1, false },
    { 1, true },
    { 3, false },
};

} // namespace

Parts parts(int v)
{
    return kParts[normalised(v)];
}

int value(int turns, bool mirrored)
{
    static constexpr int plain[4] = { 1, 6, 3, 8 };
    static constexpr int flipped[4] = { 2, 7, 4, 5 };
    const int t = turns & 3;
    return mirrored ? flipped[t] : plain[t];
}

int rotatedClockwise(int v)
{
    const Parts p = parts(v);
    return value(p.turns + 1, p.mirrored);
}

int rotatedCounterClockwise(int v)
{
    const Parts p = parts(v);
    return value(p.turns - 1, p.mirrored);
}

int combined(int base, int edit)
{
    const Parts b = parts(base);
    const Parts e = parts(edit);
    return value(b.turns + e.turns, b.mirrored != e.mirrored);
}

int extraTurns(int from, int to)
{
    const Parts f = parts(from);
    const Parts t = parts(to);
    if (f.mirrored != t.mirrored)
        return 0;
    return (t.turns - f.turns) & 3;
}

QString text(int v)
{
    switch (v) {
    case 1:
        return QStringLiteral("Normal");
    case 2:
        return QStringLiteral("Mirrored horizontal");
    case 3:
        return QStringLiteral("180\u00B0");
    case 4:
        return QStringLiteral("Mirrored vertical");
    case 5:
        return QStringLiteral("Mirrored + 90\u00B0 CCW");
    case 6:
        return QStringLiteral("90\u00B0 CW");
    case 7:
        return QStringLiteral("Mirrored + 90\u00B0 CW");
    case 8:
        return QStringLiteral("90\u00B0 CCW");
    default:
        return QString::number(v);
    }
}

QImage rotate(const QImage& picture, int quarterTurnsCW)
{
    const int n = quarterTurnsCW & 3;
    if (n == 0 || picture.isNull())
        return picture;
    QTransform turn;
    turn.rotate(90.0 * n);
    return picture.transformed(turn, Qt::FastTransformation);
}

QImage applying(int v, const QImage& picture)
{
    const Parts p = parts(v);
    if (!p.mirrored)
        return rotate(picture, p.turns);
    const QImage flipped = picture.mirrored(true, false);
    if (flipped.isNull())
        return {};
    return rotate(flipped, p.turns);
}

} // namespace vt::Orientation
