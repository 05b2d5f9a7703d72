/*
 * Holds one reversible action as a variant of small structs, each with the data for its own kind
 * of reversal, such as earlier values, moved files or an earlier order. Callers ask is() or as()
 * which struct is held and then read its fields; nothing here carries out an undo. The structs and
 * the action itself compare by value. A struct's position in the variant has meaning, because
 * isEdit() tests a range of positions.
 */
#pragma once

#include "library/EarlierValues.h"
#include "library/ItemSnapshot.h"
#include "library/LabelColor.h"
#include "library/LocateRecord.h"
#include "library/MetaFieldSet.h"
#include "library/MovedFile.h"
#include "library/OrderSnapshot.h"
#include "library/RestorableAsset.h"
#include "library/ShownPlace.h"
#include "library/TrashedItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>

namespace vt {

// One catalog action that the user can take back, with what is needed to
// reverse it. The catalog keeps one in its undo slot and one in its redo slot;
// its menu titles are UndoWords::menuTitle().
struct UndoableAction {
    using IDSet = QSet<QUuid>;
    // Per changed item: its value before the change, none when it had none.
    template <class T> using Previous = EarlierValues<T>;
    // Per changed item: its fields pending before the change, empty when none.
    using PreviousPending = QHash<QUuid, MetaFieldSet>;

    struct MoveToTrash {
        QList<TrashedItem> items;
        IDSet selection;
        std::optional<QUuid> anchor;
        QList<RestorableAsset> catalogOnly;
        bool operator==(const MoveToTrash&) const = default;
    };
    // Has the same fields as ClearGrid but is a type of its own, so that is() can tell the two
    // actions apart.
    struct RemoveFromGrid {
        QList<RestorableAsset> restorables;
        IDSet selection;
        std::optional<QUuid> anchor;
        bool operator==(const RemoveFromGrid&) const = default;
    };
    struct ClearGrid {
        QList<RestorableAsset> restorables;
        IDSet selection;
        std::optional<QUuid> anchor;
        bool operator==(const ClearGrid&) const = default;
    };
    struct DragOutMove {
        QList<MovedFile> moves;
        bool operator==(const DragOutMove&) const = default;
    };
    // Carries the same data as DragOutMove; the alternative held is what says which of the two
    // happened.
    struct RenameFile {
        QList<MovedFile> moves;
        bool operator==(const RenameFile&) const = default;
    };
    struct CrossWindowMove {
        QList<RestorableAsset> moved;
        QUuid sourceDocID;
        QUuid targetDocID;
        QSet<QString> addedTargetPaths;
        bool operator==(const CrossWindowMove&) const = default;
    };
    // Unlike CrossWindowMove this holds no assets, since a copy takes no items out of the source.
    struct CrossWindowCopy {
        QUuid sourceDocID;
        QUuid targetDocID;
        QSet<QString> addedTargetPaths;
        bool operator==(const CrossWindowCopy&) const = default;
    };
    // A sort or a manual move of items.
    struct Reorder {
        OrderSnapshot previous;
        // Separates a sort from a manual move; both keep the same kind of snapshot.
        bool isSort = false;
        bool operator==(const Reorder&) const = default;
    };
    // Starts the range that isEdit() tests, at index 8 of Payload; EditLocationShown ends it at
    // 15. A type placed between them in Payload counts as an edit, one placed elsewhere does not.
    struct EditRating {
        Previous<int> previous;
        PreviousPending previousPending;
        bool operator==(const EditRating&) const = default;
    };
    struct EditOrientation {
        Previous<int> previous;
        PreviousPending previousPending;
        bool operator==(const EditOrientation&) const = default;
    };
    struct EditGPSTrust {
        Previous<QString> previous;
        PreviousPending previousPending;
        bool operator==(const EditGPSTrust&) const = default;
    };
    struct EditLabel {
        Previous<LabelColor> previous;
        PreviousPending previousPending;
        bool operator==(const EditLabel&) const = default;
    };
    struct EditCaption {
        Previous<QString> previous;
        PreviousPending previousPending;
        bool operator==(const EditCaption&) const = default;
    };
    // One case serves several text fields, so the field is stored beside the values. Equal earlier
    // texts of two different fields are therefore different actions.
    struct EditField {
        MetaField field = MetaField::title;
        Previous<QString> previous;
        PreviousPending previousPending;
        bool operator==(const EditField&) const = default;
    };
    // The earlier value is an item's whole list, not the entries that were added or removed.
    struct EditListField {
        MetaField field = MetaField::keywords;
        Previous<QStringList> previous;
        PreviousPending previousPending;
        bool operator==(const EditListField&) const = default;
    };
    struct EditLocationShown {
        Previous<QList<ShownPlace>> previous;
        PreviousPending previousPending;
        bool operator==(const EditLocationShown&) const = default;
    };
    struct UpdateToNewFile {
        ItemSnapshot snapshot;
        bool operator==(const UpdateToNewFile&) const = default;
    };
    struct AddItems {
        QList<QUuid> ids;
        QList<RestorableAsset> restorable;
        bool operator==(const AddItems&) const = default;
    };
    struct LocateMissing {
        QList<LocateRecord> records;
        bool operator==(const LocateMissing&) const = default;
    };
    struct ReadChanges {
        QList<ItemSnapshot> snapshots;
        bool operator==(const ReadChanges&) const = default;
    };

    // The 20 cases, in their fixed order.
    using Payload = std::variant<MoveToTrash, RemoveFromGrid, ClearGrid, DragOutMove, RenameFile,
        CrossWindowMove, CrossWindowCopy, Reorder, EditRating, EditOrientation, EditGPSTrust, EditLabel,
        EditCaption, EditField, EditListField, EditLocationShown, UpdateToNewFile, AddItems, LocateMissing,
        ReadChanges>;

    // A default-constructed action holds the first alternative, a MoveToTrash with empty members,
    // so there is no "no action" state in here.
    Payload payload;

    template <class T> bool is() const { return std::holds_alternative<T>(payload); }
    // Gives null when another alternative is held. The pointer leads into this action and must not
    // be used after the action is gone or its payload has been replaced.
    template <class T> const T* as() const { return std::get_if<T>(&payload); }
    // One of the eight annotation edits (EditRating to EditLocationShown).
    bool isEdit() const;

    // Two payloads are equal when they hold the same alternative with equal contents; an
    // EditRating never equals an EditOrientation, even with the same numbers.
    bool operator==(const UndoableAction&) const = default;
};

} // namespace vt
