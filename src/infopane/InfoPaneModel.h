#pragma once

#include <QString>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// What the info pane shows of an item that needs the catalog: the sizes of its
// stored picture and record, its page count.
namespace InfoPaneModel {

// The size of the item's stored thumbnail, worked out again when the thumbnail
// changes between provisional and full. Main thread only.
std::optional<QString> thumbnailSize(const ImageAsset& item, const ImageLibrary& library);
// The size of the item's metadata record as stored, worked out again for a new
// metadata stamp. Main thread only.
std::optional<QString> metadataSize(const ImageAsset& item, const ImageLibrary& library);

// The page count of a PDF or the image count of a picture file, from a cache
// filled by background counts; none until counted. A count is started at most
// every 30 s per item while at most 20 items are selected; arriving counts
// redraw the library's views once per half second. Main thread only.
std::optional<QString> pages(const ImageAsset& item, const ImageLibrary& library);
// The count of one file, off the main thread; none when it gives none.
std::optional<QString> countPages(const QString& filePath);
// Raised whenever a count arrives, so that views know to draw again.
quint64 pageCountsGeneration();
// Forgets every page count (tests).
void forgetPageCounts();

} // namespace InfoPaneModel
} // namespace vt
