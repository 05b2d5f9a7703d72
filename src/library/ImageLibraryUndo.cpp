// The undo and redo slots, the inverse taken before an undo, and the undo of
// annotation edits.
#include "library/ImageLibrary.h"

namespace vt {

namespace {

using Pending = ImageLibrary::IDMap<MetaFieldSet>;

// Inherits the call operators of all its lambdas, so std::visit sees one overload set and picks
// the branch by payload type. Where a lambda with a named type and the generic const auto& one fit
// equally well, the non-template one wins.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lambda types cannot be written out, so this guide deduces them from the braces.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// An item's pending fields become exactly those it had before the edit.
void putPendingBack(Pending& pending, const QUuid& id, const UndoableAction::PreviousPending& previousPending)
{
    // An id missing from previousPending gives an empty set here, so "not recorded" and "nothing
    // pending" both end in removal. The map therefore gets no empty entries from an undo.
    const MetaFieldSet fields = previousPending.value(id);
    if (fields.isEmpty())
        pending.remove(id);
    else
        pending.insert(id, fields);
}

// The pending fields of every item of an undone edit go back to what they were.
template <class T>
void putPendingBack(Pending& pending, const UndoableAction::Previous<T>& previous,
    const UndoableAction::PreviousPending& previousPending)
{
    // The ids come from previous, not from previousPending. An item without recorded pending
    // fields is thus still visited and loses those the edit gave it.
    for (auto it = previous.cbegin(); it != previous.cend(); ++it)
        putPendingBack(pending, it.key(), previousPending);
}

// Reads what the map holds now for just the ids in previous. An id without an entry is kept as
// nullopt, which applyPrevious later turns into a removal. With previous { a: 3, b: 1 } and map {
// a: 5 }, the result is { a: 5, b: nullopt }.
template <class T>
UndoableAction::Previous<T> presentEntries(
    const QHash<QUuid, T>& map, const UndoableAction::Previous<T>& previous)
{
    UndoableAction::Previous<T> now;
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        const auto found = map.constFind(it.key());
        now.insert(it.key(), found != map.constEnd() ? std::optional<T>(*found) : std::nullopt);
    }
    return now;
}

// Writes the recorded entries into the map and leaves other ids alone. A nullopt means the item
// had no edit before, so its entry is removed instead of being set to a default value. In the
// loop, *it is the optional and **it the value within.
template <class T> void applyPrevious(QHash<QUuid, T>& map, const UndoableAction::Previous<T>& previous)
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
void applyPrevious(
    QHash<MetaField, QHash<QUuid, T>>& outer, MetaField field, const UndoableAction::Previous<T>& previous)
{
    // A field without a map yields an empty one, so an undo can also bring back edits for a field
    // that has none at present.
    QHash<QUuid, T> inner = outer.value(field);
    applyPrevious(inner, previous);
    if (inner.isEmpty())
        outer.remove(field);
    else
        outer.insert(field, inner);
}

// Puts an edit map and the pending fields back as they were before an edit.
template <class T>
void putEditsBack(Published<QHash<QUuid, T>>& edits, Published<Pending>& pendingFields, EditTrail& trail,
    EditTrail::Map kind, const UndoableAction::Previous<T>& previous,
    const UndoableAction::PreviousPending& previousPending)
{
    // The map must change before the trail is noted: the revision is read afterwards, so the trail
    // gets the one that holds with the restored entries in place.
    edits.modify([&](QHash<QUuid, T>& map) { applyPrevious(map, previous); });
    trail.note(kind, edits.revision(), previous.keys());
    pendingFields.modify([&](Pending& pending) { putPendingBack(pending, previous, previousPending); });
}

} // namespace

// The inverse belongs to the action in the redo slot, so the two are dropped together.
void ImageLibrary::clearUndo()
{
    undoAction.set(std::nullopt);
    redoAction.set(std::nullopt);
    redoInverseAction.reset();
}

void ImageLibrary::setRedo(UndoableAction original, UndoableAction inverse)
{
    redoAction.set(std::move(original));
    redoInverseAction = std::move(inverse);
}

