#pragma once

#include "library/ImageLibrary.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <vector>

namespace vt {

// What each item's record gives the GPS census, kept from one count to the
// next: the census counts the items after every change of them, and at
// opening a large catalog changes a slice at a time while most items stay the
// same. An item whose record kept its facts stamp keeps its mark without its record
// being read. Used by one count at a time.
class GPSCensusMarks {
public:
    struct Mark {
        int device = 0; // its key's number in devices()
        bool record = false;
        bool addedLater = false;
        bool positioned = false;
        bool flagged = false;
    };

    // One mark per item, in the items' order.
    const std::vector<Mark>& of(const ImageLibrary::Items& items);
    // The device keys by number.
    const QStringList& devices() const { return m_devices; }
    // Records read so far; any thread.
    std::uint64_t made() const { return m_made.load(); }

private:
    Mark markOf(const ImageAsset& item);

    // The records' facts stamps as last marked. Never the items themselves: a list
    // held here kept every record the library replaced since alive.
    std::vector<quint64> m_stamps;
    std::vector<Mark> m_marks;
    QStringList m_devices;
    QHash<QString, int> m_deviceNumbers;
    std::atomic<std::uint64_t> m_made = 0;
};

} // namespace vt
