#pragma once

#include <QString>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// What the info pane shows of an item that needs the catalog: the sizes of its
// stored picture and record (page counts: InfoPanePages.h).
namespace InfoPaneModel {

// The size of the item's stored thumbnail, worked out again when the thumbnail
// changes between provisional and full. Main thread only.
std::optional<QString> thumbnailSize(const ImageAsset& item, const ImageLibrary& library);
// The size of the item's metadata record as stored, worked out again for a new
// metadata stamp. Main thread only.
std::optional<QString> metadataSize(const ImageAsset& item, const ImageLibrary& library);

} // namespace InfoPaneModel
} // namespace vt
