#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// What the info pane shows of an item that needs the catalog: the sizes of its
// stored picture and record (page counts: InfoPanePages.h).
namespace InfoPaneModel {

// The size of the item's stored thumbnail, worked out again when the thumbnail
// changes between provisional and full. A thumbnail not held in memory is read
// in the background: none until its size arrives, when the library's views
// are told to draw again. Main thread only.
std::optional<QString> thumbnailSize(const ImageAsset& item, const ImageLibrary& library);
// Raised whenever a thumbnail's size arrives from the background.
quint64 thumbnailSizesGeneration();
// The size of the item's metadata record as stored, worked out again for a new
// metadata stamp. Main thread only.
std::optional<QString> metadataSize(const ImageAsset& item, const ImageLibrary& library);

} // namespace InfoPaneModel
} // namespace vt
