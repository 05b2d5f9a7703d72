/*
 * Decides which time-zone rules and which zone map are in use, and answers which zone a place lies
 * in. The first getter loads the built-in data, the newest downloaded map and the saved copy of
 * the system's rules; dailyCheck later reads the system's rules again and asks for a newer map.
 * m_lock guards the chosen data. Once loaded, replacing rules or map raises m_generation, by which
 * the per-thread snapshots and the sharded answer cache notice that they are out of date. Outcomes
 * and times of checks live in the user defaults, from which alertsDue works out which failures
 * have lasted long enough to report.
 */
#include "timezones/TimeZoneData.h"

#include "platform/AppResources.h"
#include "platform/DurableWrite.h"
#include "platform/MainDelivery.h"
#include "platform/NotificationCenter.h"
#include "platform/RegularFile.h"
#include "platform/UserDefaults.h"
#include "platform/WorkGroup.h"
#include "platform/WorkPool.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneDates.h"
#include "timezones/TimeZoneMap.h"
#include "timezones/TimeZoneWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vt {
namespace {

constexpr qint64 kMaxSmallFile = 4 * 1024 * 1024;

const QString kFirstCheck = QStringLiteral("VT.tz.firstCheck");
const QString kMacOSReadOK = QStringLiteral("VT.tz.macOSReadOK");
const QString kLastCheck = QStringLiteral("VT.tz.lastCheck");
const QString kMapRetryAfter = QStringLiteral("VT.tz.mapRetryAfter");
const QString kMapLatest = QStringLiteral("VT.tz.mapLatest");
const QString kMapETag = QStringLiteral("VT.tz.mapETag");
const QString kInternetOK = QStringLiteral("VT.tz.internetOK");
const QString kRulesCheckOK = QStringLiteral("VT.tz.rulesCheckOK");
const QString kMapCheckOK = QStringLiteral("VT.tz.mapCheckOK");
const QString kLastFailure = QStringLiteral("VT.tz.lastFailure");

std::optional<QByteArray> readSmallFile(const QString& path)
{
    return RegularFile::read(path, kMaxSmallFile);
}

PlistValue dateValue(const QDateTime& instant)
{
    return PlistValue(PlistDate::fromDateTime(instant));
}

// Turns degrees into whole millionths, so that places can be compared and hashed exactly:
// 13.4050006 becomes 13405001. NaN and infinity give null. The bound of 9.0e15 lies below 2^53,
// where a double still holds every whole number, so the cast is exact. It is no check for valid
// coordinates: 200 degrees passes.
std::optional<std::int64_t> microDegrees(double degrees)
{
    const double scaled = std::round(degrees * 1000000.0); // halves away from zero
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return std::nullopt;
    return std::int64_t(scaled);
}

// Copies a rules folder's tree: folders, regular files, and links that stay
// inside the tree. Anything else (links to system files, devices) is left out.
bool copyTree(const QString& from, const QString& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source(QFile::encodeName(from).toStdString());
    const fs::path target(QFile::encodeName(to).toStdString());
    fs::create_directories(target, error);
    if (error)
        return false;
    // Links to folders are not followed, and a folder is visited before its contents, so each
    // destination's parent exists by the time it is needed.
    fs::recursive_directory_iterator it(source, fs::directory_options::none, error);
    if (error)
        return false;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return false;
        const fs::path relative = it->path().lexically_relative(source);
        const fs::path destination = target / relative;
        const fs::file_status status = it->symlink_status(error);
        if (error)
            return false;
        if (fs::is_symlink(status)) {
            const fs::path link = fs::read_symlink(it->path(), error);
            if (error)
                return false;
            // The link is judged by its text alone, taken from the folder it sits in. In America/,
            // "../Etc/UTC" gives "Etc/UTC" and is kept; "../../x" gives "../x", which leaves the
            // tree, and is skipped.
            const fs::path resolved = (relative.parent_path() / link).lexically_normal();
            if (link.is_absolute() || resolved.empty() || *resolved.begin() == "..")
                continue;
            fs::create_symlink(link, destination, error);
        } else if (fs::is_directory(status)) {
            fs::create_directory(destination, error);
        } else if (fs::is_regular_file(status)) {
            // Without an overwrite option copy_file fails on an existing file, so the target has
            // to be a fresh folder.
            fs::copy_file(it->path(), destination, error);
        }
        if (error)
            return false;
    }
    return true;
}

