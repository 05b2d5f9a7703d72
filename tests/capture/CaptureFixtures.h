#pragma once

// A small rules folder compiled by zic for the capture-moment tests.

#include "timezones/RulesFolder.h"
#include "timezones/ZicFixtures.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>

namespace vt::test {

// Europe/Paris with its real summer-time rules; America/Sao_Paulo deliberately
// wrong (+01:00) so a test can tell the folder's answer from the system's.
inline const QByteArray kCaptureZones = "Rule EU 1981 max - Mar lastSun 1:00u 1:00 S\n"
                                        "Rule EU 1996 max - Oct lastSun 1:00u 0 -\n"
                                        "Zone Europe/Paris 1:00 EU CE%sT\n"
                                        "Zone Etc/UTC 0 - UTC\n"
                                        "Zone Etc/GMT+10 -10 - -10\n"
                                        "Zone Asia/Kathmandu 5:45 - +0545\n"
                                        "Zone America/Sao_Paulo 1:00 - +01\n";

class CaptureRules {
public:
    CaptureRules()
    {
        const QString zoneinfo = m_folder.file(QStringLiteral("zoneinfo"));
        QDir().mkpath(zoneinfo);
        compileZones(zoneinfo, kCaptureZones);
        QFile version(zoneinfo + QStringLiteral("/+VERSION"));
        if (version.open(QIODevice::WriteOnly))
            version.write("2024b\n");
        version.close();
        m_rules = RulesFolder::open(m_folder.path(), RulesFolder::Kind::builtIn);
    }
    const std::shared_ptr<RulesFolder>& rules() const { return m_rules; }

private:
    TempFolder m_folder;
    std::shared_ptr<RulesFolder> m_rules;
};

// Seconds since 1970 of a UTC text such as "2023-07-01T12:00:00".
inline std::int64_t utcSeconds(const char* text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    time.setTimeZone(QTimeZone::utc());
    return time.toSecsSinceEpoch();
}

} // namespace vt::test
