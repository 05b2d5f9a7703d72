/*
 * Applies the user's annotation edits (rating, orientation, GPS trust, label, caption, text,
 * lists, places) to a set of items. Each setter drops the items that may not be edited, compares
 * the wanted value with the present one, and collects the changes, the earlier values and the
 * fields to write before it touches the library. Only then does it change the edit map or the item
 * records, then the pending fields, and then hand over the undo action. The earlier pending fields
 * must be collected before the pending table changes, or undo would restore the new state.
 */
#include "library/LibraryAnnotations.h"

#include "library/ImageLibrary.h"
#include "library/InputSafety.h"
#include "library/Orientation.h"
#include "library/TableChanges.h"
#include "library/UndoWords.h"
#include "metadata/MediaFormats.h"
#include "platform/InParts.h"
#include "platform/TextCompare.h"

namespace vt::LibraryAnnotations {

namespace {

using IDSet = ImageLibrary::IDSet;
using Items = ImageLibrary::Items;
template <class T> using IDMap = ImageLibrary::IDMap<T>;
template <class T> using Previous = UndoableAction::Previous<T>;
using PreviousPending = UndoableAction::PreviousPending;

// Items one thread decides on when an annotation goes to many at once.
constexpr qsizetype kDecidedPerThread = 8192;
// Changed items from which an edit's tables are filled on threads of their own.
constexpr qsizetype kFilledApart = 16384;

using Pending = IDMap<MetaFieldSet>;

// The first mark of an item creates its set; marking the same field again changes nothing.
void markPending(Pending& pending, const QUuid& id, MetaField field)
{
    pending[id].insert(field);
}

// What an item had pending before an edit; an item with nothing pending is left
// out, which reads back as nothing.
void notePrevious(PreviousPending& previousPending, const Pending& pending, const QUuid& id)
{
    const auto it = pending.constFind(id);
    if (it != pending.cend() && !it->isEmpty())
        previousPending.insert(id, *it);
}

// The unsaved edit of an item, or none.
template <class T> std::optional<T> editOf(const QHash<QUuid, T>& edits, const QUuid& id)
{
    // The value comes back as a copy, so what is kept for undo stays as it was when the map
    // changes later.
    const auto it = edits.constFind(id);
    return it != edits.constEnd() ? std::optional<T>(*it) : std::nullopt;
}

// Two missing texts are equal, but a missing text and an empty one are not: an empty edit hides
// the file's text, while no edit lets it show.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return TextCompare::canonicalEqual(*a, *b);
}

// Order counts, so the same entries in another sequence are a different list.
bool sameList(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!TextCompare::canonicalEqual(a[i], b[i]))
            return false;
    }
    return true;
}

// One text edit over the items at `positions`, each id once: `edits` holds the
// catalog's edits of the field, `fileValue` reads the file's value. An item
// whose edit already equals the new text is left alone; the others go into the
// undo maps and `changes`, and the field becomes pending in `marks` where the
// shown text changes and the file can hold it.
template <class FileValue, class CanHold>
void editText(const Items& items, const QList<qsizetype>& positions, const std::optional<QString>& text,
    MetaField field, const IDMap<QString>& edits, EntryChanges<QString>& changes, const Pending& pending,
    PendingChanges& marks, Previous<QString>& previous, PreviousPending& previousPending, FileValue fileValue,
    CanHold canHold)
{
    for (const qsizetype at : positions) {
        const ImageAsset& asset = items.at(at);
        const QUuid id = asset.id();
        const std::optional<QString> edit = editOf(edits, id);
        // With an edit present, only an equal new text is skipped; clearing (no text) goes on.
        // Without an edit, clearing has nothing to do and is skipped.
        if (edit ? text && TextCompare::canonicalEqual(*edit, *text) : !text)
            continue;
        // No value here records that the item had no edit, so that undo can take the new edit away
        // again instead of leaving an empty one.
        previous.insert(id, edit);
        notePrevious(previousPending, pending, id);
        const ExtendedMetadata* ext = asset.extendedMetadata();
        const std::optional<QString> file = ext ? fileValue(*ext) : std::nullopt;
        // Both sides fall back to the file's text, so this compares what is shown before and
        // after. If the file says "Dune", there is no edit and "Dune" is typed, the edit is stored
        // and can be undone, but before and after are equal and nothing is marked for writing.
        const std::optional<QString> before = edit ? edit : file;
        const std::optional<QString> after = text ? text : file;
        if (text)
            changes.set(id, *text);
        else
            changes.remove(id);
        if (!sameText(before, after) && canHold(asset))
            marks.mark(id, field);
    }
}