bool renamePath(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Opens a saved copy and checks it against its record; null when they differ.
std::shared_ptr<RulesFolder> openVerified(const QString& folder, const QString* expectedVersion = nullptr)
{
    // The record is read first because the folder is opened with the date it holds. The version
    // the opened folder reports must then equal the recorded one, and the caller's as well if one
    // is given.
    const auto bytes = readSmallFile(folder + QStringLiteral("/copy-info.json"));
    if (!bytes)
        return nullptr;
    const auto info = TimeZoneData::SavedCopyInfo::decoded(*bytes);
    if (!info)
        return nullptr;
    auto opened = RulesFolder::open(folder, RulesFolder::Kind::savedCopy, info->date);
    if (!opened || opened->version() != info->version
        || (expectedVersion && opened->version() != *expectedVersion))
        return nullptr;
    return opened;
}

} // namespace

QString TimeZoneData::rawValue(MapSource source)
{
    return source == MapSource::builtIn ? QStringLiteral("built in") : QStringLiteral("downloaded");
}

QString TimeZoneData::rawValue(Alert alert)
{
    switch (alert) {
    case Alert::cantCheck:
        return QStringLiteral("a");
    case Alert::cantReadMacOS:
        return QStringLiteral("b");
    case Alert::cantCheckMap:
        return QStringLiteral("c");
    }
    return {};
}

// Null when either coordinate is not finite or too large for microDegrees.
std::optional<TimeZoneData::Place> TimeZoneData::Place::of(double latitude, double longitude)
{
    const auto lat = microDegrees(latitude);
    const auto lon = microDegrees(longitude);
    if (!lat || !lon)
        return std::nullopt;
    return Place { *lat, *lon };
}

