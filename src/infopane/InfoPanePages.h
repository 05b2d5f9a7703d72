#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vt {

class ImageAsset;
class ImageLibrary;

// Page counts of documents and image counts of picture files, counted in the
// background and kept for the run.
namespace InfoPaneModel {

// The page count of a PDF or the image count of a picture file, from a cache
// filled by background counts; none until counted. A count is started at most
// every 30 s for each record of an item while at most 20 items are selected;
// arriving counts redraw the library's views once per half second. Main
// thread only.
std::optional<QString> pages(const ImageAsset& item, const ImageLibrary& library);
// The count of one file, off the main thread; none when it gives none.
std::optional<QString> countPages(const QString& filePath);
// Raised whenever a count arrives, so that views know to draw again.
quint64 pageCountsGeneration();
// Forgets every page count (tests).
void forgetPageCounts();

} // namespace InfoPaneModel
} // namespace vt
