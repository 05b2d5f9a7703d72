/*
 * Turns a moment into the row texts, cautions and flags shown with it. Both row builders first
 * pick the wording for absent values from the moment's offset source, then fill in whichever of
 * local time, UTC time and offset are present. This computer's values are worked out from the UTC
 * instant, so they fall back to that wording when the instant is absent. Results depend on the
 * arguments alone; no state is kept here.
 */
#include "capture/CaptureMomentText.h"

#include "capture/CaptureClock.h"
#include "capture/CaptureMoment.h"
#include "capture/CaptureWords.h"
#include "timezones/RulesFolder.h"

#include <QDateTime>

#include <cstdlib>

namespace vt::CaptureMomentText {

namespace {

QDateTime instant(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

int thisMacOffset(std::int64_t utc, const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac)
{
    // The loaded zone rules come first, so this computer and the location are computed from the
    // same data. Qt's own zone data serves when there are no rules or they lack this id.
    if (rules)
        if (const auto zone = rules->zone(QString::fromUtf8(thisMac.id())))
            return zone->offsetAtUTC(utc);
    return thisMac.offsetFromUtc(instant(utc));
}

// Wording for absent values: row replaces a whole date, suffix follows a local time whose offset
// is unknown, and offsetRow stands in an offset row.
struct Missing {
    QString row;
    QString suffix;
    QString offsetRow;
};

Missing missing(CaptureMoment::OffsetSource source)
{
    switch (source) {
    case CaptureMoment::OffsetSource::invalid:
        return { CaptureWords::invalidGeotag(), CaptureWords::invalidGeotagSuffix(),
            CaptureWords::invalidGeotag() };
    case CaptureMoment::OffsetSource::notTrusted:
        return { CaptureWords::geotagNotTrusted(), CaptureWords::geotagNotTrustedSuffix(),
            CaptureWords::geotagNotTrusted() };
    default:
        break;
    }
    return { CaptureWords::offsetNotRecordedRow(), CaptureWords::offsetNotRecordedSuffix(),
        CaptureWords::notRecordedOffsetRow() };
}

} // namespace

QList<QPair<QString, QString>> lines(
    const CaptureMoment& moment, const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac)
{
    const Missing texts = missing(moment.offsetSource);
    QString location = texts.row;
    if (moment.local) {
        // Local seconds already hold the wall clock, so formatting them as UTC prints that clock
        // without a second shift.
        location = CaptureClock::dayTime(instant(*moment.local), moment.subseconds);
        if (!moment.offset)
            location += texts.suffix;
    }
    const QString utcText
        = moment.utc ? CaptureClock::dayTime(instant(*moment.utc), moment.subseconds) : texts.row;
    // Adding the offset first gives wall-clock seconds, which are then formatted as UTC like the
    // local time.
    const QString macText = moment.utc
        ? CaptureClock::dayTime(
            instant(*moment.utc + thisMacOffset(*moment.utc, rules, thisMac)), moment.subseconds)
        : utcText;
    return {
        { CaptureWords::locationRow(), location },
        { CaptureWords::utcRow(), utcText },
        { CaptureWords::thisMacRow(), macText },
    };
}

QList<QPair<QString, QString>> offsetRows(
    const CaptureMoment& moment, const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac)
{
    const Missing texts = missing(moment.offsetSource);
    return {
        { CaptureWords::locationOffsetRow(), moment.offset ? offsetText(*moment.offset) : texts.offsetRow },
        { CaptureWords::thisMacOffsetRow(),
            moment.utc ? offsetText(thisMacOffset(*moment.utc, rules, thisMac)) : texts.offsetRow },
    };
}

std::optional<QString> captureCaution(const CaptureMoment& moment)
{
    // Checked first because its text covers both time and offset; the second caution covers the
    // offset only.
    if (moment.timeSource == CaptureMoment::TimeSource::gpsClock)
        return CaptureWords::gpsTimeCaution();
    if (moment.offsetSource == CaptureMoment::OffsetSource::gps)
        return CaptureWords::gpsOffsetCaution();
    return std::nullopt;
}

bool timeUncertain(const CaptureMoment& moment)
{
    using Source = CaptureMoment::OffsetSource;
    const Source source = moment.offsetSource;
    if (source == Source::notTrusted || source == Source::invalid || source == Source::unknown)
        return true;
    if (moment.clockFarFromGPS)
        return true;
    // Positions with no official zone get one estimated from the longitude.
    return source == Source::gps && moment.zone && moment.zone->startsWith(QLatin1String("Etc/"));
}

QString seaNote(std::optional<int> offset)
{
    return CaptureWords::seaNote(offset ? offsetText(*offset) : QString());
}

QString offsetText(int seconds)
{
    // The sign is kept apart from the digits, since -1800 has zero whole hours and would lose it:
    // magnitude 1800 gives 00 and 30, shown with a minus as 00:30.
    const int magnitude = std::abs(seconds);
    const QChar sign = seconds < 0 ? QChar(0x2212) : QLatin1Char('+');
    return QStringLiteral("UTC") + sign
        + QString::asprintf("%02d:%02d", magnitude / 3600, (magnitude % 3600) / 60);
}

} // namespace vt::CaptureMomentText
