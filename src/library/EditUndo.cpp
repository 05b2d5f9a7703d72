/*
 * Reverts annotation edits and builds the actions that redo them. Ratings, orientations, captions,
 * places and fields live in edit maps, which are changed in place and noted in the edit trail;
 * labels and GPS choices live on the items, so the item list is copied, changed and set again.
 * Either way the pending fields are put back too, so that they match the restored values. For
 * redo, redoInverse has to read the library while it still holds the state to come back to, so it
 * must run before the undo.
 */
#include "library/EditUndo.h"

#include "library/ImageLibrary.h"

namespace vt::EditUndo {

namespace {

using Pending = ImageLibrary::IDMap<MetaFieldSet>;

// Joins several lambdas into one callable, so that std::visit picks the one for the payload's type
// by normal overload resolution.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// An item's pending fields become exactly those it had before the edit.
void putPendingBack(Pending& pending, const QUuid& id, const PreviousPending& previousPending)
{
    // An item without a record reads as a default-made set. An empty set removes the entry instead
    // of being stored, so an item with nothing pending leaves no entry behind.
    const MetaFieldSet fields = previousPending.value(id);
    if (fields.isEmpty())
        pending.remove(id);
    else
        pending.insert(id, fields);
}

// The pending fields of every item of an undone edit go back to what they were.
template <class T>
void putPendingBack(Pending& pending, const Previous<T>& previous, const PreviousPending& previousPending)
{
    // The keys of the edit decide which items are touched; pending fields of other items stay as
    // they are.
    for (auto it = previous.cbegin(); it != previous.cend(); ++it)
        putPendingBack(pending, it.key(), previousPending);
}

// Records what the map holds now for just the items in `previous`. An item without an entry is
// kept with nullopt, since applyPrevious needs that to know it must remove the edit. With
// `previous` holding a: 3 and the map a: 5, the result is a: 5; if the map has no a, it is a:
// nullopt.
template <class T> Previous<T> presentEntries(const QHash<QUuid, T>& map, const Previous<T>& previous)
{
    Previous<T> now;
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        const auto found = map.constFind(it.key());
        now.insert(it.key(), found != map.constEnd() ? std::optional<T>(*found) : std::nullopt);
    }
    return now;
}

// Writes the recorded entries into the map; nullopt means the item had no edit then, so its entry
// is removed. Items that are not in `previous` keep theirs.
template <class T> void applyPrevious(QHash<QUuid, T>& map, const Previous<T>& previous)
{
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        if (*it)
            map.insert(it.key(), **it);
        else
            map.remove(it.key());
    }
}

// The same for the edits of one text or list field; a field left without edits
// loses its map.
template <class T>
void applyPrevious(QHash<MetaField, QHash<QUuid, T>>& outer, MetaField field, const Previous<T>& previous)
{
    // operator[] makes an empty map when the field has none. If the undo only removes entries, the
    // check below takes that map out again. `inner` refers into `outer` and must not be used after
    // the removal.
    QHash<QUuid, T>& inner = outer[field];
    applyPrevious(inner, previous);
    if (inner.isEmpty())
        outer.remove(field);
}

// Puts an edit map and the pending fields back as they were before an edit.
template <class T>
void putEditsBack(Published<QHash<QUuid, T>>& edits, Published<Pending>& pendingFields, EditTrail& trail,
    EditTrail::Map kind, const Previous<T>& previous, const PreviousPending& previousPending)
{
    edits.modify([&](QHash<QUuid, T>& map) { applyPrevious(map, previous); });
    // The revision is read after the change, because the trail files the items under the revision
    // that the change gave. Read earlier, it would name the revision before, and readers would
    // find no entry for the new one.
    trail.note(kind, edits.revision(), previous.keys());
    pendingFields.modify([&](Pending& pending) { putPendingBack(pending, previous, previousPending); });
}

