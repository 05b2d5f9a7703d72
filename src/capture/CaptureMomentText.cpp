// The texts through which a capture moment is shown.
#include "capture/CaptureClock.h"
#include "capture/CaptureMoment.h"
#include "capture/CaptureWords.h"
#include "timezones/RulesFolder.h"

#include <QDateTime>

#include <cstdlib>

namespace vt {

namespace {

QDateTime instant(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

int thisMacOffset(std::int64_t utc, const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac)
{
    if (rules)
        if (const auto zone = rules->zone(QString::fromUtf8(thisMac.id())))
            return zone->offsetAtUTC(utc);
    return thisMac.offsetFromUtc(instant(utc));
}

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

QList<QPair<QString, QString>> CaptureMoment::lines(
    const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac) const
{
    const Missing texts = missing(offsetSource);
    QString location = texts.row;
    if (local) {
        location = CaptureClock::dayTime(instant(*local), subseconds);
        if (!offset)
            location += texts.suffix;
    }
    const QString utcText = utc ? CaptureClock::dayTime(instant(*utc), subseconds) : texts.row;
    const QString macText = utc
        ? CaptureClock::dayTime(instant(*utc + thisMacOffset(*utc, rules, thisMac)), subseconds)
        : utcText;
    return {
        { CaptureWords::locationRow(), location },
        { CaptureWords::utcRow(), utcText },
        { CaptureWords::thisMacRow(), macText },
    };
}

QList<QPair<QString, QString>> CaptureMoment::offsetRows(
    const std::shared_ptr<RulesFolder>& rules, const QTimeZone& thisMac) const
{
    const Missing texts = missing(offsetSource);
    return {
        { CaptureWords::locationOffsetRow(), offset ? offsetText(*offset) : texts.offsetRow },
        { CaptureWords::thisMacOffsetRow(),
            utc ? offsetText(thisMacOffset(*utc, rules, thisMac)) : texts.offsetRow },
    };
}

std::optional<QString> CaptureMoment::captureCaution() const
{
    if (timeSource == TimeSource::gpsClock)
        return CaptureWords::gpsTimeCaution();
    if (offsetSource == OffsetSource::gps)
        return CaptureWords::gpsOffsetCaution();
    return std::nullopt;
}

bool CaptureMoment::timeUncertain() const
{
    if (offsetSource == OffsetSource::notTrusted || offsetSource == OffsetSource::invalid
        || offsetSource == OffsetSource::unknown)
        return true;
    if (clockFarFromGPS)
        return true;
    // Positions with no official zone get one estimated from the longitude.
    return offsetSource == OffsetSource::gps && zone && zone->startsWith(QLatin1String("Etc/"));
}

QString CaptureMoment::seaNote(std::optional<int> offset)
{
    return CaptureWords::seaNote(offset ? offsetText(*offset) : QString());
}

QString CaptureMoment::offsetText(int seconds)
{
    const int magnitude = std::abs(seconds);
    const QChar sign = seconds < 0 ? QChar(0x2212) : QLatin1Char('+');
    return QStringLiteral("UTC") + sign
        + QString::asprintf("%02d:%02d", magnitude / 3600, (magnitude % 3600) / 60);
}

} // namespace vt
