#pragma once

#include "content/DragAnchorStore.h"
#include "edits/UndoRunner.h"
#include "library/UndoableAction.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QMimeData;

namespace vt {

class ImageLibrary;

// Tiles dragged from one catalog window to another. A drag of tiles carries,
// besides the file URLs, a small JSON payload under the type "com.vantorelle.tiles":
// this run's secret, the source catalog's document ID and the id and path of
// each item. Drag data can be written by any program, so a payload counts only
// when it carries this run's secret, and the drop takes the items by id from the
// open source catalog: never a path, an edit or an access root from the payload.
//
// Use by a drag source (the grid, the list): fill store.crossWindowItems (empty
// when an item may not be dragged out), then CrossWindowTiles::write(mime, store)
// besides the file URLs, with store.isDraggingSelf true for the length of the drag.
// Use by a drop target:
//   if (!store.isDraggingSelf)
//       if (auto token = CrossWindowTiles::read(event->mimeData()))
//           if (CrossWindowTiles::isFromOtherCatalog(*token, library)) {
//               // copy while Alt is held, move otherwise
//               CrossWindowTiles::performDrop(*token, library, index, altHeld, openCatalogs, notice);
//           }
// A drop whose source catalog is no longer open answers false from performDrop:
// the target then takes the drag as a drop of files.
namespace CrossWindowTiles {

struct Token {
    QUuid sourceDocID;
    QList<CrossWindowItem> items;
    bool operator==(const Token&) const = default;
};

QString mimeType();
// A random secret made once per run of the application.
const QByteArray& runSecret();

// Puts the payload of the store's drag on the drag data: nothing when the store
// has no documentID or no items.
void write(QMimeData* data, const DragAnchorStore& store);
// The payload bytes; empty when there is nothing to carry.
QByteArray tokenData(const QUuid& sourceDocID, const QList<CrossWindowItem>& items);
// The token when the bytes are a payload of this run; item entries without a
// valid id or a path are skipped; none when none is left.
std::optional<Token> read(const QByteArray& data);
std::optional<Token> read(const QMimeData* data);
bool isFromOtherCatalog(const Token& token, const ImageLibrary& target);

// Finds the library of an open catalog by its document ID, null when none is
// open; the application hands Catalog::liveLibrary. An empty one finds none.
using LibraryLookup = std::function<ImageLibrary*(const QUuid& documentID)>;
// Tells the user that annotations not yet embedded travelled along; the
// window's content view hands in its own.
using Notice = std::function<void(bool photos, bool videos)>;

// Adds the source catalog's items, found through `open`, to the target at `at`
// (none: the end) with their unsaved annotations, and tells `notice` when
// annotations not yet embedded went along. A move takes them out of the source
// only once the target's add has ended, and only those whose files the target
// then holds.
// Both catalogs get the same undo action. False when the source is not open or
// none of the items is in it.
bool performDrop(const Token& token, ImageLibrary& target, std::optional<int> at, bool isCopy,
    const LibraryLookup& open, const Notice& notice);

// Undo of the two actions: both catalogs, found through `open`, back as they
// were; a catalog that is no longer open leaves only the invoking catalog's
// undo slot cleared.
void undoCopy(
    const UndoableAction::CrossWindowCopy& action, ImageLibrary& invoking, const LibraryLookup& open);
void undoMove(
    const UndoableAction::CrossWindowMove& action, ImageLibrary& invoking, const LibraryLookup& open);
// The undo runner's disk side with the undo of the two actions in front: they
// are put back here, among the catalogs `open` finds; other actions go on to
// `behind`'s undo (the file operations'), or beep without one.
UndoRunner::FileWork undoInFront(UndoRunner::FileWork behind, LibraryLookup open);

} // namespace CrossWindowTiles
} // namespace vt