// Decides whether a new list of places is an edit at all. The comparison by text parts below
// decides whether that edit is also marked for writing.
bool samePlaces(const QList<ShownPlace>& a, const QList<ShownPlace>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

// The text parts of the places, origin left out.
bool samePlaceTexts(const QList<ShownPlace>& a, const QList<ShownPlace>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Each part names a member of ShownPlace through a pointer, so the loop compares whatever
        // parts() lists.
        for (const ShownPlace::Part& part : ShownPlace::parts()) {
            if (!sameText(a[i].*part.key, b[i].*part.key))
                return false;
        }
    }
    return true;
}

bool equalIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Lines of typed text, each trimmed; empty lines dropped.
QStringList typedLines(const QString& text)
{
    QStringList lines;
    QString normalised = text;
    // All kinds of line break become a plain newline, so that a single split finds them all.
    // "sea\r\n\r\n sky " ends up as the two lines "sea" and "sky".
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.replace(QChar(0x2028), QLatin1Char('\n'));
    normalised.replace(QChar(0x2029), QLatin1Char('\n'));
    normalised.replace(QChar(0x85), QLatin1Char('\n'));
    for (const QString& line : normalised.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// Only keywords are split at line breaks, one entry per line; text for another list field stays
// one entry. The result may be empty, which callers must expect.
QStringList typedEntries(MetaField field, const QString& text)
{
    QStringList entries;
    const QStringList pieces = field == MetaField::keywords ? typedLines(text) : QStringList { text };
    for (const QString& piece : pieces) {
        // Trimmed after cleaning and then tested, so a piece that cleaning leaves blank does not
        // become an entry.
        const QString cleaned = InputSafety::cleanText(piece, false).trimmed();
        if (!cleaned.isEmpty())
            entries.append(cleaned);
    }
    return entries;
}

// Callers ignore case for keywords only, so "Sea" blocks "sea" there but not in the other lists.
bool holds(const QStringList& list, const QString& entry, bool ignoringCase)
{
    for (const QString& element : list) {
        if (ignoringCase ? equalIgnoringCase(element, entry) : TextCompare::canonicalEqual(element, entry))
            return true;
    }
    return false;
}

} // namespace

// Compared with the asset's stored extension, so entries added here must be in lower case.
const QSet<QString>& orientationWritableExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("png") };
    return extensions;
}

// A false answer does not stop an edit: the setters still keep it in the catalog and merely leave
// the field out of those to write.
bool canHoldAnnotations(const ImageLibrary& library, const ImageAsset& asset)
{
    // The stored extension is the path's, lower-cased, as the path never changes.
    return MediaFormats::embeddableExtensions().contains(asset.fileExtension())
        && !library.cantShowIDs->contains(asset.id());
}

// Returns the ids that may be edited, leaving out those in changedIDs. It also beeps and flashes a
// status when it refuses any, so call it once per user action and work on with its result.
IDSet editableIDs(ImageLibrary& library, const IDSet& ids)
{
    const IDSet refused = ids & library.changedIDs.get();
    if (refused.isEmpty())
        return ids;
    library.beep();
    std::optional<QString> name;
    // The name is looked up only for a single refused item, as it takes a walk over the items.
    // Several are reported by their number, and so is one whose id is not among the items.
    if (refused.size() == 1) {
        for (const ImageAsset& asset : library.assets.get()) {
            if (refused.contains(asset.id())) {
                name = MediaFormats::lastPathComponent(asset.path());
                break;
            }
        }
    }
    library.flashStatus(
        name ? UndoWords::notChangedOne(*name) : UndoWords::notChangedMany(refused.size()), refused);
    return ids - refused;
}