// The same for the edits of one text or list field.
template <class T>
void putFieldEditsBack(ImageLibrary& library, Published<QHash<MetaField, QHash<QUuid, T>>>& edits,
    EditTrail::Map kind, MetaField field, const Previous<T>& previous, const PreviousPending& previousPending)
{
    edits.modify([&](QHash<MetaField, QHash<QUuid, T>>& outer) { applyPrevious(outer, field, previous); });
    // All fields of this kind share one published map and one revision, so the trail tells which
    // items changed but not in which field.
    library.editTrail.note(kind, edits.revision(), previous.keys());
    library.pendingEmbedFields.modify(
        [&](Pending& pending) { putPendingBack(pending, previous, previousPending); });
}

} // namespace

std::optional<UndoableAction> redoInverse(const ImageLibrary& library, const UndoableAction& action)
{
    using A = UndoableAction;
    // Collects the present pending fields of the edit's items. An item with none gets an empty
    // set, which putPendingBack later turns into a removal.
    const auto pendingNow = [&library](const auto& previous) {
        PreviousPending now;
        for (auto it = previous.cbegin(); it != previous.cend(); ++it)
            now.insert(it.key(), library.pendingEmbedFields->value(it.key()));
        return now;
    };
    // A lambda that names the payload's type wins over the generic one at the end. The two
    // cross-window kinds give none, as they cannot be redone; kinds without a lambda of their own
    // return the action unchanged.
    return std::visit(
        Overloaded {
            [&library](const A::Reorder& r) -> std::optional<A> {
                // The order as it is now is captured whole; whether it came from a sort is carried
                // over from the action.
                return A { A::Reorder { library.orderSnapshot(), r.isSort } };
            },
            [&](const A::EditRating& e) -> std::optional<A> {
                return A { A::EditRating {
                    presentEntries(library.editedRatings.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditOrientation& e) -> std::optional<A> {
                return A { A::EditOrientation {
                    presentEntries(library.editedOrientations.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditCaption& e) -> std::optional<A> {
                return A { A::EditCaption {
                    presentEntries(library.editedCaptions.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditLocationShown& e) -> std::optional<A> {
                return A { A::EditLocationShown {
                    presentEntries(library.editedLocationShown.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditField& e) -> std::optional<A> {
                // value() gives an empty map when the field has no edits left, so each item is
                // then recorded with nullopt.
                return A { A::EditField { e.field,
                    presentEntries(library.editedTextFields->value(e.field), e.previous),
                    pendingNow(e.previous) } };
            },
            [&](const A::EditListField& e) -> std::optional<A> {
                return A { A::EditListField { e.field,
                    presentEntries(library.editedListFields->value(e.field), e.previous),
                    pendingNow(e.previous) } };
            },
            [&](const A::EditGPSTrust& e) -> std::optional<A> {
                // The choice is stored in the items' metadata and not in an edit map, so the whole
                // item list is walked. Items no longer in the library get no record.
                Previous<QString> now;
                for (const ImageAsset& asset : library.assets.get()) {
                    if (!e.previous.contains(asset.id()))
                        continue;
                    const ExtendedMetadata* ext = asset.extendedMetadata();
                    // Without extended metadata the choice is recorded as none.
                    now.insert(asset.id(), ext ? ext->gpsTrustChoice() : std::nullopt);
                }
                return A { A::EditGPSTrust { now, pendingNow(e.previous) } };
            },
            [&](const A::EditLabel& e) -> std::optional<A> {
                // Labels sit on the items themselves, so they are gathered by the same walk; an
                // item without a label is recorded as none.
                Previous<LabelColor> now;
                for (const ImageAsset& asset : library.assets.get()) {
                    if (e.previous.contains(asset.id()))
                        now.insert(asset.id(), asset.label());
                }
                return A { A::EditLabel { now, pendingNow(e.previous) } };
            },
            [&library](const A::AddItems& a) -> std::optional<A> {
                // The ids keep their order, while the data to restore them is asked of the library
                // anew, as the items are now.
                return A { A::AddItems {
                    a.ids, library.restorables(ImageLibrary::IDSet(a.ids.cbegin(), a.ids.cend())) } };
            },
            [](const A::CrossWindowMove&) -> std::optional<A> { return std::nullopt; },
            [](const A::CrossWindowCopy&) -> std::optional<A> { return std::nullopt; },
            [&action](const auto&) -> std::optional<A> { return action; },
        },
        action.payload);
}

void rating(ImageLibrary& library, const Previous<int>& previous, const PreviousPending& previousPending)
{
    putEditsBack(library.editedRatings, library.pendingEmbedFields, library.editTrail,
        EditTrail::Map::ratings, previous, previousPending);
}

void orientation(ImageLibrary& library, const Previous<int>& previous, const PreviousPending& previousPending)
{
    putEditsBack(library.editedOrientations, library.pendingEmbedFields, library.editTrail,
        EditTrail::Map::orientations, previous, previousPending);
}

void caption(ImageLibrary& library, const Previous<QString>& previous, const PreviousPending& previousPending)
{
    putEditsBack(library.editedCaptions, library.pendingEmbedFields, library.editTrail,
        EditTrail::Map::captions, previous, previousPending);
}

void locationShown(ImageLibrary& library, const Previous<QList<ShownPlace>>& previous,
    const PreviousPending& previousPending)
{
    putEditsBack(library.editedLocationShown, library.pendingEmbedFields, library.editTrail,
        EditTrail::Map::places, previous, previousPending);
}

void field(ImageLibrary& library, MetaField field, const Previous<QString>& previous,
    const PreviousPending& previousPending)
{
    putFieldEditsBack(
        library, library.editedTextFields, EditTrail::Map::texts, field, previous, previousPending);
}

void listField(ImageLibrary& library, MetaField field, const Previous<QStringList>& previous,
    const PreviousPending& previousPending)
{
    putFieldEditsBack(
        library, library.editedListFields, EditTrail::Map::lists, field, previous, previousPending);
}

void label(
    ImageLibrary& library, const Previous<LabelColor>& previous, const PreviousPending& previousPending)
{
    // Changes a copy and sets it once at the end, so the library gets one new list however many
    // labels change. No edit map is touched, so the trail gets no note.
    ImageLibrary::Items items = library.assets.get();
    for (ImageAsset& asset : items) {
        const auto it = previous.constFind(asset.id());
        if (it != previous.constEnd())
            asset.setLabel(*it);
    }
    // The flag is up only while the list is set, so that code running within that call can tell
    // that nothing but labels changed. It has to be down again before any other write.
    library.labelOnlyWrite = true;
    library.assets.set(std::move(items));
    library.labelOnlyWrite = false;
    Pending pending = library.pendingEmbedFields.get();
    putPendingBack(pending, previous, previousPending);
    library.pendingEmbedFields.set(std::move(pending));
}

void gpsTrust(
    ImageLibrary& library, const Previous<QString>& previous, const PreviousPending& previousPending)
{
    ImageLibrary::Items items = library.assets.get();
    Pending pending = library.pendingEmbedFields.get();
    for (ImageAsset& asset : items) {
        const auto it = previous.constFind(asset.id());
        // Items without extended metadata are skipped, and their pending fields stay as they are.
        // The lambda below dereferences the metadata without a test and relies on this check.
        if (it == previous.constEnd() || !asset.extendedMetadata())
            continue;
        const std::optional<QString> choice = *it;
        asset.updateMetadata([&choice](std::optional<AssetMetadata>& metadata) {
            metadata->extendedMetadata.edit().setGpsTrustChoice(choice);
        });
        putPendingBack(pending, asset.id(), previousPending);
    }
    // Raised before the items are set, so code that runs on that change already finds the new
    // number.
    ++library.tileTextRevision;
    library.assets.set(std::move(items));
    library.pendingEmbedFields.set(std::move(pending));
    // Comes last, when both the items and the pending fields are in place.
    library.sortOrderMayHaveChanged();
}

} // namespace vt::EditUndo
