/*
 * Turns the stored state of the rules and the map into the rows and status lines of a settings
 * page. Dates are read from the data object, passed through the small helpers that put "Never" in
 * place of a missing one, and collected in a plain value that the caller can compare or show. The
 * current time comes in as an argument and serves only the expiry tests.
 */
#include "timezones/TimeZonesPage.h"

#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneDates.h"
#include "timezones/TimeZoneWords.h"

namespace vt::TimeZonesPage {
namespace {

QString dayOrNever(const std::optional<QDateTime>& date)
{
    return date ? TimeZoneDates::dayText(*date) : TimeZoneWords::never();
}

QString checkOrNever(const std::optional<QDateTime>& date)
{
    return date ? TimeZoneDates::checkTimeText(*date) : TimeZoneWords::never();
}

} // namespace

QString mapDayText(const std::optional<QString>& day)
{
    if (!day)
        return TimeZoneWords::never();
    const auto parsed = TimeZoneDates::parseLocalDay(*day);
    return parsed ? TimeZoneDates::dayText(*parsed) : *day;
}

Text text(TimeZoneData& data, const QDateTime& now)
{
    // Each key serves both the date lookup and the expiry test, so a "Last checked" row and the
    // status beneath it speak of the same check.
    const QString rulesKey = QStringLiteral("VT.tz.rulesCheckOK");
    const QString mapKey = QStringLiteral("VT.tz.mapCheckOK");
    const auto rules = data.rules();
    const auto info = data.mapInfo();
    const auto rulesChecked = data.date(rulesKey);
    const auto mapChecked = data.date(mapKey);

    Text page;
    page.rulesRows = {
        { TimeZoneWords::inUse(), dayOrNever(rules ? rules->date() : std::nullopt) },
        { TimeZoneWords::latestAvailable(), dayOrNever(data.rulesLatestDate()) },
        { TimeZoneWords::lastChecked(), checkOrNever(rulesChecked) },
    };
    // Expiry is tested before the check date, so data reported as expired never reads as up to
    // date merely because a check was once recorded.
    page.rulesStatus = data.expired(rulesKey, now) ? TimeZoneWords::rulesExpired()
        : rulesChecked                             ? TimeZoneWords::rulesUpToDate()
                                                   : TimeZoneWords::rulesNotChecked();
    page.mapRows = {
        { TimeZoneWords::inUse(), mapDayText(info ? std::optional<QString>(info->date) : std::nullopt) },
        { TimeZoneWords::latestAvailable(), mapDayText(data.mapLatestDate()) },
        { TimeZoneWords::lastChecked(), checkOrNever(mapChecked) },
    };
    page.mapStatus = data.expired(mapKey, now) ? TimeZoneWords::mapExpired()
        : mapChecked                           ? TimeZoneWords::mapUpToDate()
                                               : TimeZoneWords::mapNotChecked();
    return page;
}

} // namespace vt::TimeZonesPage
