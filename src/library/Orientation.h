#pragma once

#include <QImage>
#include <QString>

namespace vt {

// EXIF orientation arithmetic shared by every view of a picture. Values outside
// 1 to 8 count as 1 everywhere except in text().
namespace Orientation {

struct Parts {
    int turns = 0; // clockwise quarter turns after mirroring, 0 to 3
    bool mirrored = false; // mirrored left to right first
    bool operator==(const Parts&) const = default;
};

Parts parts(int value);
int value(int turns, bool mirrored);
int rotatedClockwise(int value);
int rotatedCounterClockwise(int value);
int combined(int base, int edit);
int extraTurns(int from, int to);
QString text(int value);

// The picture turned by quarter turns clockwise; the same (shared) picture when
// no turn is needed, a null picture when the copy cannot be made.
QImage rotate(const QImage& picture, int quarterTurnsCW);

// The stored picture made upright for an orientation value.
QImage applying(int value, const QImage& picture);

} // namespace Orientation
} // namespace vt
