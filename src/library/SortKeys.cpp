/*
 * Turns items into comparable values for one sort key and orders those values. A Reader is made
 * for a list and a key, doing the list-wide work (disk names, capture keys) up front; its call
 * operator then gives each item's value, and its kind tells before() how to compare two of them.
 * Capture keys are costly, so they are worked out on several threads and kept for the whole
 * process by facts stamp, until the moments version changes. The value helpers settle where an
 * item without a value lands: at a low fallback, or last in either direction.
 */
#include "library/SortKeys.h"

#include "filestate/FileFacts.h"
#include "filestate/FileStatus.h"
#include "library/ImageLibrary.h"
#include "library/ItemValueTexts.h"
#include "library/LibraryServices.h"
#include "library/Orientation.h"
#include "library/Saturating.h"
#include "library/StarRating.h"
#include "platform/InParts.h"
#include "platform/TextCompare.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace vt::SortKeys {

namespace {

constexpr qint64 kSmallestInteger = std::numeric_limits<qint64>::min();
constexpr double kMostNegativeDouble = -std::numeric_limits<double>::max();
// The platform's distant past (year 1), in seconds since 2001.
constexpr double kDistantPast = -63114076800.0;

// A missing text becomes a null string, which Qt compares equal to an empty one, so the two sort
// as ties.
Value text(const std::optional<QString>& t)
{
    Value v;
    v.s = t.value_or(QString());
    return v;
}

// The caller's fallback decides where a missing value falls among real ones. With -1 for the alpha
// flag the order is missing (-1), no alpha (0), alpha (1).
Value integer(std::optional<qint64> n, qint64 fallback = kSmallestInteger)
{
    Value v;
    v.i = n.value_or(fallback);
    return v;
}

// A NaN is no value: it would break the ordering every sort relies on.
Value real(std::optional<double> n, double fallback = kMostNegativeDouble)
{
    Value v;
    v.real = true;
    v.d = (n && !std::isnan(*n)) ? *n : fallback;
    return v;
}

Value date(const std::optional<PlistDate>& d)
{
    return real(d ? std::optional<double>(d->secondsSince2001) : std::nullopt, kDistantPast);
}

// Unlike real(), this marks a missing value instead of giving it a low number, and before() then
// puts it at the end in both directions. NaN counts as missing here too; the 0 is only filler.
Value lastReal(std::optional<double> n)
{
    Value v;
    v.real = true;
    v.present = n && !std::isnan(*n);
    v.d = v.present ? *n : 0;
    return v;
}

Value lastInteger(std::optional<qint64> n)
{
    Value v;
    v.present = n.has_value();
    v.i = n.value_or(0);
    return v;
}

// Reads one optional member of the item's extended record through a pointer to its getter. An item
// without such a record gives the same result as a record without the value.
template <class T>
std::optional<T> field(const ImageAsset& asset, std::optional<T> (ExtendedMetadata::*member)() const)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    return ext ? (ext->*member)() : std::nullopt;
}

// Capture keys by the facts stamp of the record they came from, valid for one
// moments version.
struct KeptMomentKeys {
    // One caller works out keys at a time: a sort that starts while the keys
    // are made ahead waits for them instead of making the same keys beside.
    std::mutex making;
    // Guards the version and the map: shared while keys are looked up, exclusive while they are
    // replaced. Callers that fill the map take `making` first and this one second; the reverse
    // order could deadlock.
    std::shared_mutex lock;
    std::optional<std::uint64_t> version;
    QHash<quint64, MomentKey> byStamp;
    std::atomic<std::uint64_t> made = 0;
};

// The one store for the process. It is created on first use and never destroyed, so a thread still
// at work during exit does not find it gone.
KeptMomentKeys& keptMomentKeys()
{
    static auto* kept = new KeptMomentKeys;
    return *kept;
}

// Packs a moment into a small record. The shown time, local if known and else UTC, is held as a
// 32-bit distance from the key's whole second. With UTC 1000, local 8200 and subseconds "25" the
// key is 1000.25, its floor 1000 and the distance 7200. A distance outside 32 bits is stored as 0
// with shownKept false.
MomentKey momentKeyOf(const std::optional<CaptureMomentKeys>& moment)
{
    const std::optional<double> key = captureDateKey(moment);
    MomentKey made;
    made.key = key.value_or(0);
    made.present = key.has_value();
    made.utc = moment && moment->utc;
    const std::optional<qint64> shown = moment ? (moment->local ? moment->local : moment->utc) : std::nullopt;
    if (shown) {
        made.shown = true;
        const qint64 distance = *shown - qint64(std::floor(made.key));
        made.shownKept = distance >= std::numeric_limits<std::int32_t>::min()
            && distance <= std::numeric_limits<std::int32_t>::max();
        made.shownFromKey = made.shownKept ? std::int32_t(distance) : 0;
    }
    return made;
}

