#include "catalog/CatalogChangeTracker.h"

#include "library/LabelColor.h"
#include "platform/InParts.h"
#include "platform/ReleaseElsewhere.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace vt {

namespace {

using CatalogSaveModel::TileContent;

template <class Map> void addKeys(const Map& map, QSet<QUuid>& into)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        into.insert(it.key());
}

bool anyEdited(const ImageLibrary& lib)
{
    if (!lib.editedRatings->isEmpty() || !lib.editedCaptions->isEmpty() || !lib.editedOrientations->isEmpty()
        || !lib.editedLocationShown->isEmpty())
        return true;
    for (const auto& perField : lib.editedTextFields.get())
        if (!perField.isEmpty())
            return true;
    for (const auto& perField : lib.editedListFields.get())
        if (!perField.isEmpty())
            return true;
    return false;
}

bool isEdited(const ImageLibrary& lib, const QUuid& id)
{
    if (lib.editedRatings->contains(id) || lib.editedCaptions->contains(id)
        || lib.editedOrientations->contains(id) || lib.editedLocationShown->contains(id))
        return true;
    for (const auto& perField : lib.editedTextFields.get())
        if (perField.contains(id))
            return true;
    for (const auto& perField : lib.editedListFields.get())
        if (perField.contains(id))
            return true;
    return false;
}

TileContent contentOf(const ImageLibrary& lib, const ImageAsset& item)
{
    const QUuid& id = item.id();
    TileContent content;
    if (item.label())
        content.label = LabelColors::rawValue(*item.label());
    if (auto it = lib.editedRatings->constFind(id); it != lib.editedRatings->cend())
        content.rating = *it;
    if (auto it = lib.editedCaptions->constFind(id); it != lib.editedCaptions->cend())
        content.caption = *it;
    if (auto it = lib.editedOrientations->constFind(id); it != lib.editedOrientations->cend())
        content.orientation = *it;
    if (auto it = lib.editedLocationShown->constFind(id); it != lib.editedLocationShown->cend())
        content.places = *it;
    for (auto field = lib.editedTextFields->cbegin(); field != lib.editedTextFields->cend(); ++field)
        if (auto it = field->constFind(id); it != field->cend())
            content.fields.insert(MetaFields::rawValue(field.key()), *it);
    for (auto field = lib.editedListFields->cbegin(); field != lib.editedListFields->cend(); ++field)
        if (auto it = field->constFind(id); it != field->cend())
            content.lists.insert(MetaFields::rawValue(field.key()), *it);
    return content;
}

// Whether the places of the followed items differ from where they were saved.
bool followedAway(const ImageLibrary& lib, const CatalogSaveModel::Baseline& baseline)
{
    if (lib.followedSinceSave.isEmpty())
        return false;
    QHash<QUuid, quint64> saved;
    for (qsizetype i = 0; i < baseline.order.size(); ++i)
        if (const std::optional<QUuid>& id = baseline.order.at(i); id && lib.followedSinceSave.contains(*id))
            saved.insert(*id, baseline.places.at(i));
    for (const ImageAsset& item : lib.assets.get()) {
        if (!lib.followedSinceSave.contains(item.id()))
            continue;
        const auto place = saved.constFind(item.id());
        if (place == saved.cend() || *place != CatalogSaveModel::placeHash(item.path(), item.identity()))
            return true;
    }
    return false;
}

} // namespace

void CatalogChangeTracker::reset(CatalogSaveModel::Baseline baseline)
{
    m_baseline = std::move(baseline);
    m_fresh = true;
}

CatalogChangeTracker::Moment CatalogChangeTracker::moment(const ImageLibrary& lib)
{
    update(lib);
    Moment moment;
    moment.m_seen = m_seen;
    return moment;
}

void CatalogChangeTracker::resetToSaved(CatalogSaveModel::Baseline baseline, const Moment& saved)
{
    m_baseline = std::move(baseline);
    m_fresh = false;
    m_seen = saved.m_seen;
    m_misplaced = 0;
    m_differing.clear();
    m_followedDiffer = false;
}

