/*
 * Decides how much of the grid must change when the shown list changes. compare first checks
 * whether both lists hold the same ids in the same order; only then does it look for tiles to
 * redraw, asking needsReload, which in turn asks tileDetailsDiffer. When the ids differ, reload
 * stays empty and only the kind is chosen. fileStateDiffers and mapChanges answer the same
 * question for file states and for number maps kept apart from the items.
 */
#include "grid/GridSync.h"

#include "platform/InParts.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace vt::GridSync {
namespace {

template <class T> bool sameOptional(const std::optional<T>& a, const std::optional<T>& b)
{
    return a == b;
}

bool sameReal(const std::optional<double>& a, const std::optional<double>& b)
{
    // Two absent values are the same, one absent value is a difference.
    if (!a || !b)
        return !a && !b;
    return *a == *b; // NaN never equals
}

std::optional<qint64> fileOrientation(const ImageAsset& asset)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext)
        return std::nullopt;
    return ext->orientation();
}

} // namespace

bool tileDetailsDiffer(const ImageAsset& a, const ImageAsset& b)
{
    const auto& ma = a.metadata();
    const auto& mb = b.metadata();
    if (ma.has_value() != mb.has_value())
        return true;
    // Both sides have metadata or neither does after the test above, so checking ma covers mb too.
    if (ma
        && (ma->sizeBytes != mb->sizeBytes || ma->pixelWidth != mb->pixelWidth
            || ma->pixelHeight != mb->pixelHeight))
        return true;
    // Stands in for absent metadata, so an item without any compares equal to one whose compared
    // fields are all at their defaults.
    static const ExtendedMetadata none;
    const ExtendedMetadata& ea = a.extendedMetadata() ? *a.extendedMetadata() : none;
    const ExtendedMetadata& eb = b.extendedMetadata() ? *b.extendedMetadata() : none;
    return !sameOptional(ea.rating(), eb.rating()) || !sameOptional(ea.captureDate(), eb.captureDate())
        || !sameOptional(ea.title(), eb.title()) || !sameOptional(ea.caption(), eb.caption())
        || ea.people() != eb.people() || !sameOptional(ea.make(), eb.make())
        || !sameOptional(ea.model(), eb.model()) || !sameReal(ea.duration(), eb.duration())
        || !sameReal(ea.latitude(), eb.latitude()) || !sameReal(ea.longitude(), eb.longitude());
}

bool needsReload(const ImageAsset& before, const ImageAsset& after)
{
    if (before.path() != after.path() || before.label() != after.label()
        || before.contentVersion() != after.contentVersion())
        return true;
    // An equal stamp spares the field-by-field comparison. A new stamp alone does not redraw:
    // metadata read again with the same values gives false.
    if (before.metadataStamp() == after.metadataStamp())
        return false;
    return fileOrientation(before) != fileOrientation(after) || tileDetailsDiffer(before, after);
}

Result compare(const QList<ImageAsset>& oldItems, const QList<ImageAsset>& items, bool scanning,
    const std::optional<QList<qsizetype>>& changedAt)
{
    Result result;
    bool sameIDs = oldItems.size() == items.size();
    // An item that shares its value holds the same id: only the others are read,
    // so that a list with a few changed items is not walked item by item.
    const bool known = changedAt && sameIDs;
    const auto sameAt = [&](qsizetype i) {
        // The shared-value test comes first because it settles equality without reading the ids.
        return oldItems.at(i).sharesValueWith(items.at(i)) || oldItems.at(i).id() == items.at(i).id();
    };
    if (known) {
        for (auto it = changedAt->cbegin(); sameIDs && it != changedAt->cend(); ++it)
            sameIDs = sameAt(*it);
    } else {
        for (qsizetype i = 0; sameIDs && i < items.size(); ++i)
            sameIDs = sameAt(i);
    }
    if (sameIDs) {
        result.kind = Kind::sameIDs;
        // Both lists still share one buffer, so no item can differ and reload stays empty.
        if (oldItems.constData() == items.constData() && oldItems.size() == items.size())
            return result;
        const auto look = [&](qsizetype i) {
            const ImageAsset& before = oldItems.at(i);
            const ImageAsset& after = items.at(i);
            if (!before.sharesValueWith(after) && needsReload(before, after))
                result.reload.insert(after.id());
        };
        if (known) {
            // A catch-up slice of a million items has the details of a few
            // thousand read, each a miss of the cache: on several threads.
            std::mutex joining;
            // The lambda holds references to joining, result and the lists, so this relies on
            // inParts returning only after every part has finished.
            inParts(changedAt->size(), kLookedAtPerThread, [&](qsizetype from, qsizetype to) {
                QList<QUuid> part;
                for (qsizetype k = from; k < to; ++k) {
                    const qsizetype i = changedAt->at(k);
                    const ImageAsset& before = oldItems.at(i);
                    const ImageAsset& after = items.at(i);
                    if (!before.sharesValueWith(after) && needsReload(before, after))
                        part.append(after.id());
                }
                // Each part gathers its ids unlocked and takes the lock once at its end;
                // result.reload is shared by the parts and must not be filled without it.
                const std::lock_guard lock(joining);
                for (const QUuid& id : std::as_const(part))
                    result.reload.insert(id);
            });
            return result;
        }
        const qsizetype common = std::min(oldItems.size(), items.size());
        for (qsizetype i = 0; i < common; ++i)
            look(i);
        for (qsizetype i = common; i < items.size(); ++i)
            result.reload.insert(items.at(i).id());
        return result;
    }
    // Only lengths are compared: 200 items against 250 are still differential, against 251 plain.
    // Scanning matters only here, after the ids were found to differ.
    const bool plain
        = scanning || oldItems.isEmpty() || std::abs(oldItems.size() - items.size()) > kPlainApplyCount;
    result.kind = plain ? Kind::plain : Kind::differential;
    return result;
}

bool fileStateDiffers(const QUuid& id, const FileStates& before, const FileStates& after)
{
    if (before.missing.contains(id) != after.missing.contains(id)
        || before.changed.contains(id) != after.changed.contains(id))
        return true;
    const auto was = before.notes.constFind(id);
    const auto now = after.notes.constFind(id);
    const bool hadNote = was != before.notes.cend();
    // Past this test both notes exist or neither does, so hadNote alone makes it valid to read
    // both iterators below.
    if (hadNote != (now != after.notes.cend()))
        return true;
    return hadNote && !(*was == *now);
}

QSet<QUuid> mapChanges(const QHash<QUuid, int>& before, const QHash<QUuid, int>& after)
{
    QSet<QUuid> affected;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            affected.insert(it.key());
    // Adds the keys found only in the new map. {A: 1, B: 2} against {B: 3, C: 1} yields A and B
    // above and C here.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()))
            affected.insert(it.key());
    return affected;
}

} // namespace vt::GridSync
