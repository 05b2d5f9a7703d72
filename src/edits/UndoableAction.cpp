/*
 * Sorts undoable actions into metadata edits and others, and gives them their menu titles. The
 * redo title is cut from the undo title, so one set of words serves both menu items.
 */
#include "edits/UndoableAction.h"

#include "edits/UndoWords.h"

namespace vt {

namespace {

template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

using A = UndoableAction;

} // namespace

// Relies on the edit types standing side by side in the payload's variant, with EditRating first
// and EditLocationShown last. An edit type placed outside that range would not count as an edit,
// and another type placed inside it would.
bool UndoableAction::isEdit() const
{
    const auto i = payload.index();
    return i >= Payload(EditRating {}).index() && i <= Payload(EditLocationShown {}).index();
}

// There is no catch-all lambda here, so a new kind of action does not compile until it has a
// title.
QString UndoableAction::menuTitle() const
{
    return std::visit(
        Overloaded {
            [](const A::MoveToTrash&) { return UndoWords::moveToTrash(); },
            [](const A::RemoveFromGrid&) { return UndoWords::removeFromCatalog(); },
            [](const A::ClearGrid&) { return UndoWords::removeFromCatalog(); },
            [](const A::DragOutMove&) { return UndoWords::move(); },
            [](const A::RenameFile&) { return UndoWords::rename(); },
            [](const A::CrossWindowMove&) { return UndoWords::move(); },
            [](const A::CrossWindowCopy&) { return UndoWords::copy(); },
            [](const A::Reorder& r) { return r.isSort ? UndoWords::sort() : UndoWords::move(); },
            [](const A::EditRating&) { return UndoWords::editRating(); },
            [](const A::EditOrientation&) { return UndoWords::rotate(); },
            [](const A::EditGPSTrust&) { return UndoWords::gpsData(); },
            [](const A::EditLabel&) { return UndoWords::editLabel(); },
            [](const A::EditCaption&) { return UndoWords::editCaption(); },
            [](const A::EditField&) { return UndoWords::editMetadata(); },
            [](const A::EditListField&) { return UndoWords::editMetadata(); },
            [](const A::EditLocationShown&) { return UndoWords::editMetadata(); },
            [](const A::UpdateToNewFile&) { return UndoWords::updateToNewFile(); },
            [](const A::AddItems& a) { return UndoWords::addItems(a.ids.size()); },
            [](const A::LocateMissing& l) { return UndoWords::locateMissing(l.records.size()); },
            [](const A::ReadChanges& r) { return UndoWords::readChanges(r.snapshots.size()); },
        },
        payload);
}

QString UndoableAction::redoMenuTitle() const
{
    // Drops the five characters of "Undo ", so "Undo Sort" becomes "Redo Sort". Each title must
    // therefore begin with exactly that prefix.
    return QStringLiteral("Redo ") + menuTitle().mid(5);
}

} // namespace vt
