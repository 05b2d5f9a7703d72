#pragma once

#include "library/RestorableAsset.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace vt {

class ImageLibrary;

// Taking items out of a catalog, and what undo needs to put them back. The
// files themselves are never touched; edits and pending fields stay, so that
// putting an item back finds them unchanged. Main thread.
namespace LibraryRemoval {

// The items with their places, and their stored pictures when the file
// cannot give a new one.
QList<RestorableAsset> restorables(const ImageLibrary& library, const QSet<QUuid>& ids);
// One undo step.
void remove(ImageLibrary& library, const QSet<QUuid>& ids);
// Items whose path equals one of the paths exactly; no undo step.
void remove(ImageLibrary& library, const QSet<QString>& urls);
QList<RestorableAsset> removeReturningRestorable(ImageLibrary& library, const QSet<QUuid>& ids);
// Selects the item after the removed ones in the shown list captured before.
void selectAfterRemoving(ImageLibrary& library, const QSet<QUuid>& removed, const QList<QUuid>& shownBefore,
    double started, const QString& label);
void removeChangedTile(ImageLibrary& library, const QUuid& id);
void removeFromCatalog(ImageLibrary& library, const QSet<QUuid>& ids, const QString& label);
void removeSelected(ImageLibrary& library);
QList<RestorableAsset> removeCatalogOnly(ImageLibrary& library, const QSet<QUuid>& ids);
void removeAdded(ImageLibrary& library, const QList<QUuid>& ids);
void purgeEditState(ImageLibrary& library, const QSet<QUuid>& ids);
// Items whose canonical path is among the canonical forms of the paths.
QSet<QUuid> idsOfPaths(const ImageLibrary& library, const QStringList& urls);
// A predicate over the file state as it is now.
std::function<bool(const QUuid&)> usableCheck(const ImageLibrary& library);

} // namespace LibraryRemoval
} // namespace vt
