/*
 * Finds the ids whose edits differ between two snapshots in captions, texts, lists or places. Maps
 * kept per field are compared one field at a time by the routine that also serves the plain maps,
 * and all ids go into one set.
 */
#include "find/FindEdits.h"

namespace vt::FindEdits {

namespace {

template <class Value>
void addChanged(const QHash<QUuid, Value>& before, const QHash<QUuid, Value>& after, QSet<QUuid>& changed)
{
    // Two hashes that share their data are equal, so an untouched map costs nothing, however
    // large.
    if (before.isSharedWith(after))
        return;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto was = before.constFind(it.key());
        if (was == before.cend() || !(*was == it.value()))
            changed.insert(it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            changed.insert(it.key());
}

template <class Value>
void addChangedFields(const QHash<MetaField, QHash<QUuid, Value>>& before,
    const QHash<MetaField, QHash<QUuid, Value>>& after, QSet<QUuid>& changed)
{
    if (before.isSharedWith(after))
        return;
    // Stands in for a field that only one side has, so that each id under it counts as changed.
    const QHash<QUuid, Value> none;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        addChanged(before.value(it.key(), none), it.value(), changed);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            addChanged(it.value(), none, changed);
}

} // namespace

EditSnapshot searched(const EditSnapshot& edits)
{
    // These must stay the same four maps that changed() compares. Copying them shares their data,
    // which keeps the quick test in addChanged() working.
    EditSnapshot kept;
    kept.captions = edits.captions;
    kept.texts = edits.texts;
    kept.lists = edits.lists;
    kept.places = edits.places;
    return kept;
}

QSet<QUuid> changed(const EditSnapshot& before, const EditSnapshot& after)
{
    QSet<QUuid> ids;
    addChanged(before.captions, after.captions, ids);
    addChangedFields(before.texts, after.texts, ids);
    addChangedFields(before.lists, after.lists, ids);
    addChanged(before.places, after.places, ids);
    return ids;
}

} // namespace vt::FindEdits