constexpr qsizetype kKeysPerThread = 4096;
// Placing an id is quick: fewer threads, each with more of them, start sooner.
constexpr qsizetype kPlacesPerThread = 16384;

// Each id's last place in a list, by open addressing: a hash table of ids costs
// more than the rest of a capture sort together.
class PlaceIndex {
public:
    // Filled on several threads at once: a slot, once taken, keeps its id, and
    // only a later place of that id replaces the one it holds.
    void build(const QList<ImageAsset>& items)
    {
        // The copy shares the caller's data and keeps the items in place, since the slots hold
        // only positions and each match reads the id from this list.
        m_items = items;
        std::size_t size = 16;
        // A power of two lets the mask replace a division, and at least two slots per item leave
        // free ones, without which a probe for an absent id would never end. For 1000 items the
        // size doubles from 16 to 2048.
        while (size < 2 * std::size_t(items.size()))
            size <<= 1;
        // Atomics can be neither copied nor moved, so the vector cannot be resized; a new one with
        // every slot 0, meaning free, takes its place.
        m_slots = std::vector<std::atomic<std::uint64_t>>(size);
        m_mask = size - 1;
        std::atomic<qsizetype> distinct = 0;
        inParts(items.size(), kPlacesPerThread, [&](qsizetype from, qsizetype to) {
            // Counting in a local and adding once per part keeps the threads from contending for
            // the shared counter at every item.
            qsizetype added = 0;
            for (qsizetype i = from; i < to; ++i)
                added += put(i) ? 1 : 0;
            distinct += added;
        });
        m_distinct = distinct.load();
    }
    // Walks from the hash's slot until the id or a free slot turns up, and gives -1 for an unknown
    // id or before build(). Relaxed loads suffice because look-ups come after the filling, when no
    // slot changes any more.
    qsizetype placeOf(const QUuid& id) const
    {
        if (m_slots.empty())
            return -1;
        const std::uint64_t hash = hashOf(id);
        for (std::size_t at = std::size_t(hash) & m_mask;; at = (at + 1) & m_mask) {
            const std::uint64_t seen = m_slots[at].load(std::memory_order_relaxed);
            if (seen == 0)
                return -1;
            if (sameTag(seen, hash) && m_items[placeIn(seen)].id() == id)
                return placeIn(seen);
        }
    }
    qsizetype distinct() const { return m_distinct; }

private:
    // A slot holds the hash's upper half and the place plus one; 0 is free.
    static constexpr std::uint64_t kPlaceBits = 0xffffffffULL;

    // The plus one keeps an entry for place 0 apart from a free slot. It also limits a list to
    // what 32 bits can number.
    static qsizetype placeIn(std::uint64_t slot) { return qsizetype(slot & kPlaceBits) - 1; }
    static bool sameTag(std::uint64_t slot, std::uint64_t hash) { return (slot >> 32) == (hash >> 32); }

