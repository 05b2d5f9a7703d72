#pragma once

#include "library/ListColumnSpec.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "library/ViewMode.h"

#include <QList>
#include <QString>

namespace vt {

class ImageLibrary;

// A catalog's own view settings: grid thumbnail size, tile look, list rows and
// columns, and the info pane. Each command sets the library's published value
// within its limits. Main thread.
namespace LibraryViewSettings {

constexpr double kLargestThumbnailSize = 1024.0;
constexpr double kDefaultThumbnailSize = 286.0;
constexpr double kSmallestInfoPaneWidth = 272.0;
// Width of an always-shown scroll bar; 0 when scroll bars overlay the content.
// Set by the user interface from its style.
extern double legacyScrollerWidth;

const QList<double>& thumbnailStepSizes();
double smallestThumbnailSize(TileTextSize size);

void setThumbnailSize(ImageLibrary& library, double size);
void zoomInThumbnails(ImageLibrary& library);
void zoomOutThumbnails(ImageLibrary& library);
void setListSize(ImageLibrary& library, ListSize size);
void stepUpListSize(ImageLibrary& library);
void stepDownListSize(ImageLibrary& library);
void setTileTextSize(ImageLibrary& library, TileTextSize size);
void toggleTileDetail(ImageLibrary& library, TileDetails detail);
void toggleCatalogOnlyIcon(ImageLibrary& library);
void toggleClockBadge(ImageLibrary& library);
void toggleColumn(ImageLibrary& library, const QString& id);
void setInfoPaneWidth(ImageLibrary& library, double width);
void toggleInfoPaneSection(ImageLibrary& library, const QString& title);
// The tile look an opened catalog stored, with the clock badge decided for
// catalogs stored before it could be chosen.
void restoreTileLook(ImageLibrary& library, TileDetails details, TileTextSize textSize);

} // namespace LibraryViewSettings
} // namespace vt
