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
        mark.device = int(m_devices.size());
        m_devices << key;
        m_deviceNumbers.insert(key, mark.device);
    }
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
    const qsizetype before = m_items.size();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ImageAsset& item = items.at(i);
        // Compared in place first: the list's own entries, without reading the items.
        if (i < before
            && (item.sharesValueWith(m_items.at(i)) || item.metadataStamp() == m_items.at(i).metadataStamp()))
            marks[std::size_t(i)] = m_marks[std::size_t(i)];
        else
            marks[std::size_t(i)] = markOf(item);
    }
    m_items = items;
    m_marks = std::move(marks);
    return m_marks;
}

} // namespace vt
