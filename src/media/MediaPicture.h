#pragma once

#include <QImage>
#include <QSizeF>

namespace vt {

// A picture for the media view: its pixels, and the size it is placed by,
// which is the item's full upright size, so that a small picture decoded at
// the view's size and the full one that follows sit at the same place.
struct MediaPicture {
    QImage image;
    QSizeF pointSize;

    static MediaPicture ofOwnSize(QImage image)
    {
        const QSizeF size = image.size();
        return { std::move(image), size };
    }
};

} // namespace vt