// The date is written as a number of seconds since 2001, and the key is left out when there is
// none; decoded() reads both forms back.
QByteArray TimeZoneData::SavedCopyInfo::encoded() const
{
    QJsonObject object;
    object.insert(QLatin1String("version"), version);
    if (date)
        object.insert(QLatin1String("date"), PlistDate::fromDateTime(*date).secondsSince2001);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TimeZoneData::SavedCopyInfo> TimeZoneData::SavedCopyInfo::decoded(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue version = document.object().value(QLatin1String("version"));
    const QJsonValue date = document.object().value(QLatin1String("date"));
    if (!version.isString())
        return std::nullopt;
    SavedCopyInfo info { version.toString(), std::nullopt };
    // A missing or null date is accepted as "no date". Any other type means the record is damaged,
    // and the whole record is rejected.
    if (date.isDouble())
        info.date = PlistDate { date.toDouble() }.toDateTime();
    else if (!date.isUndefined() && !date.isNull())
        return std::nullopt;
    return info;
}

// The folder shipped with the application wins. VT_TZDATA is used only without it, and is returned
// without a look at whether the folder exists.
std::optional<QString> TimeZoneData::builtInFolderFromEnvironment()
{
    const QString bundled = AppResources::path(QStringLiteral("TimeZoneData"));
    if (!bundled.isEmpty() && QFileInfo(bundled).isDir())
        return bundled;
    const QString named = qEnvironmentVariable("VT_TZDATA");
    if (!named.isEmpty())
        return named;
    return std::nullopt;
}

TimeZoneData& TimeZoneData::shared()
{
    // Allocated once and never deleted, so its destructor does not run at exit while other threads
    // or static objects may still use it.
    static TimeZoneData* instance = new TimeZoneData(
        builtInFolderFromEnvironment(), RulesFolder::macOSLatest(), std::nullopt, UserDefaults::shared());
    return *instance;
}

namespace {

// Numbers the objects from 1. A serial, unlike an address, is not used again after an object is
// destroyed, so a thread's snapshot of a dead object cannot pass for one of a new object. The 0 in
// a fresh SeenInUse matches no object.
std::atomic<quint64> nextSerial { 1 };

// What one thread last read of one object's data in use.
struct SeenInUse {
    quint64 serial = 0;
    std::int64_t generation = -1;
    TimeZoneData::InUse inUse;
};

thread_local SeenInUse seenInUse;

constexpr std::size_t kZoneShards = 64;

} // namespace

// One part of the zone cache with its own lock, so that threads asking about different places
// seldom wait for each other. A null answer is stored too, so a place without a zone is not looked
// up again.
struct TimeZoneData::ZoneShard {
    std::shared_mutex lock;
    QHash<QPair<std::int64_t, std::int64_t>, std::optional<QString>> zones;
    // The generation of the data the answers came from.
    std::int64_t generation = -1;
};

TimeZoneData::TimeZoneData(std::optional<QString> builtIn, QString macOSLatest,
    std::optional<QString> mapsRoot, UserDefaults& defaults)
    : m_builtInFolder(std::move(builtIn))
    , m_macOSLatest(std::move(macOSLatest))
    , m_mapsRoot(std::move(mapsRoot))
    , m_defaults(defaults)
    , m_network(TimeZoneUpdates::network())
    , m_serial(nextSerial++)
    , m_zoneShards(std::make_unique<ZoneShard[]>(kZoneShards))
    , m_copies(std::make_unique<WorkGroup>())
{
}

TimeZoneData::~TimeZoneData()
{
    // Copies running on the pool use this object, so it must outlive them.
    m_copies->wait();
}

// Sets the member without a lock, while dailyCheck may read it on another thread. Call it before
// the first check; the same holds for setService.
void TimeZoneData::setNetwork(TimeZoneUpdates::Network network)
{
    m_network = std::move(network);
}

void TimeZoneData::setService(TimeZoneUpdates::Service service)
{
    m_service = std::move(service);
}

// The hook runs inside saveCopy, on whichever thread makes the copy, after the new folder has its
// final name and before it is verified there. Set it before the first load, which may already
// start a copy.
void TimeZoneData::setSavedCopyMovedHook(std::function<void(const QString&)> hook)
{
    m_savedCopyMovedHook = std::move(hook);
}

// Files are read with only m_loading held; m_lock is taken briefly to publish the result. Nothing
// called from here may use a getter, since that would come back to this function and wait for
// m_loading on the thread that holds it.
void TimeZoneData::loadIfNeeded()
{
    // One load at a time: whoever comes meanwhile waits for it, then finds
    // the data read.
    if (m_loadedNow.load(std::memory_order_acquire))
        return;
    std::lock_guard loading(m_loading);
    {
        std::shared_lock guard(m_lock);
        if (m_loaded)
            return;
    }

    std::optional<BuiltInTimeZoneData> builtIn;
    std::shared_ptr<RulesFolder> builtInRules;
    std::shared_ptr<const TimeZoneMap> map;
    std::optional<MapInfo> info;
    QList<TimeZoneUpdates::Place> samples;
    if (m_builtInFolder) {
        const QString folder = *m_builtInFolder;
        if (const auto bytes = readSmallFile(folder + QStringLiteral("/TimeZoneData.json")))
            builtIn = BuiltInTimeZoneData::decoded(*bytes);
        // The description file is the key to the rest: if it is missing or unreadable, the
        // built-in rules, map and sample places are not read either.
        if (builtIn) {
            builtInRules = RulesFolder::open(folder + QStringLiteral("/rules"), RulesFolder::Kind::builtIn,
                TimeZoneDates::parseLocalDay(builtIn->rulesDate));
            map = TimeZoneMap::fromFile(folder + QStringLiteral("/timezone-map.bin"));
            if (map)
                info = MapInfo { builtIn->mapVersion, builtIn->mapDate, builtIn->made, MapSource::builtIn };
            if (const auto bytes = readSmallFile(folder + QStringLiteral("/map-check-places.json")))
                samples = TimeZoneUpdates::decodePlaces(*bytes).value_or(QList<TimeZoneUpdates::Place>());
        }
    }

    if (const auto installed = TimeZoneUpdates::newestInstalled(m_mapsRoot)) {
        // `info` is set whenever `map` is, so the test for a missing map also protects
        // info->version. A downloaded map that fails to open leaves the built-in one in place.
        if (!map || RulesFolder::isNewer(installed->info.mapVersion, info->version)) {
            if (auto downloaded = TimeZoneMap::fromFile(installed->mapPath)) {
                map = std::move(downloaded);
                info = MapInfo { installed->info.mapVersion, installed->info.mapDate, installed->info.made,
                    MapSource::downloaded };
            }
        }
    }

    auto saved = readSavedCopy();

    {
        std::lock_guard guard(m_lock);
        m_builtIn = builtIn;
        m_builtInRules = builtInRules;
        // The built-in rules are only the starting point; readMacOSRules below makes the real
        // choice and needs m_savedRules and m_builtInRules in place for it.
        m_rules = builtInRules;
        m_map = map;
        m_mapInfo = info;
        m_samples = samples;
        m_savedRules = saved;
    }
    // Called without m_lock, which it takes itself. `true` keeps it from announcing a change, as
    // this is the first reading.
    readMacOSRules(QDateTime::currentDateTimeUtc(), true);
    std::lock_guard guard(m_lock);
    m_loaded = true;
    // Stored last, with release order: a thread that sees true on the lock-free path at the top
    // also sees everything written before it.
    m_loadedNow.store(true, std::memory_order_release);
}

std::optional<QString> TimeZoneData::zone(double latitude, double longitude)
{
    return zoneThrough(latitude, longitude, nullptr);
}

std::optional<QString> TimeZoneData::zone(
    double latitude, double longitude, const TimeZoneMap::Reader& reader)
{
    return zoneThrough(latitude, longitude, &reader);
}

// Looks in the cache shard for the place, and searches the map without holding the shard's lock on
// a miss. Two threads may therefore work out the same answer, which costs time but does no harm.
// Places that round to the same millionth of a degree share one answer, that of the first asked:
// 52.5200001 and 52.5200004 both have the key 52520000.
std::optional<QString> TimeZoneData::zoneThrough(
    double latitude, double longitude, const TimeZoneMap::Reader* reader)
{
    const InUse& now = inUseHere();
    const auto key = Place::of(latitude, longitude);
    if (!now.map || !key)
        return std::nullopt;
    const QPair<std::int64_t, std::int64_t> place { key->lat, key->lon };
    ZoneShard& shard = m_zoneShards[qHash(place) % kZoneShards];
    {
        std::shared_lock guard(shard.lock);
        if (shard.generation == now.generation) {
            const auto found = shard.zones.constFind(place);
            if (found != shard.zones.constEnd())
                return found.value();
        }
    }
    const std::int64_t generation = now.generation;
    // A reader is bound to one map. If that map has been replaced since the reader was made, the
    // current map answers directly.
    const auto answer = reader && &reader->map() == now.map.get() ? reader->zone(latitude, longitude)
                                                                  : now.map->zone(latitude, longitude);
    std::lock_guard guard(shard.lock);
    // The data may have been replaced meanwhile; the answer is cached only
    // for the data it came from.
    if (shard.generation > generation)
        return answer;
    // With the shard at generation 5, an answer from 4 is returned above without being stored.
    // With the shard at 3, the same answer first empties it, so one shard never mixes answers from
    // two maps.
    if (shard.generation < generation) {
        shard.zones.clear();
        shard.generation = generation;
    }
    // A shard over its share of maxCachedZones is emptied as a whole; no record is kept of which
    // entries were used last.
    if (shard.zones.size() > qsizetype(maxCachedZones / kZoneShards))
        shard.zones.clear();
    shard.zones.insert(place, answer);
    return answer;
}

// Returns this thread's own snapshot, so that lookups need no shared lock while nothing changes.
// The snapshot's pointers keep replaced data alive until this thread asks again. The reference is
// good until the next call on the same thread, which may overwrite it, also on behalf of another
// object.
const TimeZoneData::InUse& TimeZoneData::inUseHere()
{
    loadIfNeeded();
    SeenInUse& seen = seenInUse;
    if (seen.serial == m_serial && seen.generation == m_generationNow.load(std::memory_order_acquire))
        return seen.inUse;
    std::shared_lock guard(m_lock);
    ++m_lockedReads;
    seen.inUse = { m_rules, m_map, m_mapInfo, m_generation };
    seen.serial = m_serial;
    seen.generation = m_generation;
    return seen.inUse;
}

// Opens the system's rules, chooses the rules in use and starts a saved copy when the system's
// release is newer than the saved one. Returns whether the rules in use were replaced.
// `recordFirst` only holds back the notification.
bool TimeZoneData::readMacOSRules(const QDateTime& now, bool recordFirst)
{
    // Written once and then kept: it is the starting point for measuring a failure when the
    // matching success has never been recorded.
    if (!m_defaults.hasStoredValue(kFirstCheck))
        m_defaults.set(kFirstCheck, dateValue(now));

    // Links are resolved before opening, so the opened rules stay with one actual folder even if
    // the link is later pointed elsewhere. The canonical path is empty when nothing is there; the
    // plain path is then tried.
    const QString canonical = QFileInfo(m_macOSLatest).canonicalFilePath();
    const auto opened
        = RulesFolder::open(canonical.isEmpty() ? m_macOSLatest : canonical, RulesFolder::Kind::macOS);
    if (opened)
        m_defaults.set(kMacOSReadOK, dateValue(now));

    bool replaced = false;
    std::shared_ptr<RulesFolder> copySource;
    {
        std::lock_guard guard(m_lock);
        const auto before = m_rules;
        if (opened) {
            // The object already held is kept when version and folder are unchanged. `chosen` is
            // compared by pointer below, so taking the newly opened object each time would report
            // a change at every check.
            if (!m_macOSRules || m_macOSRules->version() != opened->version()
                || m_macOSRules->zoneinfo() != opened->zoneinfo())
                m_macOSRules = opened;
        } else {
            m_macOSRules = nullptr;
        }

        std::shared_ptr<RulesFolder> chosen;
        // Readable system rules keep the saved copy out of the choice; the copy counts only when
        // they cannot be read. In both cases the built-in rules stay unless isNewer favours the
        // other release.
        if (m_macOSRules) {
            chosen
                = !m_builtInRules || RulesFolder::isNewer(m_macOSRules->version(), m_builtInRules->version())
                ? m_macOSRules
                : m_builtInRules;
        } else if (m_savedRules) {
            chosen
                = !m_builtInRules || RulesFolder::isNewer(m_savedRules->version(), m_builtInRules->version())
                ? m_savedRules
                : m_builtInRules;
        } else {
            chosen = m_builtInRules;
        }
        m_rules = chosen;
        replaced = chosen != before;
        if (replaced)
            m_generationNow.store(++m_generation);

        if (opened && !m_savingCopy
            && (!m_savedRules || RulesFolder::isNewer(opened->version(), m_savedRules->version()))) {
            // Set under the lock that tested it, so two readings cannot both start a copy.
            // saveCopy clears it when done, whether it succeeded or not.
            m_savingCopy = true;
            copySource = opened;
        }
    }
    if (copySource)
        startCopy(copySource);
    // Posted after m_lock is released, because an observer may call getters that take it.
    if (replaced && !recordFirst)
        NotificationCenter::shared().post(changed, {}, this);
    return replaced;
}

// Keeps the file copying off the main thread. On any other thread the copy is made in place, so a
// daily check on a worker returns only after it is finished.
void TimeZoneData::startCopy(std::shared_ptr<RulesFolder> source)
{
    if (!MainDelivery::isMainThread()) {
        saveCopy(std::move(source));
        return;
    }
    // Entered before the work is queued; otherwise the destructor's wait could miss a copy that
    // has not begun.
    m_copies->enter();
    WorkPool::start([this, source = std::move(source)]() mutable {
        saveCopy(std::move(source));
        m_copies->leave();
    });
}

void TimeZoneData::use(std::shared_ptr<const TimeZoneMap> map, const MapInfo& info)
{
    std::lock_guard guard(m_lock);
    m_map = std::move(map);
    m_mapInfo = info;
    // The counter is raised under m_lock together with the data, so a snapshot taken under the
    // lock never pairs a map with the wrong generation.
    m_generationNow.store(++m_generation);
}

QString TimeZoneData::savedCopyFolder() const
{
    return QFileInfo(TimeZoneUpdates::mapsFolder(m_mapsRoot)).path() + QStringLiteral("/TimeZoneRules");
}

std::shared_ptr<RulesFolder> TimeZoneData::readSavedCopy() const
{
    return openVerified(savedCopyFolder());
}

// Builds the copy beside the final folder, verifies it, and swaps it in by renaming, so a
// half-written copy never stands under the final name. Returns whether the new copy is in place
// and verified. The rules in use are not changed here; m_savedRules takes part the next time
// readMacOSRules chooses.
bool TimeZoneData::saveCopy(std::shared_ptr<RulesFolder> source)
{
    const QString target = savedCopyFolder();
    const QString parent = QFileInfo(target).path();
    const auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
    // Both temporary folders share the target's parent, which keeps the renames within one folder.
    // The random part of the name keeps leftovers of an interrupted run out of the way.
    const QString incoming = parent + QStringLiteral("/.TimeZoneRules-incoming-") + uuid();
    const QString old = parent + QStringLiteral("/.TimeZoneRules-old-") + uuid();

    std::shared_ptr<RulesFolder> copy;
    bool movedAside = false;
    bool movedIn = false;
    const QString version = source->version();
    // A lambda, so that each failed step can return early and still reach the clean-up below.
    [&] {
        if (!QDir().mkpath(incoming))
            return;
        if (!copyTree(source->zoneinfo(), incoming + QStringLiteral("/zoneinfo")))
            return;
        const SavedCopyInfo info { version, source->date() };
        if (!DurableWrite::writeFile(incoming + QStringLiteral("/copy-info.json"), info.encoded()).ok)
            return;
        // The version was taken before copying started. If the source was updated halfway, the
        // copied files report another release and the copy is dropped.
        if (!openVerified(incoming, &version))
            return;
        // exists() follows links and is false for a dangling one, which would still occupy the
        // name; isSymLink() catches that case.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            if (!renamePath(target, old))
                return;
            movedAside = true;
        }
        if (!renamePath(incoming, target))
            return;
        movedIn = true;
        if (m_savedCopyMovedHook)
            m_savedCopyMovedHook(target);
        copy = openVerified(target);
    }();

    if (!copy) {
        // A copy that fails its check in place is taken out again, and the
        // previous verified copy goes back under its name: the rules in use
        // never read unchecked files under the previous copy's release name.
        if (movedIn && !renamePath(target, incoming))
            QDir(target).removeRecursively();
        if (movedAside)
            renamePath(old, target);
    }
    if (QFileInfo::exists(incoming))
        QDir(incoming).removeRecursively();
    // The previous copy is deleted only once the new one has passed its check in place. Until then
    // it is what a failure falls back on.
    if (copy && QFileInfo::exists(old))
        QDir(old).removeRecursively();

    std::lock_guard guard(m_lock);
    if (copy)
        m_savedRules = copy;
    m_savingCopy = false;
    return bool(copy);
}

