#pragma once

#include "timezones/BuiltInTimeZoneData.h"
#include "timezones/TimeZoneMap.h"
#include "timezones/TimeZoneUpdates.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace vt {

class RulesFolder;
class TimeZoneMap;
class UserDefaults;
class WorkGroup;

// The one owner of the time-zone data in use: the zone rules (the newer of the
// built-in rules and the system's, or of the built-in rules and the saved copy
// of the system's when those cannot be read) and the boundary map (built in,
// or a newer downloaded one). Loaded once on first use; the daily check may
// replace either, raising the generation and posting "VT.timeZoneDataChanged".
// Any thread may call; no file is read while the lock is held.
class TimeZoneData : public QObject {
public:
    static inline const QString changed = QStringLiteral("VT.timeZoneDataChanged");

    enum class MapSource { builtIn, downloaded };
    static QString rawValue(MapSource source); // "built in", "downloaded"

    struct MapInfo {
        QString version;
        QString date; // "yyyy-MM-dd"
        QString made;
        MapSource source = MapSource::builtIn;
        bool operator==(const MapInfo&) const = default;
    };

    // The zone-cache key: micro-degrees, halves away from zero.
    struct Place {
        std::int64_t lat = 0;
        std::int64_t lon = 0;
        bool operator==(const Place&) const = default;
        static std::optional<Place> of(double latitude, double longitude);
    };

    // The record of the saved copy of the system's rules ("copy-info.json").
    struct SavedCopyInfo {
        QString version;
        std::optional<QDateTime> date;
        bool operator==(const SavedCopyInfo&) const = default;
        QByteArray encoded() const;
        static std::optional<SavedCopyInfo> decoded(const QByteArray& json);
    };

    struct CheckResult {
        bool rulesSwitched = false;
        bool macOSRead = false;
        QString map;
        bool operator==(const CheckResult&) const = default;
    };

    enum class Alert { cantCheck, cantReadMacOS, cantCheckMap };
    static QString rawValue(Alert alert); // "a", "b", "c"

    // What callers read together: the rules and map in use and the generation
    // they belong to.
    struct InUse {
        std::shared_ptr<RulesFolder> rules;
        std::shared_ptr<const TimeZoneMap> map;
        std::optional<MapInfo> mapInfo;
        std::int64_t generation = 0;
    };

    // Built-in folder: the application's resources "TimeZoneData", else the
    // folder named by VT_TZDATA; the system's rules; the standard maps folder
    // and settings.
    static TimeZoneData& shared();
    // The built-in data folder the shared instance uses, or nothing.
    static std::optional<QString> builtInFolderFromEnvironment();

    TimeZoneData(std::optional<QString> builtIn, QString macOSLatest, std::optional<QString> mapsRoot,
        UserDefaults& defaults);
    ~TimeZoneData() override; // waits for a saved copy being written

    // Replaceable before the first check (tests use other operations and hosts).
    void setNetwork(TimeZoneUpdates::Network network);
    void setService(TimeZoneUpdates::Service service);
    // The system's major version for the missing-rules exception of the alerts;
    // 0 here, where the system's rules folder is always expected.
    void setOSMajorVersion(std::int64_t version) { m_osMajorVersion = version; }

    const QString& macOSLatest() const { return m_macOSLatest; }
    const std::optional<QString>& mapsRoot() const { return m_mapsRoot; }
    UserDefaults& defaults() const { return m_defaults; }
    const TimeZoneUpdates::Service& service() const { return m_service; }

    void loadIfNeeded();

    // The zone name at a coordinate in degrees, or nothing.
    std::optional<QString> zone(double latitude, double longitude);
    // The same; a place not cached is looked up through the reader when it
    // reads the map in use.
    std::optional<QString> zone(double latitude, double longitude, const TimeZoneMap::Reader& reader);

    // Reads the system's rules again and chooses the rules in use; true when
    // they were replaced. Posts the change unless `recordFirst` (the load's call).
    bool readMacOSRules(const QDateTime& now, bool recordFirst);

    // Puts another map in use. Posts nothing; the caller does.
    void use(std::shared_ptr<const TimeZoneMap> map, const MapInfo& info);

