#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace vt {

// How a catalog's tile pictures are encoded for its store, and what a decoded
// one costs in the tile cache.
namespace PictureEncoding {

struct Encoded {
    QByteArray data;
    QString ext;
};
// The picture made opaque on `background` and encoded as JPEG at quality 0.8;
// none when it cannot be encoded. Any thread.
std::optional<Encoded> encode(const QImage& image, const QColor& background);
// The same on flattenBackground().
std::optional<Encoded> encode(const QImage& image);
// The colour transparent pictures are flattened onto: the window background
// once refreshFlattenBackground() ran, else a dark grey. Any thread.
QColor flattenBackground();
// Reads the application's window background colour (once at launch).
void refreshFlattenBackground();
// The memory a decoded picture takes in the tile cache, at least 1. Any thread.
qint64 cacheCost(const QImage& image);

} // namespace PictureEncoding
} // namespace vt
