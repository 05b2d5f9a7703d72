#pragma once

#include "adding/AddRecordStore.h"
#include "catalog/CatalogData.h"
#include "catalog/CatalogTileSource.h"
#include "catalog/PendingOpen.h"
#include "library/AccessRoot.h"
#include "library/ImageLibrary.h"
#include "library/PictureNames.h"
#include "library/TileDetails.h"
#include "library/UnfinishedAdd.h"
#include "platform/WindowGeometry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace vt {

class ImageLibrary;

// The two directions between a library and its catalog record: the record
// built from the library for a save, the stored record turned into the state
// to open with, and that state applied to the library in the fixed order of
// opening.
namespace CatalogRecord {

// Where the catalog window stands: its frame and, when known, its display.
struct WindowPlace {
    QRectF frame;
    std::optional<WindowGeometry::Display> display;
};

// The access roots as reading resolved them: the roots to keep, the stored and
// new path of each root found moved, and whether a bookmark was renewed.
struct ResolvedRoots {
    QList<AccessRoot> roots;
    QList<std::pair<QString, QString>> moved;
    bool needsResave = false;
};

// What reading the record gives: the state to apply and the document's part.
struct Read {
    PendingOpen pending;
    QSet<QUuid> sharpenOnOpen;
    QSet<QUuid> stoppedOnOpen;
    std::optional<UnfinishedAdd> savedAdd;
    // One line for each problem of the file that reading mended.
    QStringList mended;
    // Tiles that had to be read again in file order, after the items were made
    // on several threads: those with edits, content types, fields to write, or
    // an id to replace.
    qsizetype tilesInOrder = 0;
};

// What applying takes besides the pending state.
// Work an opened catalog starts once it is applied, in this order. Each starts
// its own background work and returns; an empty one is skipped. By default
// each goes to the library, which hands it to the catalog's work; tests put in
// their own.
struct OpeningPasses {
    using Pass = std::function<void(ImageLibrary&)>;
    Pass upgradeCaptureDates = [](ImageLibrary& library) { library.upgradeCaptureDates(); };
    Pass keepUTCVideoDatesInUTC = [](ImageLibrary& library) { library.keepUTCVideoDatesInUTC(); };
    Pass rereadOldDJIGPSStatus = [](ImageLibrary& library) { library.rereadOldDJIGPSStatus(); };
    Pass fillLocationZones = [](ImageLibrary& library) { library.fillLocationZones(); };
    Pass fillVideoDetailsFromStore = [](ImageLibrary& library) { library.fillVideoDetailsFromStore(); };
    Pass readPendingDetails = [](ImageLibrary& library) { library.readPendingDetails(); };
    Pass readPendingAudioInfo = [](ImageLibrary& library) { library.readPendingAudioInfo(); };
    Pass readVideoMakes = [](ImageLibrary& library) { library.readVideoMakes(); };
    // The missing-file check of every item, network drives included; none
    // until file state checks the catalog's files.
    Pass checkAllFilesAlways;
};

struct Applying {
    // The package's thumbnails by file name; none when it has no such folder.
    std::optional<QHash<QString, QByteArray>> thumbnails;
    // The names of the package's thumbnails that were not read.
    PictureNames thumbnailsOnDisk;
    QSet<QUuid> sharpenOnOpen;
    QSet<QUuid> stoppedOnOpen;
    // Roots on other drives that reading left unresolved.
    QList<AccessRoot> laterRoots;
    // The unfinished add stored in the catalog and the one mirrored locally.
    std::optional<UnfinishedAdd> savedAdd;
    std::optional<AddRecordStore::Entry> localAdd;
    OpeningPasses passes;
};

// The record of the library as it is now. `catalogID` and `window` are the
// document's. Changes nothing.
CatalogData build(const ImageLibrary& library, const std::optional<QString>& catalogID,
    const std::optional<WindowPlace>& window);
// The same record without its items (`tiles` unset), and the items as they
// are now, made later from a snapshot of the library taken here, on any
// thread. Main thread.
CatalogData buildRoot(const ImageLibrary& library, const std::optional<QString>& catalogID,
    const std::optional<WindowPlace>& window);
CatalogTileSource tiles(const ImageLibrary& library);

// Whether the record holds the window place as build() would store it.
bool holdsWindow(const CatalogData& data, const WindowPlace& window);

// The state to open with. Values are repaired, never refused: an id that is not
// a UUID, or repeats an earlier item's, gets a new one; an item whose path is
// not absolute is left out; paths are made canonical and follow moved roots;
// fields still to be written into the files of items outside every access root
// are not taken over, so a catalog from elsewhere cannot have files written that
// the user never gave it.
// `volumesRoot` tells the drive each item is on; none puts every item on the startup disk.
using VolumesRoot = std::function<std::optional<QString>(const QString& path)>;
Read pendingOpen(const CatalogData& data, const ResolvedRoots& roots, TileDetails gridDefault,
    const VolumesRoot& volumesRoot = {});

// The path under a moved root at its new place: the first pair whose stored
// path is the path or a folder holding it.
QString rebased(const QString& path, const QList<std::pair<QString, QString>>& moved);

// Puts the pending state into the library in the order of opening: pictures,
// tile look, items, roots, sort, view settings, selection and undo cleared,
// catch-up passes, edits, label filter, remembered sort, file checks, moved
// roots, and last the unfinished add.
void apply(ImageLibrary& library, PendingOpen pending, Applying extras);

} // namespace CatalogRecord
} // namespace vt