    // True when the item's id was not in the table yet.
    bool put(qsizetype place)
    {
        // Read through a const list only: the non-const subscript would detach it on every thread.
        const QList<ImageAsset>& items = m_items;
        const QUuid& id = items[place].id();
        const std::uint64_t hash = hashOf(id);
        // The hash's upper half travels with the place, so most slots of other ids are passed over
        // without reading the item list. Equal halves do not prove equal ids, hence the full
        // comparison below.
        const std::uint64_t entry = (hash & ~kPlaceBits) | std::uint64_t(place + 1);
        std::size_t at = std::size_t(hash) & m_mask;
        std::uint64_t seen = m_slots[at].load(std::memory_order_acquire);
        for (;;) {
            if (seen == 0) {
                // The weak exchange may also fail with the slot still free. In either case `seen`
                // is reloaded, and the loop decides again from what the slot now holds.
                if (m_slots[at].compare_exchange_weak(seen, entry, std::memory_order_acq_rel))
                    return true;
                continue; // taken meanwhile: look at it again
            }
            if (sameTag(seen, hash) && items[placeIn(seen)].id() == id) {
                // The highest place wins whatever the threads' timing. If places 3 and 9 share an
                // id, 9 replaces 3 when it comes second, and 3 leaves 9 alone when it does. A
                // failed exchange reloads `seen`, which still belongs to this id.
                while (placeIn(seen) < place
                    && !m_slots[at].compare_exchange_weak(seen, entry, std::memory_order_acq_rel)) { }
                return false;
            }
            at = (at + 1) & m_mask;
            seen = m_slots[at].load(std::memory_order_acquire);
        }
    }
    // The low bits choose the slot and the upper half is the tag, so the shifts and the
    // multiplication have to spread the id's bits over the whole word.
    static std::uint64_t hashOf(const QUuid& id)
    {
        std::uint64_t x = (std::uint64_t(id.data1) << 32) ^ (std::uint64_t(id.data2) << 16) ^ id.data3;
        for (unsigned char b : id.data4)
            x = x * 1099511628211ULL ^ b;
        x ^= x >> 33; // the mixing steps of splitmix64
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return x;
    }

    QList<ImageAsset> m_items;
    std::vector<std::atomic<std::uint64_t>> m_slots;
    std::size_t m_mask = 0;
    qsizetype m_distinct = 0;
};

} // namespace

namespace {

// The keys of the items at count positions, the k-th at at(k).
template <typename At>
std::vector<MomentKey> keysAt(
    const QList<ImageAsset>& items, qsizetype count, const At& at, const LibraryServices& services)
{
    std::vector<MomentKey> keys(static_cast<std::size_t>(count));
    // Without both a version and the one-off call nothing can be kept: the moments are worked out
    // afresh for each request. With no moment service at all, every key stays at its default.
    if (!services.captureMomentsVersion || !services.captureMomentOnce) {
        if (services.captureMoment) {
            inParts(count, kKeysPerThread, [&](qsizetype from, qsizetype to) {
                for (qsizetype k = from; k < to; ++k)
                    keys[std::size_t(k)]
                        = momentKeyOf(services.captureMoment(items[at(k)].extendedMetadata()));
            });
        }
        return keys;
    }
    // The version is read before any moment is worked out: keys made while it
    // changes are kept under the old one and never read again.
    KeptMomentKeys& kept = keptMomentKeys();
    std::lock_guard one(kept.making);
    const std::uint64_t version = services.captureMomentsVersion();
    // Bytes rather than vector<bool>, whose packed bits would make threads that mark neighbouring
    // items write to the same word.
    std::vector<unsigned char> made(static_cast<std::size_t>(count), 0);
    {
        // Held by the calling thread while the parts read the map. The block has to end before the
        // exclusive lock below, which would otherwise wait for this one forever. `making` stays
        // held throughout, so no other caller fills the map in between.
        std::shared_lock reading(kept.lock);
        // Before the first fill the kept version is empty and equals no number, so every key is
        // then made.
        const bool valid = kept.version == version;
        const QHash<quint64, MomentKey>& byStamp = kept.byStamp;
        inParts(count, kKeysPerThread, [&](qsizetype from, qsizetype to) {
            for (qsizetype k = from; k < to; ++k) {
                const ImageAsset& item = items[at(k)];
                const ExtendedMetadata* metadata = item.extendedMetadata();
                if (!metadata)
                    continue; // no record, no moment
                if (valid) {
                    const auto found = byStamp.constFind(item.factsStamp());
                    if (found != byStamp.constEnd()) {
                        keys[std::size_t(k)] = *found;
                        continue;
                    }
                }
                keys[std::size_t(k)] = momentKeyOf(services.captureMomentOnce(metadata));
                made[std::size_t(k)] = 1;
            }
        });
    }
    const auto newKeys = qsizetype(std::count(made.begin(), made.end(), 1));
    kept.made += std::uint64_t(newKeys);
    // When every key was found, or no item has a record, the exclusive lock is not needed.
    if (newKeys == 0)
        return keys;
    std::unique_lock writing(kept.lock);
    if (kept.version != version) {
        kept.byStamp.clear();
        kept.version = version;
    }
    // Keys of records that changed since pile up: past twice this list, only
    // the keys asked for now stay.
    const bool startAfresh = kept.byStamp.size() + newKeys > 2 * items.size() + kKeysPerThread;
    if (startAfresh) {
        kept.byStamp.clear();
        kept.byStamp.reserve(count);
    }
    for (qsizetype k = 0; k < count; ++k) {
        const ImageAsset& item = items[at(k)];
        // After a clear, the keys found in the map have to go back in along with the new ones.
        // Items without a record are not kept, as their key is just the default.
        if (made[std::size_t(k)] || (startAfresh && item.extendedMetadata()))
            kept.byStamp.insert(item.factsStamp(), keys[std::size_t(k)]);
    }
    return keys;
}

} // namespace