// Takes rules, map, map info and generation under one lock, so they belong together. Separate
// calls to rules() and mapInfo() may fall on either side of a replacement.
TimeZoneData::InUse TimeZoneData::inUse()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return { m_rules, m_map, m_mapInfo, m_generation };
}

std::shared_ptr<RulesFolder> TimeZoneData::rules()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return m_rules;
}

std::shared_ptr<RulesFolder> TimeZoneData::builtInRules()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return m_builtInRules;
}

std::shared_ptr<RulesFolder> TimeZoneData::macOSRules()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return m_macOSRules;
}

std::shared_ptr<RulesFolder> TimeZoneData::savedRules()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return m_savedRules;
}

std::optional<TimeZoneData::MapInfo> TimeZoneData::mapInfo()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return m_mapInfo;
}

std::optional<BuiltInTimeZoneData> TimeZoneData::builtIn()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return m_builtIn;
}

QList<TimeZoneUpdates::Place> TimeZoneData::samples()
{
    loadIfNeeded();
    std::shared_lock guard(m_lock);
    return m_samples;
}

std::int64_t TimeZoneData::generation()
{
    loadIfNeeded();
    return m_generationNow.load();
}

// Unlike the getters above, this does not load anything.
bool TimeZoneData::isSavingCopy()
{
    std::shared_lock guard(m_lock);
    return m_savingCopy;
}