// Builds the action that would bring back the present state once the given action has been undone.
// It must run before the undo, because it reads live values. If a rating went from 2 to 4, the
// action holds 2 and the result holds 4; called after the undo it would record 2 again and the
// redo would change nothing.
std::optional<UndoableAction> ImageLibrary::redoInverse(const UndoableAction& action) const
{
    using A = UndoableAction;
    // Records a set for each id, an empty one where nothing is pending, which putPendingBack turns
    // into a removal.
    const auto pendingNow = [this](const auto& previous) {
        PreviousPending now;
        for (auto it = previous.cbegin(); it != previous.cend(); ++it)
            now.insert(it.key(), pendingEmbedFields->value(it.key()));
        return now;
    };
    // The two cross-window payloads give nullopt, so they have no inverse here. Payload kinds not
    // named in the list fall to the generic lambda at the end, which returns the action itself. A
    // new payload kind that needs present values must get its own branch, or it silently lands
    // there.
    return std::visit(
        Overloaded {
            [this](const A::Reorder& r) -> std::optional<A> {
                return A { A::Reorder { orderSnapshot(), r.isSort } };
            },
            [&](const A::EditRating& e) -> std::optional<A> {
                return A { A::EditRating {
                    presentEntries(editedRatings.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditOrientation& e) -> std::optional<A> {
                return A { A::EditOrientation {
                    presentEntries(editedOrientations.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditCaption& e) -> std::optional<A> {
                return A { A::EditCaption {
                    presentEntries(editedCaptions.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditLocationShown& e) -> std::optional<A> {
                return A { A::EditLocationShown {
                    presentEntries(editedLocationShown.get(), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditField& e) -> std::optional<A> {
                return A { A::EditField { e.field,
                    presentEntries(editedTextFields->value(e.field), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditListField& e) -> std::optional<A> {
                return A { A::EditListField { e.field,
                    presentEntries(editedListFields->value(e.field), e.previous), pendingNow(e.previous) } };
            },
            [&](const A::EditGPSTrust& e) -> std::optional<A> {
                // The trust choice sits in the asset's metadata and not in an edit map, so the
                // assets are walked instead of calling presentEntries. Ids no longer among the
                // assets get no entry, and an asset without extended metadata is recorded as
                // nullopt.
                Previous<QString> now;
                for (const ImageAsset& asset : assets.get()) {
                    if (!e.previous.contains(asset.id()))
                        continue;
                    const ExtendedMetadata* ext = asset.extendedMetadata();
                    now.insert(asset.id(), ext ? ext->gpsTrustChoice() : std::nullopt);
                }
                return A { A::EditGPSTrust { now, pendingNow(e.previous) } };
            },
            [&](const A::EditLabel& e) -> std::optional<A> {
                // Labels are also held by the assets themselves, hence the same walk.
                Previous<LabelColor> now;
                for (const ImageAsset& asset : assets.get()) {
                    if (e.previous.contains(asset.id()))
                        now.insert(asset.id(), asset.label());
                }
                return A { A::EditLabel { now, pendingNow(e.previous) } };
            },
            [this](const A::AddItems& a) -> std::optional<A> {
                return A { A::AddItems { a.ids, restorables(IDSet(a.ids.cbegin(), a.ids.cend())) } };
            },
            [](const A::CrossWindowMove&) -> std::optional<A> { return std::nullopt; },
            [](const A::CrossWindowCopy&) -> std::optional<A> { return std::nullopt; },
            [&action](const auto&) -> std::optional<A> { return action; },
        },
        action.payload);
}

// Selects those of the given ids that are among the assets, after lifting whatever label or
// individual hiding covers them, and returns how many were found. If none is found, the selection
// and the hiding stay as they were.
int ImageLibrary::selectRevealing(const IDSet& ids)
{
    IDSet found;
    std::optional<QUuid> first;
    QSet<int> classes;
    for (const ImageAsset& asset : assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        found.insert(asset.id());
        // The anchor is the first match in asset order, since a set of ids has no order of its
        // own.
        if (!first)
            first = asset.id();
        classes.insert(labelClass(asset));
    }
    if (found.isEmpty())
        return 0;
    // Label classes are shown again as a whole, so other items of the same class reappear too.
    // Classes that none of the found items belongs to stay hidden.
    if (hiddenLabelClasses->intersects(classes))
        hiddenLabelClasses.set(hiddenLabelClasses.get() - classes);
    if (individuallyHiddenIDs->intersects(found))
        individuallyHiddenIDs.set(individuallyHiddenIDs.get() - found);
    userInteractedSinceLoad.set(true);
    // Counted before found is moved into the selection, as its size cannot be relied on after
    // that.
    const int count = int(found.size());
    selectedIDs.set(std::move(found));
    anchorID.set(first);
    // Counting up changes the value even when the same items are selected again, so a repeated
    // request can still be noticed.
    revealRequest.set(revealRequest + 1);
    return count;
}

void ImageLibrary::undoEditRating(const Previous<int>& previous, const PreviousPending& previousPending)
{
    // The edit map and the EditTrail kind must belong together, or the trail would report changed
    // ids for the wrong map.
    putEditsBack(
        editedRatings, pendingEmbedFields, editTrail, EditTrail::Map::ratings, previous, previousPending);
}

void ImageLibrary::undoEditOrientation(const Previous<int>& previous, const PreviousPending& previousPending)
{
    putEditsBack(editedOrientations, pendingEmbedFields, editTrail, EditTrail::Map::orientations, previous,
        previousPending);
}

void ImageLibrary::undoEditCaption(const Previous<QString>& previous, const PreviousPending& previousPending)
{
    putEditsBack(
        editedCaptions, pendingEmbedFields, editTrail, EditTrail::Map::captions, previous, previousPending);
}

void ImageLibrary::undoEditLocationShown(
    const Previous<QList<ShownPlace>>& previous, const PreviousPending& previousPending)
{
    putEditsBack(editedLocationShown, pendingEmbedFields, editTrail, EditTrail::Map::places, previous,
        previousPending);
}

void ImageLibrary::undoEditField(
    MetaField field, const Previous<QString>& previous, const PreviousPending& previousPending)
{
    // The edits are nested by field, so putEditsBack does not fit. Both new values are built on
    // copies first, then published: the edits, the trail with the revision read after that, and
    // last the pending fields.
    QHash<MetaField, IDMap<QString>> outer = editedTextFields.get();
    applyPrevious(outer, field, previous);
    Pending pending = pendingEmbedFields.get();
    putPendingBack(pending, previous, previousPending);
    editedTextFields.set(std::move(outer));
    editTrail.note(EditTrail::Map::texts, editedTextFields.revision(), previous.keys());
    pendingEmbedFields.set(std::move(pending));
}

void ImageLibrary::undoEditListField(
    MetaField field, const Previous<QStringList>& previous, const PreviousPending& previousPending)
{
    // An empty list in previous is a value of its own and is put back as an edit; only nullopt
    // takes the entry away.
    QHash<MetaField, IDMap<QStringList>> outer = editedListFields.get();
    applyPrevious(outer, field, previous);
    Pending pending = pendingEmbedFields.get();
    putPendingBack(pending, previous, previousPending);
    editedListFields.set(std::move(outer));
    editTrail.note(EditTrail::Map::lists, editedListFields.revision(), previous.keys());
    pendingEmbedFields.set(std::move(pending));
}

void ImageLibrary::undoEditLabel(const Previous<LabelColor>& previous, const PreviousPending& previousPending)
{
    Items items = assets.get();
    for (ImageAsset& asset : items) {
        const auto it = previous.constFind(asset.id());
        if (it != previous.constEnd())
            asset.setLabel(*it);
    }
    // The flag is up only while assets is being set, so code running inside that call can tell a
    // label change from others. Left up, it would mark later writes as label changes too.
    labelOnlyWrite = true;
    assets.set(std::move(items));
    labelOnlyWrite = false;
    Pending pending = pendingEmbedFields.get();
    putPendingBack(pending, previous, previousPending);
    pendingEmbedFields.set(std::move(pending));
}

void ImageLibrary::undoEditGPSTrust(const Previous<QString>& previous, const PreviousPending& previousPending)
{
    Items items = assets.get();
    Pending pending = pendingEmbedFields.get();
    for (ImageAsset& asset : items) {
        const auto it = previous.constFind(asset.id());
        // An asset without extended metadata is skipped altogether, so its pending fields stay as
        // they are. The edit below relies on this check when it dereferences the metadata.
        if (it == previous.constEnd() || !asset.extendedMetadata())
            continue;
        const std::optional<QString> choice = *it;
        asset.updateMetadata([&choice](std::optional<AssetMetadata>& metadata) {
            metadata->extendedMetadata.edit().setGpsTrustChoice(choice);
        });
        putPendingBack(pending, asset.id(), previousPending);
    }
    // Raised before the assets are published, so code that reacts to them already finds the new
    // revision.
    ++tileTextRevision;
    assets.set(std::move(items));
    pendingEmbedFields.set(std::move(pending));
    // Comes last, once the restored choices are published.
    sortOrderMayHaveChanged();
}

} // namespace vt
