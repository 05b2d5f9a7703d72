#pragma once

#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// One pin of the map: an item with a trusted GPS position.
struct PhotoPin {
    QUuid id;
    QString name; // the file name, the pin's title
    double latitude = 0;
    double longitude = 0;
    bool wantsThumbnail = true;
    // A picture already in the memory cache when the pin was made.
    std::optional<QImage> thumbnail;
    // The file marks its fix invalid and the catalog does not ignore the mark.
    bool gpsFlagged = false;
    // Clockwise quarter turns from the stored picture to the shown orientation.
    int turns = 0;

    // The pin's identity on the map: its ID and coordinates, each number in
    // the shortest text that reads back to the same double. A change of name,
    // picture, flag or turns leaves it alone.
    QString key() const;
};

} // namespace vt