std::optional<QDateTime> TimeZoneData::date(const QString& key) const
{
    const auto stored = m_defaults.object(key);
    if (!stored.isDate())
        return std::nullopt;
    return stored.toDate().toDateTime();
}

std::optional<TimeZoneUpdates::Release> TimeZoneData::mapLatest() const
{
    const auto stored = m_defaults.object(kMapLatest);
    if (!stored.isData())
        return std::nullopt;
    return TimeZoneUpdates::Release::decoded(stored.toData());
}

QString TimeZoneData::waitingText() const
{
    return TimeZoneWords::waitingFor(m_service.name);
}

// First the system's rules, then the map. It reaches the network and may copy files, so it belongs
// on a worker thread. Each way out leaves different times in the defaults, and alertsDue depends
// on exactly which ones were left untouched.
TimeZoneData::CheckResult TimeZoneData::dailyCheck(const QDateTime& now)
{
    // Loading comes first so that rulesSwitched tells of a change since the load. Rules chosen
    // during the load itself do not count as a switch.
    loadIfNeeded();
    CheckResult result;
    result.rulesSwitched = readMacOSRules(now, false);
    result.macOSRead = bool(macOSRules());
    m_defaults.set(kLastCheck, dateValue(now));

    // While the wait lasts the service is not asked, and the record of the last failure stays as
    // it was. The time of the check is already stored, so the check counts as made.
    if (const auto retry = date(kMapRetryAfter); retry && *retry > now) {
        result.map = waitingText();
        return result;
    }

    TimeZoneUpdates::CheckInput input;
    input.known = mapLatest();
    {
        // The lock ends with this block: inUse() below takes it again, and it must not be held
        // during the network request.
        std::shared_lock guard(m_lock);
        input.current = m_mapInfo ? m_mapInfo->version : QStringLiteral("0000a");
        input.samples = m_samples;
        input.rules = m_rules;
    }
    const auto stored = m_defaults.object(kMapETag);
    if (stored.isString())
        input.etag = stored.toString();
    if (const auto map = inUse().map)
        input.currentZones = map->zoneNames();
    input.root = m_mapsRoot;
    input.now = now;

    const TimeZoneUpdates::Report report = TimeZoneUpdates::check(input, m_network, m_service);

    if (report.latest)
        m_defaults.set(kMapLatest, PlistValue(report.latest->encoded()));
    if (report.etag)
        m_defaults.set(kMapETag, PlistValue(*report.etag));
    // A report without a waiting time ends any earlier wait.
    if (report.retryAfter)
        m_defaults.set(kMapRetryAfter, dateValue(*report.retryAfter));
    else
        m_defaults.remove(kMapRetryAfter);

    const TimeZoneUpdates::Failure* failure = report.failure();
    using Kind = TimeZoneUpdates::Failure::Kind;
    // kInternetOK is left alone here, so its age shows how long the program has been offline.
    if (failure && failure->kind == Kind::offline) {
        m_defaults.set(kLastFailure, PlistValue(QStringLiteral("offline")));
        result.map = QStringLiteral("offline");
        return result;
    }
    m_defaults.set(kInternetOK, dateValue(now));
    if (result.macOSRead)
        m_defaults.set(kRulesCheckOK, dateValue(now));
    // Being told to wait counts as neither success nor failure of the map check: kLastFailure and
    // kMapCheckOK keep their values, though the connection was recorded as working.
    if (failure && failure->kind == Kind::rateLimited) {
        result.map = waitingText();
    } else if (failure) {
        m_defaults.set(kLastFailure, PlistValue(QStringLiteral("map")));
        result.map = QStringLiteral("failed: ") + failure->printed();
    } else {
        if (report.installed) {
            if (auto map = TimeZoneMap::fromFile(report.installed->mapPath)) {
                const auto& info = report.installed->info;
                use(std::move(map),
                    MapInfo { info.mapVersion, info.mapDate, info.made, MapSource::downloaded });
                NotificationCenter::shared().post(changed, {}, this);
            }
        }
        m_defaults.set(kMapCheckOK, dateValue(now));
        m_defaults.remove(kLastFailure);
        // The outcome is used without a null check: a report that has no failure must carry one.
        const TimeZoneUpdates::Outcome* outcome = report.outcome();
        result.map = outcome->kind == TimeZoneUpdates::Outcome::Kind::installed
            ? QStringLiteral("updated ") + outcome->version
            : QStringLiteral("newest");
    }
    return result;
}