bool CatalogChangeTracker::update(const ImageLibrary& lib)
{
    const ImageLibrary::Items& items = lib.assets.get();
    // A new baseline, items added or removed, or files re-read: everything is compared.
    if (m_fresh || items.size() != m_seen.items.size() || lib.realChangeRecheck.get() != m_seen.recheck) {
        recomputeAll(lib);
    } else {
        QSet<QUuid> touched;
        QHash<QUuid, qsizetype> at;
        if (items.constData() != m_seen.items.constData()) {
            const std::optional<ImageLibrary::Reordering>& reordering = lib.lastReordering();
            if (reordering && reordering->from.isSharedWith(m_seen.items)
                && reordering->to.isSharedWith(items)) {
                // Only the order changed since the last update.
                m_misplaced = misplacedIn(items);
            } else {
                std::vector<qsizetype> places;
                // The library's trail tells where the items may differ, when it knows.
                const std::optional<QList<qsizetype>> changedAt = m_seen.library == &lib
                    ? lib.itemTrail().changedBetween(m_seen.itemsRevision, lib.assets.revision())
                    : std::nullopt;
                if (changedAt) {
                    m_misplaced += changedPlacesAmong(m_seen.items, items, *changedAt, places);
                } else {
                    ++m_itemWalks;
                    m_misplaced += changedPlaces(m_seen.items, items, places);
                }
                changedValues(m_seen.items, items, places, touched, at);
            }
        }
        touchedEdits(lib, touched);
        compare(lib, touched, at);
        bool followedTouched = lib.followedSinceSave != m_seen.followed;
        for (auto it = touched.cbegin(); !followedTouched && it != touched.cend(); ++it)
            followedTouched = lib.followedSinceSave.contains(*it);
        if (followedTouched)
            m_followedDiffer = followedAway(lib, m_baseline);
    }
    ReleaseElsewhere::replace(m_seen.items, items);
    m_seen.library = &lib;
    m_seen.itemsRevision = lib.assets.revision();
    m_seen.editRevisions = editRevisions(lib);
    m_seen.followed = lib.followedSinceSave;
    m_seen.recheck = lib.realChangeRecheck.get();

    return items.size() != m_baseline.order.size() || m_misplaced > 0 || !lib.embeddedSinceSave.isEmpty()
        || m_followedDiffer || !m_differing.isEmpty();
}

std::array<quint64, 6> CatalogChangeTracker::editRevisions(const ImageLibrary& lib)
{
    return { lib.editedRatings.revision(), lib.editedCaptions.revision(), lib.editedOrientations.revision(),
        lib.editedLocationShown.revision(), lib.editedTextFields.revision(),
        lib.editedListFields.revision() };
}

qsizetype CatalogChangeTracker::changedPlaces(
    const ImageLibrary::Items& before, const ImageLibrary::Items& now, std::vector<qsizetype>& places) const
{
    // A sort changes every place: the parts are read on several threads.
    struct Part {
        qsizetype from = 0;
        std::vector<qsizetype> places;
        qsizetype misplaced = 0;
    };
    std::mutex joining;
    std::vector<Part> parts;
    inParts(now.size(), kComparedPerThread, [&](qsizetype from, qsizetype to) {
        Part part { from, {}, 0 };
        for (qsizetype i = from; i < to; ++i) {
            const ImageAsset& was = before.at(i);
            const ImageAsset& is = now.at(i);
            if (is.sharesValueWith(was))
                continue;
            part.places.push_back(i);
            if (was.id() != is.id())
                part.misplaced += (misplacedAt(i, is.id()) ? 1 : 0) - (misplacedAt(i, was.id()) ? 1 : 0);
        }
        const std::lock_guard lock(joining);
        parts.push_back(std::move(part));
    });
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.from < b.from; });
    qsizetype misplaced = 0;
    for (const Part& part : parts) {
        places.insert(places.end(), part.places.cbegin(), part.places.cend());
        misplaced += part.misplaced;
    }
    return misplaced;
}