namespace {

// A value kept in the item records themselves, changed in a copy of the items.
template <class T> struct RecordEdit {
    Items items;
    Previous<T> previous;
    PreviousPending previousPending;
    PendingChanges marks;
};

// Walks the editable items among `ids` in a copy of the items: `change` changes
// one item and answers true, with the value it had in `was` and its fields to
// write in `marks`, or leaves it alone and answers false. None when nothing
// changed.
template <class T, class Change>
std::optional<RecordEdit<T>> editRecords(ImageLibrary& library, const IDSet& ids, Change change)
{
    const IDSet targets = editableIDs(library, ids);
    if (targets.isEmpty())
        return std::nullopt;
    // The items are changed in a copy that the caller sets only when something changed. The copy
    // has the same order as the library's items, so positions found in the library hold for it
    // too.
    RecordEdit<T> edit { library.assets.get(), {}, {}, {} };
    const Pending& pending = library.pendingEmbedFields.get();
    for (const qsizetype at : library.positionsOf(targets)) {
        ImageAsset& asset = edit.items[at];
        // Stays empty unless `change` fills it; empty then records for undo that the item had no
        // value.
        std::optional<T> was;
        if (!change(asset, was, edit.marks))
            continue;
        edit.previous.insert(asset.id(), was);
        notePrevious(edit.previousPending, pending, asset.id());
    }
    if (edit.previous.isEmpty())
        return std::nullopt;
    return edit;
}

} // namespace

// No rating takes the user's edit away, so that the file's own rating shows again. Items whose
// edit already equals the wanted rating are left out of the change and of the undo.
void setRating(ImageLibrary& library, std::optional<int> rating, const IDSet& ids)
{
    const IDSet targets = editableIDs(library, ids);
    if (targets.isEmpty())
        return;
    const IDMap<int>& ratings = library.editedRatings.get();
    const Pending& pending = library.pendingEmbedFields.get();
    const QList<qsizetype> positions = library.positionsOf(targets);
    Previous<int> previous;
    previous.reserve(positions.size());
    PreviousPending previousPending;
    QList<QUuid> changed;
    changed.reserve(positions.size());
    QList<QUuid> marked;
    // Decided first and applied after, so that the maps change in place. The
    // decisions only read, so a rating of many items takes them on several threads.
    enum : char { unchanged, changedOnly, changedAndMarked };
    std::vector<char> decisions(std::size_t(positions.size()), unchanged);
    // Filled beforehand with one slot per position. Each part writes only the slots of its own
    // range, so the threads need no lock.
    std::vector<std::optional<int>> edits(std::size_t(positions.size()));
    inParts(positions.size(), kDecidedPerThread, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const ImageAsset& asset = library.assets->at(positions.at(i));
            const std::optional<int> edit = editOf(ratings, asset.id());
            // Two missing values count as equal too, so clearing an item without an edit is
            // skipped.
            if (edit == rating)
                continue;
            edits[std::size_t(i)] = edit;
            const ExtendedMetadata* ext = asset.extendedMetadata();
            const std::optional<qint64> file = ext ? ext->rating() : std::nullopt;
            const std::optional<qint64> before = edit ? std::optional<qint64>(*edit) : file;
            const std::optional<qint64> after = rating ? std::optional<qint64>(*rating) : file;
            // Since the edit and the new rating differ, at least one of `before` and `after` has a
            // value here, and a missing one on the other side counts as a change. With 3 in the
            // file, no edit and a new rating of 3, the item becomes changedOnly: stored and
            // undoable, but not written.
            const bool marks = !(before && after && *before == *after) && canHoldAnnotations(library, asset);
            decisions[std::size_t(i)] = marks ? changedAndMarked : changedOnly;
        }
    });
    // Gathered on one thread, in the order of the positions. Entry k of `changedAt` is the
    // position index for entry k of `changed`; the undo table below relies on that pairing.
    std::vector<qsizetype> changedAt;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (decisions[std::size_t(i)] == unchanged)
            continue;
        const QUuid& id = library.assets->at(positions.at(i)).id();
        changedAt.push_back(i);
        changed.append(id);
        if (decisions[std::size_t(i)] == changedAndMarked)
            marked.append(id);
    }
    if (changed.isEmpty())
        return;
    // The rating map, the undo's earlier values and the fields to write are
    // three tables nobody else reads meanwhile: an edit of many items fills
    // them at once, one thread each, the fields to write into a copy since the
    // undo's table reads them meanwhile. A smaller edit fills them in turn, the
    // fields to write where they are, as a copy would copy every item's entry.
    const bool apart = changed.size() >= kFilledApart;
    Pending markedPending = apart ? pending : Pending();
    // Fills one table by its number: 0 the ratings, 1 the undo's earlier values, 2 the fields to
    // write. No table's branch may write to what another one reads or writes, as they can run at
    // the same time.
    auto fill = [&](IDMap<int>& map, qsizetype table) {
        switch (table) {
        case 0:
            if (rating)
                map.reserve(map.size() + changed.size());
            for (const QUuid& id : std::as_const(changed)) {
                if (rating)
                    map.insert(id, *rating);
                else
                    map.remove(id);
            }
            break;
        case 1:
            for (std::size_t k = 0; k < changedAt.size(); ++k) {
                // The earlier edit comes from the decisions, not from the rating map, which may
                // already be changing.
                previous.insert(changed.at(qsizetype(k)), edits[std::size_t(changedAt[k])]);
                notePrevious(previousPending, pending, changed.at(qsizetype(k)));
            }
            break;
        default:
            for (const QUuid& id : std::as_const(marked))
                markPending(markedPending, id, MetaField::rating);
            break;
        }
    };
    library.editedRatings.modify([&](IDMap<int>& map) {
        // Below the threshold only tables 0 and 1 are filled here, as a single part, and
        // `markedPending` stays empty; the fields to write follow further down. From 16384 changed
        // items on, there are three parts of one table each.
        const qsizetype tables = apart ? 3 : 2;
        inParts(tables, apart ? 1 : tables, [&](qsizetype from, qsizetype to) {
            for (qsizetype table = from; table < to; ++table)
                fill(map, table);
        });
    });
    // Noted after the map has changed, so that the revision is that of the new map. The list of
    // ids is given away here, as nothing below needs it.
    library.editTrail.note(EditTrail::Map::ratings, library.editedRatings.revision(), std::move(changed));
    if (apart) {
        library.pendingEmbedFields.set(std::move(markedPending));
    } else {
        // Runs after the undo's table has read the pending fields, which makes changing them in
        // place possible.
        library.pendingEmbedFields.modify([&](Pending& inPlace) {
            for (const QUuid& id : std::as_const(marked))
                markPending(inPlace, id, MetaField::rating);
        });
    }
    library.setUndo(
        UndoableAction { UndoableAction::EditRating { std::move(previous), std::move(previousPending) } });
}

