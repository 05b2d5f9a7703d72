#pragma once

#include "library/UndoableAction.h"

#include <QString>

namespace vt {

// The words of undo and redo, of removing items and of refused edits. Counts
// are written in the user's number format.
namespace UndoWords {

QString count(qint64 n);

// The title of the Undo menu item ("Undo Sort"); counts in the user's number format.
QString menuTitle(const UndoableAction& action);
// The same with "Redo " in place of "Undo ".
QString redoMenuTitle(const UndoableAction& action);

QString moveToTrash();
QString removeFromCatalog();
QString move();
QString rename();
QString copy();
QString sort();
QString editRating();
QString rotate();
QString gpsData();
QString editLabel();
QString editCaption();
QString editMetadata();
QString updateToNewFile();
QString addItems(qint64 n);
QString locateMissing(qint64 n);
QString readChanges(qint64 n);

QString reAdded(qint64 n);
QString addedRemoved(qint64 n);
QString removedCatalogOnly(qint64 n);
// Edits refused because a different file is at the item's location.
QString notChangedOne(const QString& fileName);
QString notChangedMany(qint64 n);

} // namespace UndoWords
} // namespace vt
