#pragma once

#include "timezones/ZoneRules.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace vt {

// An opened tz rules folder: root/"zoneinfo" holding one TZif file per zone.
// Zone rules are read on demand and every answer, absent ones too, is cached
// for the life of the object. Any thread may ask.
class RulesFolder {
public:
    // Where the folder comes from: the application's own copy, the system's
    // rules, or the saved copy of the system's rules.
    enum class Kind { builtIn, macOS, savedCopy };

    // The root of the system's own rules ("/usr/share", so its "zoneinfo" is the
    // Debian tzdata folder).
    static QString macOSLatest();

    // Nothing when the folder is not usable: no release name, or neither
    // "Etc/UTC" nor "UTC" readable. Without a date the folder's own is taken.
    static std::shared_ptr<RulesFolder> open(
        const QString& root, Kind kind, const std::optional<QDateTime>& date = std::nullopt);

    // The rules of a zone such as "Europe/Paris", or null.
    std::shared_ptr<const ZoneRules> zone(const QString& name);

    Kind kind() const { return m_kind; }
    QString version() const { return m_version; }
    std::optional<QDateTime> date() const { return m_date; }
    QString zoneinfo() const { return m_zoneinfo; }

    // Whether a zone name may be turned into a path below the folder.
    static bool isSafeName(const QString& name);
    // Whether a text is a release name such as 2024b.
    static bool isVersion(const QString& text);
    // Whether release name `a` is newer than `b`; equal names are not.
    static bool isNewer(const QString& a, const QString& b);

    // "Vantorelle’s own", "the system’s", "a saved copy of the system’s".
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& rawValue);

    // Zone files larger than this are not read.
    static constexpr qint64 kMaxZoneFileSize = 1024 * 1024;

private:
    RulesFolder(Kind kind, QString version, std::optional<QDateTime> date, QString zoneinfo);

    const Kind m_kind;
    const QString m_version;
    const std::optional<QDateTime> m_date;
    const QString m_zoneinfo;
    std::shared_mutex m_lock; // guards m_cache only; never held while a file is read
    QHash<QString, std::shared_ptr<const ZoneRules>> m_cache;
};

} // namespace vt