    // Writes a new saved copy of the system's rules; true on success. The
    // caller has set the saving flag; this clears it.
    bool saveCopy(std::shared_ptr<RulesFolder> source);
    // "TimeZoneRules" beside the maps folder.
    QString savedCopyFolder() const;
    // Tests only: runs between the move of a new copy into place and its check there.
    void setSavedCopyMovedHook(std::function<void(const QString& target)> hook);

    // One daily check. Blocks while the map check talks to the network, so it
    // runs on a worker thread.
    CheckResult dailyCheck(const QDateTime& now);

    // The data in use as this thread last read it, read again under the lock
    // only once the generation moved: many threads ask for it for every item
    // at once, and even a shared lock kept them waiting on each other. Valid
    // on the calling thread until its next call.
    const InUse& inUseHere();
    // How many times inUseHere() read under the lock.
    quint64 lockedReads() const { return m_lockedReads.load(); }

    // Read under the lock, after loading.
    InUse inUse();
    std::shared_ptr<RulesFolder> rules();
    std::shared_ptr<RulesFolder> builtInRules();
    std::shared_ptr<RulesFolder> macOSRules();
    std::shared_ptr<RulesFolder> savedRules();
    std::optional<MapInfo> mapInfo();
    std::optional<BuiltInTimeZoneData> builtIn();
    QList<TimeZoneUpdates::Place> samples();
    std::int64_t generation();
    bool isSavingCopy();

    // The date stored under a key, or nothing.
    std::optional<QDateTime> date(const QString& key) const;
    // The latest map release known, from "VT.tz.mapLatest".
    std::optional<TimeZoneUpdates::Release> mapLatest() const;

    // Whether the check recorded under the key is 30 days old or older.
    bool expired(const QString& key, const QDateTime& now) const;
    QList<Alert> alertsDue(const QDateTime& now);
    static QString text(Alert alert, const std::optional<QDateTime>& rulesDate);
    std::optional<QDateTime> rulesLatestDate();
    std::optional<QString> mapLatestDate();

    static constexpr std::int64_t expirySeconds = 2592000;
    static constexpr int maxCachedZones = 200000;

private:
    std::optional<QString> zoneThrough(double latitude, double longitude, const TimeZoneMap::Reader* reader);
    std::shared_ptr<RulesFolder> readSavedCopy() const;
    void startCopy(std::shared_ptr<RulesFolder> source);
    QString waitingText() const;

    const std::optional<QString> m_builtInFolder;
    const QString m_macOSLatest;
    const std::optional<QString> m_mapsRoot;
    UserDefaults& m_defaults;
    TimeZoneUpdates::Network m_network;
    TimeZoneUpdates::Service m_service;
    std::int64_t m_osMajorVersion = 0;
    std::function<void(const QString&)> m_savedCopyMovedHook;

    std::mutex m_loading; // held for the whole of the first load
    std::shared_mutex m_lock; // guards every m_ field below and the zone cache; readers share it
    std::optional<BuiltInTimeZoneData> m_builtIn;
    std::shared_ptr<RulesFolder> m_builtInRules;
    std::shared_ptr<RulesFolder> m_macOSRules;
    std::shared_ptr<RulesFolder> m_rules;
    std::shared_ptr<const TimeZoneMap> m_map;
    std::optional<MapInfo> m_mapInfo;
    QList<TimeZoneUpdates::Place> m_samples;
    std::shared_ptr<RulesFolder> m_savedRules;
    bool m_savingCopy = false;
    std::int64_t m_generation = 0;
    bool m_loaded = false;
    // Lock-free copies of m_loaded and m_generation: both are asked for every
    // item of a find, from several threads at once.
    std::atomic<bool> m_loadedNow { false };
    std::atomic<std::int64_t> m_generationNow { 0 };
    // Tells this object's copies in each thread from those of others.
    const quint64 m_serial;
    std::atomic<quint64> m_lockedReads { 0 };
    // The zone cache, in shards with a lock each: a lookup not cached yet
    // writes, and with one lock every thread waited on each such write.
    struct ZoneShard;
    std::unique_ptr<ZoneShard[]> m_zoneShards;

    std::unique_ptr<WorkGroup> m_copies;
};

} // namespace vt