// Turns each item from the orientation it shows now, so items that start out differently stay
// different. Audio is left out.
void rotate(ImageLibrary& library, const IDSet& ids, bool clockwise)
{
    // Kept changeable, as audio items are taken out of it below; if only audio was chosen, nothing
    // happens and no undo is made.
    IDSet targets = editableIDs(library, ids);
    for (const qsizetype at : library.positionsOf(targets)) {
        if (library.assets->at(at).mediaKind() == MediaKind::audio)
            targets.remove(library.assets->at(at).id());
    }
    if (targets.isEmpty())
        return;
    const IDMap<int>& orientations = library.editedOrientations.get();
    const Pending& pending = library.pendingEmbedFields.get();
    EntryChanges<int> changes;
    PendingChanges marks;
    Previous<int> previous;
    PreviousPending previousPending;
    for (const qsizetype at : library.positionsOf(targets)) {
        const ImageAsset& asset = library.assets->at(at);
        const QUuid id = asset.id();
        const std::optional<int> edit = editOf(orientations, id);
        const ExtendedMetadata* ext = asset.extendedMetadata();
        // A file without an orientation stands upright.
        const int base = ext && ext->orientation() ? int(*ext->orientation()) : 1;
        // Recorded before the outcome is known, because turning back to the file's orientation
        // also changes the edit and must be undoable.
        previous.insert(id, edit);
        notePrevious(previousPending, pending, id);
        const int current = edit ? *edit : base;
        const int turned = clockwise ? Orientation::rotatedClockwise(current)
                                     : Orientation::rotatedCounterClockwise(current);
        // Back at the file's own orientation, no edit is needed, so both the edit and the pending
        // mark go. For a file without an orientation the base is 1: a clockwise turn stores an
        // edit, and a counterclockwise turn after it arrives at 1 again and removes it.
        if (turned == base) {
            changes.remove(id);
            marks.unmark(id, MetaField::orientation);
            continue;
        }
        changes.set(id, turned);
        // Orientation has its own, shorter list of file types on top of the general test.
        // Elsewhere the turn stays an edit in the catalog.
        if (orientationWritableExtensions().contains(asset.fileExtension())
            && canHoldAnnotations(library, asset))
            marks.mark(id, MetaField::orientation);
    }
    if (previous.isEmpty())
        return;
    // The collected changes are applied after the loop, as `orientations` and `pending` refer to
    // the library's own tables and are read throughout it.
    library.editedOrientations.modify([&](IDMap<int>& map) { changes.applyTo(map); });
    library.editTrail.note(
        EditTrail::Map::orientations, library.editedOrientations.revision(), previous.keys());
    library.pendingEmbedFields.modify([&](Pending& inPlace) { marks.applyTo(inPlace); });
    library.setUndo(UndoableAction { UndoableAction::EditOrientation { previous, previousPending } });
}