qsizetype CatalogChangeTracker::changedPlacesAmong(const ImageLibrary::Items& before,
    const ImageLibrary::Items& now, const QList<qsizetype>& candidates, std::vector<qsizetype>& places) const
{
    qsizetype misplaced = 0;
    places.reserve(candidates.size());
    for (const qsizetype i : candidates) {
        const ImageAsset& was = before.at(i);
        const ImageAsset& is = now.at(i);
        if (is.sharesValueWith(was))
            continue;
        places.push_back(i);
        if (was.id() != is.id())
            misplaced += (misplacedAt(i, is.id()) ? 1 : 0) - (misplacedAt(i, was.id()) ? 1 : 0);
    }
    return misplaced;
}

void CatalogChangeTracker::changedValues(const ImageLibrary::Items& before, const ImageLibrary::Items& now,
    const std::vector<qsizetype>& places, QSet<QUuid>& touched, QHash<QUuid, qsizetype>& at)
{
    // Both lists hold their values alive, so equal identities are one value.
    using Held = std::pair<quintptr, qsizetype>;
    std::vector<Held> was;
    std::vector<Held> is;
    was.reserve(places.size());
    is.reserve(places.size());
    for (qsizetype i : places) {
        was.emplace_back(quintptr(before.at(i).valueIdentity()), i);
        is.emplace_back(quintptr(now.at(i).valueIdentity()), i);
    }
    inParts(2, 1, [&](qsizetype from, qsizetype to) {
        for (qsizetype side = from; side < to; ++side)
            std::sort(side == 0 ? was.begin() : is.begin(), side == 0 ? was.end() : is.end());
    });
    // A value on one side only was made or let go of: its item changed.
    auto w = was.cbegin();
    auto n = is.cbegin();
    while (w != was.cend() || n != is.cend()) {
        if (n == is.cend() || (w != was.cend() && w->first < n->first)) {
            const qsizetype place = w++->second;
            const QUuid& id = before.at(place).id();
            touched.insert(id);
            if (now.at(place).id() == id)
                at.insert(id, place);
        } else if (w == was.cend() || n->first < w->first) {
            const qsizetype place = n++->second;
            touched.insert(now.at(place).id());
            at.insert(now.at(place).id(), place);
        } else {
            ++w;
            ++n;
        }
    }
}

// The items whose edits changed since the last update: from the library's trail
// where it has every assignment since then, else every item with an edit of that
// kind, and every item that differed or was saved annotated.
void CatalogChangeTracker::touchedEdits(const ImageLibrary& lib, QSet<QUuid>& touched) const
{
    using Map = EditTrail::Map;
    const std::array<quint64, 6> now = editRevisions(lib);
    bool unknown = false;
    auto take = [&](Map map, const auto& keys) {
        const std::size_t at = std::size_t(map);
        if (lib.editTrail.changedBetween(map, m_seen.editRevisions[at], now[at], touched))
            return;
        unknown = true;
        keys();
    };
    take(Map::ratings, [&] { addKeys(lib.editedRatings.get(), touched); });
    take(Map::captions, [&] { addKeys(lib.editedCaptions.get(), touched); });
    take(Map::orientations, [&] { addKeys(lib.editedOrientations.get(), touched); });
    take(Map::places, [&] { addKeys(lib.editedLocationShown.get(), touched); });
    take(Map::texts, [&] {
        for (const auto& perField : lib.editedTextFields.get())
            addKeys(perField, touched);
    });
    take(Map::lists, [&] {
        for (const auto& perField : lib.editedListFields.get())
            addKeys(perField, touched);
    });
    // An entry removed without a trail left an item that either differed or
    // was saved with annotations; any other one stays equal to what was saved.
    if (unknown) {
        touched.unite(m_differing);
        touched.unite(m_baseline.annotatedIDs);
    }
}

qsizetype CatalogChangeTracker::misplacedIn(const ImageLibrary::Items& items) const
{
    std::atomic<qsizetype> misplaced = 0;
    inParts(items.size(), kComparedPerThread, [&](qsizetype from, qsizetype to) {
        qsizetype part = 0;
        for (qsizetype i = from; i < to; ++i)
            part += misplacedAt(i, items.at(i).id()) ? 1 : 0;
        misplaced += part;
    });
    return misplaced.load();
}

