#pragma once

#include "library/ViewMode.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

class DriveStatus;
class ImageLibrary;

// What the catalog window's commands read of the library's selection and file
// state. No state; main thread.
namespace WindowCommandsFacts {

// Grid, list, media: the order the view steps follow.
const QList<ViewMode>& viewOrder();
int viewIndex(ViewMode mode);

// The items whose files another application changed, in the library's order.
QList<QUuid> changedByAppIDs(const ImageLibrary& library);

// Files of the shown selected items that are usable, in shown order; the
// first form also leaves out files on drives recorded as not answering.
QStringList presentSelectedURLs(const ImageLibrary& library, const DriveStatus& drives);
bool hasKnownUsableSelection(const ImageLibrary& library);

// The selected item when exactly one is selected and it is a video.
std::optional<QUuid> singleSelectedVideoID(const ImageLibrary& library);

// The selected items in the library's order.
QList<QUuid> selectedInOrder(const ImageLibrary& library);

} // namespace WindowCommandsFacts
} // namespace vt