std::optional<qint64> MomentKey::shownSeconds() const
{
    if (!shown)
        return std::nullopt;
    // Takes the same floor as momentKeyOf did when it measured the distance, so the fraction drops
    // out and the sum restores the stored second: 1000 + 7200 = 8200.
    return qint64(std::floor(key)) + shownFromKey;
}

std::vector<MomentKey> momentKeys(const QList<ImageAsset>& items, const LibraryServices& services)
{
    return keysAt(
        items, items.size(), [](qsizetype k) { return k; }, services);
}

// The result follows `positions`, not the list: entry k belongs to items[positions[k]]. Each
// position must be a valid index into `items`.
std::vector<MomentKey> momentKeys(
    const QList<ImageAsset>& items, const std::vector<qsizetype>& positions, const LibraryServices& services)
{
    return keysAt(
        items, qsizetype(positions.size()), [&positions](qsizetype k) { return positions[std::size_t(k)]; },
        services);
}

std::size_t keptMomentKeyCount()
{
    KeptMomentKeys& kept = keptMomentKeys();
    std::shared_lock reading(kept.lock);
    return std::size_t(kept.byStamp.size());
}

// Counts only keys made on the way into the store; those worked out without a moments version are
// left out. The total is never reset, even when the store is cleared.
std::uint64_t momentKeysMade()
{
    return keptMomentKeys().made.load();
}

// Seconds, UTC before local, plus the subseconds read as decimals. The digits keep their leading
// zeros, so "045" after second 1000 gives 1000.045, while "5" and "50" both mean half a second.
// Other characters are dropped, and digits that do not convert add nothing. A moment with neither
// time counts from 0 and still has a key.
std::optional<double> captureDateKey(const std::optional<CaptureMomentKeys>& moment)
{
    if (!moment)
        return std::nullopt;
    const double seconds = moment->utc ? double(*moment->utc) : moment->local ? double(*moment->local) : 0.0;
    QString digits;
    for (QChar c : moment->subseconds) {
        if (c.isDigit())
            digits.append(c);
    }
    double fraction = 0;
    if (!digits.isEmpty()) {
        bool ok = false;
        fraction = (QStringLiteral("0.") + digits).toDouble(&ok);
        if (!ok)
            fraction = 0;
    }
    return seconds + fraction;
}

int sortRating(std::optional<qint64> rating)
{
    return StarRating::legal(rating.value_or(0));
}

int orientationValue(int orientation)
{
    const Orientation::Parts parts = Orientation::parts(orientation);
    // Mirrored positions follow the plain ones as long as the turns stay within 0 to 3: three
    // turns give 3, one turn mirrored gives 5.
    return parts.turns + (parts.mirrored ? 4 : 0);
}

struct Reader::State {
    SortField field;
    EditSnapshot edits;
    // Not owned: the time source and offset source keys call it for every item, so the services
    // must outlive the Reader.
    const LibraryServices* services;
    QHash<QString, QString> diskNames; // by path
    PlaceIndex lastPlace; // of each id in the list, for the capture keys
    std::vector<std::optional<double>> moments; // capture-date or UTC keys in list order
    bool hasMoments = false;
};