void CatalogChangeTracker::recomputeAll(const ImageLibrary& lib)
{
    m_fresh = false;
    ++m_fullComparisons;
    ReleaseElsewhere::replace(m_seen.items, lib.assets.get());
    m_seen.library = &lib;
    m_seen.itemsRevision = lib.assets.revision();
    m_seen.editRevisions = editRevisions(lib);
    // Each part of the list on a thread of its own, reading only: the items out
    // of their saved place, and the ones that may hold an annotation.
    const ImageLibrary::Items& items = m_seen.items;
    const qsizetype common = std::min(items.size(), m_baseline.order.size());
    // The items to compare are the ones that hold an annotation now or held
    // one when saved, each with its place: joining them into a set on this
    // thread took most of the opening's comparison at a million items.
    std::mutex joining;
    qsizetype misplaced = 0;
    qsizetype savedMet = 0;
    qsizetype setLookups = 0;
    QList<QUuid> compared;
    QList<qsizetype> places;
    // Just opened, nothing is edited and every item stands at its saved
    // place: then neither a set nor the edits are looked into.
    const bool edited = anyEdited(lib);
    const bool placesKnown = m_baseline.annotatedAt.size() == std::size_t(m_baseline.order.size());
    inParts(items.size(), kComparedPerThread, [&](qsizetype from, qsizetype to) {
        qsizetype partMisplaced = 0;
        qsizetype partSavedMet = 0;
        qsizetype partLookups = 0;
        QList<QUuid> partCompared;
        QList<qsizetype> partPlaces;
        for (qsizetype i = from; i < to; ++i) {
            const ImageAsset& item = items.at(i);
            const bool inPlace = i < common && !misplacedAt(i, item.id());
            if (i < common && !inPlace)
                ++partMisplaced;
            const bool known = inPlace && placesKnown;
            partLookups += known ? 0 : 1;
            const bool saved = known ? m_baseline.annotatedAt[std::size_t(i)] != 0
                                     : m_baseline.annotatedIDs.contains(item.id());
            partSavedMet += saved ? 1 : 0;
            if (saved || item.label() || (edited && isEdited(lib, item.id()))) {
                partCompared.append(item.id());
                partPlaces.append(i);
            }
        }
        const std::lock_guard lock(joining);
        misplaced += partMisplaced;
        savedMet += partSavedMet;
        setLookups += partLookups;
        compared.append(partCompared);
        places.append(partPlaces);
    });
    m_misplaced = misplaced;
    m_savedSetLookups += setLookups;

    // The items gone since the save whose saved annotations are to compare,
    // when some are: the others were met in the list.
    if (savedMet < m_baseline.annotatedIDs.size()) {
        const QSet<QUuid> met(compared.cbegin(), compared.cend());
        for (const QUuid& id : m_baseline.annotatedIDs) {
            if (!met.contains(id)) {
                compared.append(id);
                places.append(-1);
            }
        }
    }
    m_differing.clear();
    compareEach(lib, compared, [&](qsizetype i) { return places.at(i); });
    m_followedDiffer = followedAway(lib, m_baseline);
}