// Stores the choice in the item's record, and only where it differs from what the file already
// says. Items that already hold the wanted choice are left alone.
void setGPSTrust(ImageLibrary& library, const IDSet& ids, GPSTrustChoice choice)
{
    std::optional<RecordEdit<QString>> edit = editRecords<QString>(
        library, ids, [&](ImageAsset& asset, std::optional<QString>& was, PendingChanges& marks) {
            // An item that was never read has no record to hold the choice: marking
            // it pending would write a value the catalog does not keep.
            if (!asset.metadata())
                return false;
            const ExtendedMetadata* ext = asset.extendedMetadata();
            const std::optional<QString> current = ext ? ext->gpsTrustChoice() : std::nullopt;
            const std::optional<GPSTrustChoice> inFile
                = ext ? GPSTrustChoices::read(ext->gpsTrustInFile()) : std::optional<GPSTrustChoice>();
            // Stays empty where no stored choice is needed. With "trust" in the file, choosing
            // trust stores nothing, dontTrust stores dontTrust, and follow stores an explicit
            // follow to override the file. With nothing in the file, follow stores nothing.
            std::optional<QString> wanted;
            switch (choice) {
            case GPSTrustChoice::trust:
            case GPSTrustChoice::dontTrust:
                if (inFile != choice)
                    wanted = GPSTrustChoices::rawValue(choice);
                break;
            case GPSTrustChoice::follow:
                if (inFile)
                    wanted = GPSTrustChoices::rawValue(GPSTrustChoice::follow);
                break;
            }
            // Stored choices are read without regard to case.
            if (wanted ? current && equalIgnoringCase(*wanted, *current) : !current)
                return false;
            was = current;
            // The optional can be dereferenced here because items without metadata were turned
            // away above.
            asset.updateMetadata([&wanted](std::optional<AssetMetadata>& metadata) {
                metadata->extendedMetadata.edit().setGpsTrustChoice(wanted);
            });
            // With no stored choice left, the record agrees with the file again and there is
            // nothing to write.
            if (!wanted)
                marks.unmark(asset.id(), MetaField::gpsTrust);
            else if (canHoldAnnotations(library, asset))
                marks.mark(asset.id(), MetaField::gpsTrust);
            return true;
        });
    if (!edit)
        return;
    ++library.tileTextRevision;
    library.assets.set(std::move(edit->items));
    // The marks are applied to the library's present pending fields; the walk above only collected
    // them.
    library.pendingEmbedFields.modify([&](Pending& inPlace) { edit->marks.applyTo(inPlace); });
    library.setUndo(
        UndoableAction { UndoableAction::EditGPSTrust { edit->previous, edit->previousPending } });
    library.sortOrderMayHaveChanged();
}

