/*
 * Reduces the dates of items handed in one by one to the single block they share. The first item
 * sets the reference, its raw input and its finished content, and each later one is compared with
 * both. Once an item differs, the merge holds the placeholder for good and turns down further
 * items. Raw values exist so that equal items can be recognised without building their texts.
 */
#include "infopane/DateBlockMerge.h"

#include "capture/CaptureMoments.h"
#include "filestate/FileFacts.h"
#include "library/ImageAsset.h"
#include "timezones/TimeZoneData.h"

namespace vt {
namespace {

// The item's metadata comes first; a missing record or a missing date in it falls through to the
// facts looked up by path. None is left when neither has the date.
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
    // The source mark alone is not enough: an item that has a capture clock is not treated as
    // converted.
    return ext && !ext->captureClock() && ext->captureSource() == CaptureMoments::kConvertedFileSource;
}

} // namespace

bool DateBlockMerge::Raw::same(const Raw& other) const
{
    if (kind != other.kind)
        return false;
    // The values can be read without a test because rawOf sets a moment for the kinds moment and
    // file. The other two kinds carry nothing more to compare, so equal kinds are enough.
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

DateBlockMerge::DateBlockMerge(DateBlockKind kind, const QDateTime& now, const QTimeZone& thisComputer)
    : m_kind(kind)
    , m_now(now)
    , m_thisComputer(thisComputer)
    , m_content(DateBlockContent::mixed(kind == DateBlockKind::capture))
{
}

DateBlockMerge::Raw DateBlockMerge::rawOf(const ImageAsset& item) const
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    if (m_kind != DateBlockKind::capture) {
        const auto moment = CaptureMoments::fileDate(fileDateOf(item, m_kind), ext);
        if (!moment)
            return {};
        return { Raw::Kind::file, moment };
    }
    // A GPS timestamp is enough to ask for a moment, even without a capture clock. Without either,
    // the converted mark is what separates the two kinds of missing date.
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

DateBlockContent DateBlockMerge::contentOf(const ImageAsset& item) const
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    TimeZoneData& data = TimeZoneData::shared();
    if (m_kind == DateBlockKind::capture) {
        const auto moment = CaptureMoments::of(ext);
        if (!moment)
            return isConverted(ext) ? DateBlockContent::convertedNoDate() : DateBlockContent::noDate();
        // The rules are read right after this, so the data has to be loaded first.
        data.loadIfNeeded();
        const bool gps = moment->offsetSource == CaptureMoment::OffsetSource::gps;
        return DateBlockContent(*moment, data.rules(), true, gps && m_stale, m_thisComputer);
    }
    const auto moment = CaptureMoments::fileDate(fileDateOf(item, m_kind), ext);
    if (!moment)
        return DateBlockContent::mixed(false);
    data.loadIfNeeded();
    return DateBlockContent(*moment, data.rules(), false, false, m_thisComputer);
}

bool DateBlockMerge::add(const ImageAsset& item)
{
    if (m_mixed)
        return false;
    if (!m_raw) {
        // Must come before contentOf, which reads m_stale for the flag. It is worked out once, for
        // the first item; one expired check, rules or map, is enough to set it.
        const TimeZoneData& data = TimeZoneData::shared();
        m_stale = data.expired(QStringLiteral("VT.tz.rulesCheckOK"), m_now)
            || data.expired(QStringLiteral("VT.tz.mapCheckOK"), m_now);
        m_raw = rawOf(item);
        m_content = contentOf(item);
        return true;
    }
    // The cheap test runs first, and the content is built just for items whose raw input differs.
    // Such items still count as shared when the finished blocks are equal.
    if (rawOf(item).same(*m_raw) || contentOf(item) == m_content)
        return true;
    // Nothing clears this again, so a merge object serves one walk.
    m_mixed = true;
    m_content = DateBlockContent::mixed(m_kind == DateBlockKind::capture);
    return false;
}

DateBlockContent DateBlockMerge::result() const
{
    return m_content;
}

} // namespace vt
