#pragma once

#include "library/LabelColor.h"
#include "library/MetaField.h"
#include "library/ShownPlace.h"
#include "library/UndoableAction.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

class ImageLibrary;

// The undo of annotation edits: each puts an edit map, or the items' own
// label or GPS choice, and the pending fields back as they were before the
// edit. Main thread.
namespace EditUndo {

template <class T> using Previous = UndoableAction::Previous<T>;
using PreviousPending = UndoableAction::PreviousPending;

void rating(ImageLibrary& library, const Previous<int>& previous, const PreviousPending& previousPending);
void orientation(
    ImageLibrary& library, const Previous<int>& previous, const PreviousPending& previousPending);
void gpsTrust(
    ImageLibrary& library, const Previous<QString>& previous, const PreviousPending& previousPending);
void label(
    ImageLibrary& library, const Previous<LabelColor>& previous, const PreviousPending& previousPending);
void caption(
    ImageLibrary& library, const Previous<QString>& previous, const PreviousPending& previousPending);
void field(ImageLibrary& library, MetaField field, const Previous<QString>& previous,
    const PreviousPending& previousPending);
void listField(ImageLibrary& library, MetaField field, const Previous<QStringList>& previous,
    const PreviousPending& previousPending);
void locationShown(ImageLibrary& library, const Previous<QList<ShownPlace>>& previous,
    const PreviousPending& previousPending);

// The action whose undo brings back the present state; none when the action
// cannot be redone.
std::optional<UndoableAction> redoInverse(const ImageLibrary& library, const UndoableAction& action);

} // namespace EditUndo
} // namespace vt