template <class PlaceOf>
void CatalogChangeTracker::compareEach(
    const ImageLibrary& lib, const QList<QUuid>& list, const PlaceOf& placeOf)
{
    m_comparedItems += list.size();
    // An edit of every item compares them all: on several threads, each only
    // reading the library, its index and the baseline while the main thread
    // waits. The few the index does not know are found here after, which may
    // make the index again.
    const ImageLibrary::Items& items = lib.assets.get();
    const PositionIndex& index = lib.positionIndex();
    enum : char { same, differing, unknown };
    // Each of a slice of a million items costs the index a miss of the
    // cache, where the place the list changed at is at hand.
    std::vector<char> differ(std::size_t(list.size()), same);
    std::atomic<qsizetype> lookups = 0;
    inParts(list.size(), kItemsComparedPerThread, [&](qsizetype from, qsizetype to) {
        qsizetype partLookups = 0;
        for (qsizetype i = from; i < to; ++i) {
            const QUuid& id = list.at(i);
            std::optional<qsizetype> place;
            if (const qsizetype known = placeOf(i);
                known >= 0 && known < items.size() && items.at(known).id() == id) {
                place = known;
            } else {
                ++partLookups;
                place = index.knownPositionOf(items, id);
            }
            differ[std::size_t(i)] = !place           ? unknown
                : differs(id, &items.at(*place), lib) ? differing
                                                      : same;
        }
        lookups += partLookups;
    });
    m_indexLookups += lookups.load();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (differ[std::size_t(i)] == unknown)
            differ[std::size_t(i)] = differs(list.at(i), lib.item(list.at(i)), lib) ? differing : same;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (differ[std::size_t(i)] == differing)
            m_differing.insert(list.at(i));
        else
            m_differing.remove(list.at(i));
    }
}

void CatalogChangeTracker::compare(
    const ImageLibrary& lib, const QSet<QUuid>& ids, const QHash<QUuid, qsizetype>& at)
{
    const QList<QUuid> list(ids.cbegin(), ids.cend());
    compareEach(lib, list, [&](qsizetype i) -> qsizetype {
        const auto known = at.constFind(list.at(i));
        return known != at.cend() ? *known : -1;
    });
}

bool CatalogChangeTracker::misplacedAt(qsizetype index, const QUuid& id) const
{
    if (index >= m_baseline.order.size())
        return false; // counted by the difference in size
    const std::optional<QUuid>& saved = m_baseline.order.at(index);
    return !saved || *saved != id;
}

bool CatalogChangeTracker::differs(const QUuid& id, const ImageAsset* item, const ImageLibrary& lib) const
{
    const auto saved = m_baseline.annotated.constFind(id);
    const auto savedMeta = m_baseline.savedMeta.constFind(id);
    const ExtendedMetadata* savedExt
        = savedMeta != m_baseline.savedMeta.cend() ? savedMeta->extendedMetadata.get() : nullptr;
    if (!item) {
        // A saved annotation whose item is gone.
        if (saved == m_baseline.annotated.cend())
            return false;
        return !(CatalogSaveModel::sig(QString(), TileContent::empty(), savedExt)
            == CatalogSaveModel::sig(QString(), *saved, savedExt));
    }
    // An item without annotations now or when saved comes out equal here.
    const TileContent content = contentOf(lib, *item);
    const TileContent before = saved != m_baseline.annotated.cend() ? *saved : TileContent::empty();
    if (content == before)
        return false;
    const ExtendedMetadata* ext = item->metadata() ? item->metadata()->extendedMetadata.get() : savedExt;
    return !(CatalogSaveModel::sig(QString(), content, ext) == CatalogSaveModel::sig(QString(), before, ext));
}

bool CatalogChangeTracker::compareAll(const ImageLibrary& lib, const CatalogSaveModel::Baseline& baseline)
{
    const ImageLibrary::Items& items = lib.assets.get();

    // Adding, removing and reordering items.
    if (items.size() != baseline.order.size())
        return true;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!baseline.order.at(i) || *baseline.order.at(i) != items.at(i).id())
            return true;

    if (!lib.embeddedSinceSave.isEmpty())
        return true;

    // A file followed away and back to its saved place is no change.
    if (followedAway(lib, baseline))
        return true;

    QSet<QUuid> compared = baseline.annotatedIDs;
    for (const ImageAsset& item : items)
        if (isEdited(lib, item.id()))
            compared.insert(item.id());

    QHash<QUuid, CatalogSaveModel::Current> current;
    for (const ImageAsset& item : items) {
        if (!item.label() && !compared.contains(item.id()))
            continue;
        current.insert(item.id(), CatalogSaveModel::Current { contentOf(lib, item), item.metadata() });
    }
    return CatalogSaveModel::hasRealChanges(current, baseline);
}

} // namespace vt