// Gives the one choice shared by all the items. None means that they differ or that there are no
// items, so a caller cannot tell these two apart by the result.
std::optional<GPSTrustChoice> gpsTrustMenuState(const ImageLibrary& library, const IDSet& ids)
{
    std::optional<GPSTrustChoice> state;
    for (const qsizetype at : library.positionsOf(ids)) {
        const ImageAsset& asset = library.assets->at(at);
        // An item without a choice counts as follow, so it agrees with one where follow was
        // chosen.
        const GPSTrustChoice choice
            = GPSTrustChoices::photoChoice(asset.extendedMetadata()).value_or(GPSTrustChoice::follow);
        if (!state)
            state = choice;
        else if (*state != choice)
            return std::nullopt;
    }
    return state;
}

// The label is a value of the item record itself and has no file value to fall back on: no label
// simply clears it. Every item whose label changes is marked, if its file can hold annotations.
void setLabel(ImageLibrary& library, std::optional<LabelColor> label, const IDSet& ids)
{
    std::optional<RecordEdit<LabelColor>> edit = editRecords<LabelColor>(
        library, ids, [&](ImageAsset& asset, std::optional<LabelColor>& was, PendingChanges& marks) {
            if (asset.label() == label)
                return false;
            was = asset.label();
            asset.setLabel(label);
            if (canHoldAnnotations(library, asset))
                marks.mark(asset.id(), MetaField::label);
            return true;
        });
    if (!edit)
        return;
    // Raised only around this one set, so that code running during it can tell that nothing but
    // labels changed. It must be lowered again before any other change of the items.
    library.labelOnlyWrite = true;
    library.assets.set(std::move(edit->items));
    library.labelOnlyWrite = false;
    library.pendingEmbedFields.modify([&](Pending& inPlace) { edit->marks.applyTo(inPlace); });
    library.setUndo(UndoableAction { UndoableAction::EditLabel { edit->previous, edit->previousPending } });
}

// No caption removes the edit and lets the file's caption show; an empty caption is an edit of its
// own and hides it.
void setCaption(ImageLibrary& library, std::optional<QString> caption, const IDSet& ids)
{
    const IDSet targets = editableIDs(library, ids);
    if (targets.isEmpty())
        return;
    // Cleaned before the comparison, so that the text compared is the text stored.
    if (caption)
        caption = InputSafety::cleanText(*caption, true);
    EntryChanges<QString> changes;
    PendingChanges marks;
    Previous<QString> previous;
    PreviousPending previousPending;
    editText(
        library.assets.get(), library.positionsOf(targets), caption, MetaField::caption,
        library.editedCaptions.get(), changes, library.pendingEmbedFields.get(), marks, previous,
        previousPending, [](const ExtendedMetadata& m) { return m.caption(); },
        [&library](const ImageAsset& asset) { return canHoldAnnotations(library, asset); });
    if (previous.isEmpty())
        return;
    library.editedCaptions.modify([&](IDMap<QString>& map) { changes.applyTo(map); });
    // The keys of `previous` are exactly the items whose edit changed, including those whose edit
    // was removed.
    library.editTrail.note(EditTrail::Map::captions, library.editedCaptions.revision(), previous.keys());
    library.pendingEmbedFields.modify([&](Pending& inPlace) { marks.applyTo(inPlace); });
    library.setUndo(UndoableAction { UndoableAction::EditCaption { previous, previousPending } });
}