bool TimeZoneData::expired(const QString& key, const QDateTime& now) const
{
    // Measured from the last success, else from the first check, else from `now`, which makes the
    // age 0.
    const QDateTime since = date(key).value_or(date(kFirstCheck).value_or(now));
    return since.secsTo(now) >= expirySeconds;
}

// An alert is due when a failure is present now and its last success lies at least expirySeconds
// back. kLastFailure holds a single value, so cantCheck and cantCheckMap are never due together;
// cantReadMacOS can join either.
QList<TimeZoneData::Alert> TimeZoneData::alertsDue(const QDateTime& now)
{
    const QDateTime first = date(kFirstCheck).value_or(now);
    const auto stored = m_defaults.object(kLastFailure);
    const QString lastFailure = stored.isString() ? stored.toString() : QString();
    const auto lasting
        = [&](const QString& key) { return date(key).value_or(first).secsTo(now) >= expirySeconds; };

    QList<Alert> due;
    if (lastFailure == QLatin1String("offline") && lasting(kInternetOK))
        due << Alert::cantCheck;
    const bool unreadable = !macOSRules();
    if (unreadable && lasting(kMacOSReadOK)) {
        const QFileInfo latest(m_macOSLatest);
        // On major version 12 unreadable rules are reported only if something is at the path. A
        // dangling link counts as something, which exists() alone would miss.
        if (m_osMajorVersion != 12 || latest.exists() || latest.isSymLink())
            due << Alert::cantReadMacOS;
    }
    if (lastFailure == QLatin1String("map") && lasting(kMapCheckOK))
        due << Alert::cantCheckMap;
    return due;
}

