/*
 * Turns each item into a small mark and reuses the mark from the count before while the item's
 * stamp is the same. Device keys become numbers that index devices().
 */
#include "capture/GPSCensusMarks.h"

#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"

namespace vt {

GPSCensusMarks::Mark GPSCensusMarks::markOf(const ImageAsset& item)
{
    ++m_made;
    Mark mark;
    const ExtendedMetadata* ext = item.extendedMetadata();
    const QString key = ext ? GPSDevices::key(ext->make(), ext->model()) : QString(GPSDevices::kUnknownKey);
    const auto known = m_deviceNumbers.constFind(key);
    if (known != m_deviceNumbers.constEnd()) {
        mark.device = *known;
    } else {
        // The new number is the key's place in the list. Numbers are never taken back, so marks
        // kept from earlier counts stay valid.
        mark.device = int(m_devices.size());
        m_devices << key;
        m_deviceNumbers.insert(key, mark.device);
    }
    // Without a record the item belongs to the unknown device and has no position.
    if (!ext)
        return mark;
    mark.record = true;
    mark.addedLater = GPSFacts::gpsAddedLater(*ext);
    mark.positioned = ext->latitude() && ext->longitude();
    mark.flagged = ext->gpsFixInvalid().value_or(false);
    return mark;
}

const std::vector<GPSCensusMarks::Mark>& GPSCensusMarks::of(const ImageLibrary::Items& items)
{
    std::vector<Mark> marks(std::size_t(items.size()));
    std::vector<quint64> stamps(std::size_t(items.size()));
    const std::size_t before = m_stamps.size();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::size_t at = std::size_t(i);
        // A mark reads the record's device and GPS facts, never its zone.
        stamps[at] = items.at(i).factsStamp();
        // Stamps are compared place by place: after 5, 6 a list of 5, 6, 7 reads only the third
        // record.
        if (at < before && stamps[at] == m_stamps[at])
            marks[at] = m_marks[at];
        else
            marks[at] = markOf(items.at(i));
    }
    m_stamps = std::move(stamps);
    m_marks = std::move(marks);
    return m_marks;
}

} // namespace vt