// Serves the text fields that MetaFields knows a getter for; another field is left without any
// change. As with captions, no text removes the edit and an empty text is kept as one.
void setText(ImageLibrary& library, MetaField field, std::optional<QString> text, const IDSet& ids)
{
    const IDSet targets = editableIDs(library, ids);
    if (targets.isEmpty())
        return;
    const MetaFields::TextPath path = MetaFields::textKeyPath(field);
    if (!path)
        return;
    if (text) {
        text = MetaFields::filteredEditInput(field, InputSafety::cleanText(*text, false));
        // The length is tested after filtering, on what would be stored. A country code of two
        // letters such as "DE" ends the call with nothing changed for any item, while an empty one
        // passes and blanks the field.
        if (field == MetaField::isoCountryCode && !text->isEmpty() && text->size() != 3)
            return;
    }
    const QHash<MetaField, IDMap<QString>>& texts = library.editedTextFields.get();
    // Serves as the edits of a field that has none yet, since looking it up with [] would need a
    // changeable table. It must live until editText returns, which reads it by reference.
    const IDMap<QString> none;
    const auto edited = texts.constFind(field);
    EntryChanges<QString> changes;
    PendingChanges marks;
    Previous<QString> previous;
    PreviousPending previousPending;
    editText(
        library.assets.get(), library.positionsOf(targets), text, field,
        edited != texts.cend() ? *edited : none, changes, library.pendingEmbedFields.get(), marks, previous,
        previousPending, [path](const ExtendedMetadata& m) { return (m.*path)(); },
        [&library](const ImageAsset& asset) { return canHoldAnnotations(library, asset); });
    if (previous.isEmpty())
        return;
    // A field whose last edit went is taken out of the outer table. The reference `inner` is no
    // longer valid after that removal.
    library.editedTextFields.modify([&](QHash<MetaField, IDMap<QString>>& all) {
        IDMap<QString>& inner = all[field];
        changes.applyTo(inner);
        if (inner.isEmpty())
            all.remove(field);
    });
    library.editTrail.note(EditTrail::Map::texts, library.editedTextFields.revision(), previous.keys());
    library.pendingEmbedFields.modify([&](Pending& inPlace) { marks.applyTo(inPlace); });
    library.setUndo(UndoableAction { UndoableAction::EditField { field, previous, previousPending } });
}

// Adds, removes or replaces one value in a list field of every editable item. Answers true only
// when at least one item's list changed, which is also when an undo action is made.
bool applyListItem(ImageLibrary& library, MetaField field, const ListItemChange& change, const IDSet& ids)
{
    const IDSet targets = editableIDs(library, ids);
    if (targets.isEmpty())
        return false;
    const MetaFields::ListPath path = MetaFields::listKeyPath(field);
    if (!path)
        return false;
    const bool keywords = field == MetaField::keywords;
    // Stays empty for a removal, which compares with change.text as it was given.
    QStringList typed;
    if (change.kind == ListItemChange::Kind::add)
        typed = typedEntries(field, change.text);
    else if (change.kind == ListItemChange::Kind::replace)
        typed = typedEntries(field, change.replacement);
    // Sent once per entry and call, before the items are looked at, so it happens even when every
    // list already holds the entry.
    for (const QString& entry : typed)
        Q_EMIT library.listValueTyped(field, entry);

    const QHash<MetaField, IDMap<QStringList>>& lists = library.editedListFields.get();
    const IDMap<QStringList> none;
    const auto edited = lists.constFind(field);
    const IDMap<QStringList>& inner = edited != lists.cend() ? *edited : none;
    const Pending& pending = library.pendingEmbedFields.get();
    EntryChanges<QStringList> changes;
    PendingChanges marks;
    Previous<QStringList> previous;
    PreviousPending previousPending;
    for (const qsizetype at : library.positionsOf(targets)) {
        const ImageAsset& asset = library.assets->at(at);
        const QUuid id = asset.id();
        const std::optional<QStringList> edit = editOf(inner, id);
        const ExtendedMetadata* ext = asset.extendedMetadata();
        // The user's list replaces the file's list as a whole; the two are not merged. An item
        // with neither starts from an empty list.
        const QStringList before = edit ? *edit : ext ? (ext->*path)() : QStringList();
        QStringList after = before;
        switch (change.kind) {
        case ListItemChange::Kind::add:
            // Entries are tested against the growing list, so typing the same keyword on two lines
            // adds it once.
            for (const QString& entry : typed) {
                if (!holds(after, entry, keywords))
                    after.append(entry);
            }
            break;
        case ListItemChange::Kind::remove:
            // Takes out every matching element, not just the first, and heeds case even for
            // keywords.
            after.removeIf([&change](const QString& element) {
                return TextCompare::canonicalEqual(element, change.text);
            });
            break;
        case ListItemChange::Kind::replace: {
            // Nothing typed leaves the old value where it is.
            if (typed.isEmpty())
                break;
            // This `at` is an index in the list and hides the item position of the same name. The
            // search stops at the first match.
            qsizetype at = -1;
            for (qsizetype i = 0; i < after.size() && at < 0; ++i) {
                if (TextCompare::canonicalEqual(after[i], change.text))
                    at = i;
            }
            if (at < 0)
                break;
            // The old value goes first, so it does not block its own replacement, as when only the
            // case of a keyword changes. Replacing b in [a, b, c] by x and y gives [a, c], then
            // [a, x, c], then [a, x, y, c]. If every typed entry is already in the list, the old
            // value just disappears.
            after.removeAt(at);
            for (const QString& entry : typed) {
                if (!holds(after, entry, keywords))
                    after.insert(at++, entry);
            }
            break;
        }
        }
        // Compares the outcome rather than the request, so adding a value already there or
        // replacing one by itself leaves the item out of the undo.
        if (sameList(before, after))
            continue;
        previous.insert(id, edit);
        notePrevious(previousPending, pending, id);
        // The full new list is stored, even when empty: an empty edit is what keeps the file's
        // entries from showing after the last one is removed.
        changes.set(id, after);
        if (canHoldAnnotations(library, asset))
            marks.mark(id, field);
    }
    if (previous.isEmpty())
        return false;
    library.editedListFields.modify(
        [&](QHash<MetaField, IDMap<QStringList>>& all) { changes.applyTo(all[field]); });
    library.editTrail.note(EditTrail::Map::lists, library.editedListFields.revision(), previous.keys());
    library.pendingEmbedFields.modify([&](Pending& inPlace) { marks.applyTo(inPlace); });
    library.setUndo(UndoableAction { UndoableAction::EditListField { field, previous, previousPending } });
    return true;
}

