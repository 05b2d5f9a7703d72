#pragma once

#include "map/PhotoPin.h"

#include <QImage>
#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class GPSTrust;
class ImageAsset;
class ImageLibrary;

// Which items of a catalog become pins, and the pins made of them. No state:
// every call reads the library afresh, and touches no file.
namespace MapPinSelection {

// The items to pin, in the library's order: the selected items that pass the
// GPS test; while a slideshow drives the map, its current item alone when it
// passes, else none.
QList<ImageAsset> gpsSelection(
    const ImageLibrary& library, const std::optional<QUuid>& slideshowCurrentID, const GPSTrust& trust);

// The item has metadata with both a latitude and a longitude, and its GPS is
// trusted. A fix flagged invalid still passes.
bool passesGPSTest(const ImageAsset& asset, const GPSTrust& trust);

// A picture of the file already in memory, for a size in points; none
// without one. Never decodes.
using WarmPicture = std::function<std::optional<QImage>(const QString& path, double points)>;

QList<PhotoPin> pins(const ImageLibrary& library, const std::optional<QUuid>& slideshowCurrentID,
    const GPSTrust& trust, const WarmPicture& warm);

} // namespace MapPinSelection
} // namespace vt
