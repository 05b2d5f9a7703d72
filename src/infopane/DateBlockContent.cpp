#include "infopane/DateBlockContent.h"

#include "capture/CaptureMoments.h"
#include "capture/CaptureWords.h"
#include "filestate/FileFacts.h"
#include "library/ImageAsset.h"
#include "timezones/TimeZoneData.h"

namespace vt {
namespace {

const QString kHyphen = QStringLiteral("-");

QList<DateBlockContent::Line> pairs(const QList<QPair<QString, QString>>& list)
{
    QList<DateBlockContent::Line> lines;
    lines.reserve(list.size());
    for (const auto& [label, text] : list)
        lines.append({ label, text });
    return lines;
}

const QList<DateBlockContent::Line>& hyphenOffsets()
{
    static const QList<DateBlockContent::Line> rows { { CaptureWords::locationOffsetRow(), kHyphen },
        { CaptureWords::thisMacOffsetRow(), kHyphen } };
    return rows;
}

const QList<DateBlockContent::Line>& hyphenSources()
{
    static const QList<DateBlockContent::Line> rows { { QStringLiteral("Time Source"), kHyphen },
        { QStringLiteral("Offset Source"), kHyphen } };
    return rows;
}

} // namespace

DateBlockContent::DateBlockContent(const CaptureMoment& moment, const std::shared_ptr<RulesFolder>& rules,
    bool sources, bool flag, const QTimeZone& thisComputer)
    : lines(pairs(moment.lines(rules, thisComputer)))
    , offsetRows(pairs(moment.offsetRows(rules, thisComputer)))
    , flag(flag)
{
    using Offset = CaptureMoment::OffsetSource;
    if (sources) {
        sourceRows = { { QStringLiteral("Time Source"), timeSourceText(moment.timeSource) },
            { QStringLiteral("Offset Source"), offsetSourceText(moment.offsetSource) } };
        caution = moment.captureCaution();
        if (moment.offsetSource == Offset::gps && moment.zone
            && moment.zone->startsWith(QLatin1String("Etc/")))
            seaNote = CaptureMoment::seaNote(moment.offset);
        if (moment.clockFarFromGPS)
            farNote = QStringLiteral(
                "The GPS time and the device clock differ by more than 14 hours. One of them is wrong.");
    } else if (moment.offsetSource == Offset::gps) {
        caution = QStringLiteral("The time zone offset is derived from the GPS position in the file. Verify "
                                 "the GPS coordinates are correct.");
    }
}

DateBlockContent DateBlockContent::mixed(bool sources)
{
    DateBlockContent content;
    content.single = kHyphen;
    content.offsetRows = hyphenOffsets();
    if (sources)
        content.sourceRows = hyphenSources();
    return content;
}

const DateBlockContent& DateBlockContent::noDate()
{
    static const DateBlockContent content = [] {
        DateBlockContent c = mixed(true);
        c.single = QStringLiteral("Not recorded");
        return c;
    }();
    return content;
}

const DateBlockContent& DateBlockContent::convertedNoDate()
{
    static const DateBlockContent content = [] {
        DateBlockContent c = mixed(true);
        c.single = QStringLiteral("Not recorded");
        c.sourceRows = { { QStringLiteral("Time Source"), CaptureWords::replacedByExportTime() },
            { QStringLiteral("Offset Source"), kHyphen } };
        return c;
    }();
    return content;
}

QString DateBlockContent::timeSourceText(CaptureMoment::TimeSource source)
{
    return CaptureMoment::rawValue(source);
}

QString DateBlockContent::offsetSourceText(CaptureMoment::OffsetSource source)
{
    return CaptureMoment::rawValue(source);
}

namespace InfoPaneModel {
namespace {

std::optional<QDateTime> fileDateOf(const ImageAsset& item, DateBlockKind kind)
{
    const bool created = kind == DateBlockKind::fileCreated;
    if (const auto& metadata = item.metadata()) {
        const auto& date = created ? metadata->created : metadata->modified;
        if (date)
            return date->toDateTime();
    }
    const FileFacts::Facts facts = FileFacts::shared().facts(item.path());
    const auto& date = created ? facts.created : facts.modified;
    if (date)
        return date->toDateTime();
    return std::nullopt;
}

bool isConverted(const ExtendedMetadata* ext)
{
    return ext && !ext->captureClock() && ext->captureSource() == CaptureMoments::kConvertedFileSource;
}

// The cheap input of one item that decides whether two items can differ.
struct Raw {
    enum class Kind { moment, file, none, converted };
    Kind kind = Kind::none;
    std::optional<CaptureMoment> moment;

    bool same(const Raw& other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Kind::moment)
            return *moment == *other.moment;
        if (kind == Kind::file) {
            // Same second and zone, and also the same reason for having no zone:
            // an invalid position shows other words than no position at all.
            return moment->utc == other.moment->utc && moment->zone == other.moment->zone
                && moment->offsetSource == other.moment->offsetSource;
        }
        return true;
    }
};

Raw rawOf(DateBlockKind kind, const ImageAsset& item)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    if (kind != DateBlockKind::capture) {
        const auto moment = CaptureMoments::fileDate(fileDateOf(item, kind), ext);
        if (!moment)
            return {};
        return { Raw::Kind::file, moment };
    }
    if (ext && (ext->captureClock() || ext->gpsTimestamp())) {
        const auto moment = CaptureMoments::of(ext);
        if (!moment)
            return {};
        return { Raw::Kind::moment, moment };
    }
    if (isConverted(ext))
        return { Raw::Kind::converted, std::nullopt };
    return {};
}

DateBlockContent contentOf(DateBlockKind kind, const ImageAsset& item, bool stale,
    const DateBlockContent& fallback, const QTimeZone& thisComputer)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    TimeZoneData& data = TimeZoneData::shared();
    if (kind == DateBlockKind::capture) {
        const auto moment = CaptureMoments::of(ext);
        if (!moment)
            return isConverted(ext) ? DateBlockContent::convertedNoDate() : DateBlockContent::noDate();
        data.loadIfNeeded();
        const bool gps = moment->offsetSource == CaptureMoment::OffsetSource::gps;
        return DateBlockContent(*moment, data.rules(), true, gps && stale, thisComputer);
    }
    const auto moment = CaptureMoments::fileDate(fileDateOf(item, kind), ext);
    if (!moment)
        return fallback;
    data.loadIfNeeded();
    return DateBlockContent(*moment, data.rules(), false, false, thisComputer);
}

} // namespace

DateBlockContent dateBlock(DateBlockKind kind, const SelectedItems& selected)
{
    return dateBlock(kind, selected, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
}

DateBlockContent dateBlock(
    DateBlockKind kind, const SelectedItems& selected, const QDateTime& now, const QTimeZone& thisComputer)
{
    const DateBlockContent placeholder = DateBlockContent::mixed(kind == DateBlockKind::capture);
    if (selected.isEmpty())
        return placeholder;
    TimeZoneData& data = TimeZoneData::shared();
    const bool stale = data.expired(QStringLiteral("VT.tz.rulesCheckOK"), now)
        || data.expired(QStringLiteral("VT.tz.mapCheckOK"), now);
    const Raw raw0 = rawOf(kind, selected[0]);
    const DateBlockContent content0 = contentOf(kind, selected[0], stale, placeholder, thisComputer);
    for (qsizetype i = 1; i < selected.size(); ++i) {
        if (rawOf(kind, selected[i]).same(raw0))
            continue;
        if (contentOf(kind, selected[i], stale, placeholder, thisComputer) != content0)
            return placeholder;
    }
    return content0;
}

} // namespace InfoPaneModel
} // namespace vt