// Sets the whole list of places at once. No list removes the edit so that the file's places show,
// while an empty list is an edit saying that there are none.
void setLocationShown(ImageLibrary& library, std::optional<QList<ShownPlace>> places, const IDSet& ids)
{
    const IDSet targets = editableIDs(library, ids);
    if (targets.isEmpty())
        return;
    const IDMap<QList<ShownPlace>>& shown = library.editedLocationShown.get();
    const Pending& pending = library.pendingEmbedFields.get();
    EntryChanges<QList<ShownPlace>> changes;
    PendingChanges marks;
    Previous<QList<ShownPlace>> previous;
    PreviousPending previousPending;
    for (const qsizetype at : library.positionsOf(targets)) {
        const ImageAsset& asset = library.assets->at(at);
        const QUuid id = asset.id();
        const std::optional<QList<ShownPlace>> edit = editOf(shown, id);
        // Same rule as for texts: skipped when the edit already equals the new places, or when
        // there is neither an edit nor a new list.
        if (edit ? places && samePlaces(*edit, *places) : !places)
            continue;
        previous.insert(id, edit);
        notePrevious(previousPending, pending, id);
        const ExtendedMetadata* ext = asset.extendedMetadata();
        const QList<ShownPlace> file
            = ext && ext->locationShown() ? *ext->locationShown() : QList<ShownPlace>();
        const QList<ShownPlace> before = edit ? *edit : file;
        const QList<ShownPlace> after = places ? *places : file;
        if (places)
            changes.set(id, *places);
        else
            changes.remove(id);
        // A change that leaves the text parts as they were is stored and can be undone, but does
        // not mark the field for writing.
        if (!samePlaceTexts(before, after) && canHoldAnnotations(library, asset))
            marks.mark(id, MetaField::locationShown);
    }
    if (previous.isEmpty())
        return;
    // Applied only now, as `shown` refers to this very map and the loop reads it for each item.
    library.editedLocationShown.modify([&](IDMap<QList<ShownPlace>>& map) { changes.applyTo(map); });
    library.editTrail.note(EditTrail::Map::places, library.editedLocationShown.revision(), previous.keys());
    library.pendingEmbedFields.modify([&](Pending& inPlace) { marks.applyTo(inPlace); });
    library.setUndo(UndoableAction { UndoableAction::EditLocationShown { previous, previousPending } });
}

} // namespace vt::LibraryAnnotations