Reader::Reader(const QList<ImageAsset>& items, SortField field, const EditSnapshot& edits,
    const LibraryServices& services)
    : m_state(std::make_unique<State>(State { field, edits, &services, {}, {}, {}, false }))
{
    if (field == SortField::diskName) {
        // Asks for each path once, however many items share it. Without the service each name is
        // empty and all items tie.
        for (const ImageAsset& asset : items) {
            if (!m_state->diskNames.contains(asset.path()))
                m_state->diskNames.insert(
                    asset.path(), services.diskName ? services.diskName(asset.path()) : QString());
        }
    }
    const bool captureKeys = field == SortField::captureDate || field == SortField::captureTime
        || field == SortField::captureSubseconds;
    // Both of these keys read the same UTC values here; they do not differ in order.
    const bool utcKeys = field == SortField::captureUTC || field == SortField::captureThisMac;
    if ((captureKeys || utcKeys) && services.captureMoment) {
        const std::vector<MomentKey> keys = momentKeys(items, services);
        // An id listed twice takes the key of its last item, as a look-up by id does.
        PlaceIndex& last = m_state->lastPlace;
        last.build(items);
        // With no id repeated, place and index are the same and the look-up per item can be
        // skipped. Otherwise placeOf finds every id, since build() has just put in this same list.
        const bool distinct = last.distinct() == items.size();
        std::vector<std::optional<double>>& moments = m_state->moments;
        moments.resize(std::size_t(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const MomentKey& key = keys[std::size_t(distinct ? i : last.placeOf(items[i].id()))];
            // A key built on local time alone is not comparable with UTC ones, so the UTC sorts
            // treat that item as having no value and it goes last. The capture sorts accept it.
            if (key.present && (captureKeys || key.utc))
                moments[std::size_t(i)] = key.key;
        }
        m_state->hasMoments = true;
    }
}

// Defaulted here because State is complete only in this file, and the owning pointer needs the
// full type to destroy it.
Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;

// Has to agree with the member that operator() fills for the same key. A numeric key left to the
// default would be compared by its empty text, and all items would tie.
Kind Reader::kind() const
{
    switch (m_state->field) {
    case SortField::captureDate:
    case SortField::captureTime:
    case SortField::captureSubseconds:
    case SortField::captureUTC:
    case SortField::captureThisMac:
    case SortField::orientation:
        return Kind::last;
    case SortField::dateCreated:
    case SortField::dateModified:
    case SortField::size:
    case SortField::width:
    case SortField::height:
    case SortField::duration:
    case SortField::iso:
    case SortField::aperture:
    case SortField::shutter:
    case SortField::focalLength:
    case SortField::focalLength35mm:
    case SortField::latitude:
    case SortField::longitude:
    case SortField::altitude:
    case SortField::gpsDirection:
    case SortField::speed:
    case SortField::gpsTimestamp:
    case SortField::bitDepth:
    case SortField::hasAlpha:
    case SortField::dpi:
    case SortField::label:
    case SortField::rating:
    case SortField::exposureBias:
    case SortField::annotated:
    case SortField::dimensions:
    case SortField::fileStatus:
    case SortField::track:
    case SortField::frameRate:
    case SortField::frames:
    case SortField::loopCount:
        return Kind::number;
    default:
        return Kind::text;
    }
}

// Null unless the key is a capture or UTC one and the moment service is there. The vector belongs
// to the state on the heap, so the pointer survives a move of the Reader but not its end.
const std::vector<std::optional<double>>* Reader::keysInListOrder() const
{
    return m_state->hasMoments ? &m_state->moments : nullptr;
}

Value Reader::operator()(const ImageAsset& asset) const
{
    const State& st = *m_state;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    const EditSnapshot& edits = st.edits;
    const std::optional<AssetMetadata>& record = asset.metadata();
    // A lambda, so that the file facts are asked for only when the item's record lacks the value.
    auto facts = [&]() { return FileFacts::shared().facts(asset.path()); };
    auto audioText = [&](std::optional<QString> (ExtendedMetadata::*member)() const) {
        return text(asset.mediaKind() == MediaKind::audio ? field(asset, member) : std::nullopt);
    };

    switch (st.field) {
    case SortField::name:
        return text(QFileInfo(asset.path()).fileName());
    case SortField::dateCreated:
        return date(record && record->created ? record->created : facts().created);
    case SortField::dateModified:
        return date(record && record->modified ? record->modified : facts().modified);
    case SortField::size:
        return integer(record ? std::optional<qint64>(record->sizeBytes) : facts().size, 0);
    case SortField::type:
        return text(asset.effectiveType());
    case SortField::pathName:
        return text(asset.path());
    case SortField::diskName:
        return text(st.diskNames.value(asset.path()));
    case SortField::fileType:
        return text(asset.fileExtension().toUpper());
    case SortField::width:
    case SortField::height: {
        if (!record)
            return integer(std::nullopt);
        const auto [w, h] = edits.displayedSize(asset);
        return integer(st.field == SortField::width ? w : h);
    }
    case SortField::duration:
        return real(field(asset, &ExtendedMetadata::duration));
    case SortField::captureDate:
    case SortField::captureTime:
    case SortField::captureSubseconds:
    case SortField::captureUTC:
    case SortField::captureThisMac: {
        // An item that was not in the Reader's list has no place and counts as having no time. The
        // same holds for every item when no moments were worked out, as the index is then empty.
        const qsizetype place = st.lastPlace.placeOf(asset.id());
        return lastReal(place < 0 ? std::nullopt : st.moments[std::size_t(place)]);
    }
    case SortField::make:
        return text(field(asset, &ExtendedMetadata::make));
    case SortField::model:
        return text(field(asset, &ExtendedMetadata::model));
    case SortField::sourceDevice:
        return text(ImageLibrary::sourceDevice(ext));
    case SortField::lens:
        return text(field(asset, &ExtendedMetadata::lens));
    case SortField::iso:
        return integer(field(asset, &ExtendedMetadata::iso));
    case SortField::aperture:
        return real(field(asset, &ExtendedMetadata::aperture));
    case SortField::shutter:
        return real(field(asset, &ExtendedMetadata::shutter));
    case SortField::focalLength:
        return real(field(asset, &ExtendedMetadata::focalLength));
    case SortField::focalLength35mm:
        return integer(field(asset, &ExtendedMetadata::focalLength35mm));
    case SortField::orientation: {
        // An edited orientation is handed over with the item; without one, nullopt goes in its
        // place.
        const auto it = edits.orientations.constFind(asset.id());
        const auto shown = ImageLibrary::shownOrientation(
            asset, it == edits.orientations.constEnd() ? std::nullopt : std::optional<int>(*it));
        return lastInteger(shown ? std::optional<qint64>(orientationValue(*shown)) : std::nullopt);
    }
    case SortField::exposureProgram:
        return text(ItemValueTexts::exposureProgramText(asset));
    case SortField::meteringMode:
        return text(ItemValueTexts::meteringText(asset));
    case SortField::flash:
        return text(ItemValueTexts::flashText(asset));
    case SortField::whiteBalance: {
        const auto wb = field(asset, &ExtendedMetadata::whiteBalance);
        if (!wb)
            return text(std::nullopt);
        if (*wb == 0)
            return text(QStringLiteral("Auto"));
        if (*wb == 1)
            return text(QStringLiteral("Manual"));
        return text(QString::number(*wb));
    }
    case SortField::lensSerial:
        return text(field(asset, &ExtendedMetadata::lensSerial));
    case SortField::bodySerial:
        return text(field(asset, &ExtendedMetadata::bodySerial));
    case SortField::software:
        return text(field(asset, &ExtendedMetadata::software));
    case SortField::latitude:
        return real(field(asset, &ExtendedMetadata::latitude));
    case SortField::longitude:
        return real(field(asset, &ExtendedMetadata::longitude));
    case SortField::altitude:
        return real(field(asset, &ExtendedMetadata::altitude));
    case SortField::gpsDirection:
        return real(field(asset, &ExtendedMetadata::gpsDirection));
    case SortField::speed:
        return real(field(asset, &ExtendedMetadata::speed));
    case SortField::gpsTimestamp:
        return date(field(asset, &ExtendedMetadata::gpsTimestamp));
    case SortField::colorProfile:
        return text(field(asset, &ExtendedMetadata::colorProfile));
    case SortField::colorModel:
        return text(field(asset, &ExtendedMetadata::colorModel));
    case SortField::bitDepth:
        return integer(field(asset, &ExtendedMetadata::bitDepth));
    case SortField::hasAlpha: {
        const auto alpha = field(asset, &ExtendedMetadata::hasAlpha);
        return integer(alpha ? std::optional<qint64>(*alpha ? 1 : 0) : std::nullopt, -1);
    }
    case SortField::dpi:
        return integer(field(asset, &ExtendedMetadata::dpi));
    case SortField::caption:
        return text(edits.caption(asset));
    case SortField::contact:
        return text(field(asset, &ExtendedMetadata::contact));
    case SortField::label: {
        const auto label = asset.label();
        return integer(label ? std::optional<qint64>(LabelColors::rawValue(*label)) : std::nullopt, 0);
    }
    case SortField::rating: {
        const auto it = edits.ratings.constFind(asset.id());
        // An edit wins even when it is 0, so clearing a rating is not undone by the one in the
        // file.
        const std::optional<qint64> r = it != edits.ratings.constEnd()
            ? std::optional<qint64>(*it)
            : field(asset, &ExtendedMetadata::rating);
        return integer(sortRating(r));
    }
    case SortField::mediaType:
        return text(asset.mediaKind().displayName());
    case SortField::exposureBias:
        return real(field(asset, &ExtendedMetadata::exposureBias));
    case SortField::sensingMethod:
        return text(ItemValueTexts::sensingMethodText(asset));
    case SortField::exifVersion:
        return text(field(asset, &ExtendedMetadata::exifVersion));
    case SortField::annotated:
        return date(field(asset, &ExtendedMetadata::metadataDate));
    case SortField::encoding:
        return text(ItemValueTexts::encoding(asset));
    case SortField::dimensions: {
        if (!record)
            return integer(0);
        // Only a damaged record can overflow; the product saturates.
        return integer(saturating<qint64>(double(record->pixelWidth) * double(record->pixelHeight)));
    }
    case SortField::locationShown:
        return text(ShownPlace::displayText(edits.shown(asset)));
    case SortField::fileStatus:
        return integer(edits.fileStatusRank(asset.id()), FileStatus::kNone);
    case SortField::artist:
        return audioText(&ExtendedMetadata::audioArtist);
    case SortField::album:
        return audioText(&ExtendedMetadata::audioAlbum);
    case SortField::track:
        return integer(asset.mediaKind() == MediaKind::audio ? field(asset, &ExtendedMetadata::audioTrack)
                                                             : std::nullopt);
    case SortField::genre:
        return audioText(&ExtendedMetadata::audioGenre);
    case SortField::frameRate:
        return real(field(asset, &ExtendedMetadata::frameRate));
    case SortField::audioCodec:
        return text(field(asset, &ExtendedMetadata::audioCodec));
    case SortField::frames:
        return integer(field(asset, &ExtendedMetadata::animationFrames));
    case SortField::loopCount: {
        auto count = field(asset, &ExtendedMetadata::loopCount);
        // A count of 0 would otherwise sort before 1. Ascending, the order is missing, 1, 3,
        // endless.
        if (count && *count == 0)
            count = std::numeric_limits<qint64>::max(); // endless comes last
        return integer(count);
    }
    case SortField::comment:
        return text(field(asset, &ExtendedMetadata::imageComment));
    case SortField::timeSource:
        return text(st.services->timeSourceText ? st.services->timeSourceText(ext) : QString());
    case SortField::offsetSource: {
        // Worked out anew at each call; the kept capture keys do not carry this text.
        const auto moment = st.services->captureMoment ? st.services->captureMoment(ext) : std::nullopt;
        return text(moment ? std::optional<QString>(moment->offsetSource) : std::nullopt);
    }
    default:
        break;
    }
    // The remaining keys are editable fields: the edit first, else the file.
    const auto metaField = MetaFields::fromRawValue(SortFields::rawValue(st.field));
    if (!metaField)
        return text(std::nullopt);
    if (MetaFields::listKeyPath(*metaField))
        return text(edits.list(*metaField, asset).join(QStringLiteral(", ")));
    return text(edits.text(*metaField, asset));
}

// Both values must come from the same sort key, as only `a` is asked whether it holds a double.
// The numbers are compared rather than subtracted, because a difference from the smallest integer
// could overflow.
int compare(const Value& a, const Value& b, Kind kind)
{
    if (kind == Kind::text)
        return a.s == b.s ? 0 : TextCompare::localizedStandard(a.s, b.s);
    if (a.real)
        return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
    return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
}

// Strict in both directions: equal values, or two missing ones, are not before each other, as
// std::sort requires. With values 5, missing and 3, ascending gives 3, 5, missing and descending
// gives 5, 3, missing.
bool before(const Value& a, const Value& b, Kind kind, bool ascending)
{
    if (kind == Kind::last) {
        if (!a.present)
            return false;
        if (!b.present)
            return true;
    }
    const int c = compare(a, b, kind);
    return ascending ? c < 0 : c > 0;
}

} // namespace vt::SortKeys