QString TimeZoneData::text(Alert alert, const std::optional<QDateTime>& rulesDate)
{
    switch (alert) {
    case Alert::cantCheck:
        return TimeZoneWords::cantCheckText();
    case Alert::cantReadMacOS:
        return TimeZoneWords::cantReadSystemText(
            rulesDate ? std::optional<QString>(TimeZoneDates::longDayText(*rulesDate)) : std::nullopt);
    case Alert::cantCheckMap:
        return TimeZoneWords::cantCheckMapText();
    }
    return {};
}

// The date of the newest release among the three folders, whichever is in use. On a tie the
// earlier in the list stays. The result is null if the chosen folder has no date, even when
// another has one.
std::optional<QDateTime> TimeZoneData::rulesLatestDate()
{
    std::shared_ptr<RulesFolder> choice;
    for (const auto& folder : { builtInRules(), macOSRules(), savedRules() }) {
        if (folder && (!choice || RulesFolder::isNewer(folder->version(), choice->version())))
            choice = folder;
    }
    return choice ? choice->date() : std::nullopt;
}

std::optional<QString> TimeZoneData::mapLatestDate()
{
    const auto latest = mapLatest();
    const auto info = mapInfo();
    if (!latest)
        return info ? std::optional<QString>(info->date) : std::nullopt;
    // The stored release may be older than the map in use, for instance after the application came
    // with a newer built-in map; the map's own date is then given.
    if (info && !RulesFolder::isNewer(latest->version, info->version))
        return info->date;
    return latest->date;
}

} // namespace vt
