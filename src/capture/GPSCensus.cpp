/*
 * Counts, per device, how many positioned photos carry the no-fix flag, and sorts the devices into
 * sets by the result. A change of the library's items leads through recount() and start() to a
 * worker, and finished() brings the sets back for the library and the trust store. One count runs
 * at a time, because all of them share the same marks; m_waiting holds the newest items meanwhile.
 */
#include "capture/GPSCensus.h"

#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QHash>
#include <QPointer>

namespace vt {

namespace {
constexpr int kCensusPriority = -1; // below the sort
} // namespace

GPSCensus::Counts GPSCensus::count(const ImageLibrary::Items& items, bool full, int minPhotos)
{
    // Fresh marks hold no stamps, so every record is read.
    GPSCensusMarks marks;
    return count(items, full, minPhotos, marks);
}

GPSCensus::Counts GPSCensus::count(
    const ImageLibrary::Items& items, bool full, int minPhotos, GPSCensusMarks& marks)
{
    // This call may add devices, so it has to come before the vectors below are sized by the
    // device list.
    const std::vector<GPSCensusMarks::Mark>& marked = marks.of(items);
    const QStringList& devices = marks.devices();
    // By device number: the marks carry no text.
    std::vector<int> counted(std::size_t(devices.size()), 0);
    std::vector<int> flagged(std::size_t(devices.size()), 0);
    // The marks keep devices whose items are gone, so being in the list does not prove that a
    // device is present now.
    std::vector<bool> seen(std::size_t(devices.size()), false);
    bool addedLater = false;
    for (const GPSCensusMarks::Mark& mark : marked) {
        seen[std::size_t(mark.device)] = true;
        addedLater = addedLater || mark.addedLater;
        if (!mark.positioned)
            continue;
        ++counted[std::size_t(mark.device)];
        if (mark.flagged)
            ++flagged[std::size_t(mark.device)];
    }
    Counts census;
    for (std::size_t d = 0; d < std::size_t(devices.size()); ++d) {
        if (full && seen[d])
            census.seen.insert(devices[qsizetype(d)]);
        if (counted[d] == 0)
            continue;
        // With a minimum of 10, 12 flagged of 12 is all void and 11 of 12 is not. 9 of 9 goes into
        // neither set, as too few photos to judge by.
        if (counted[d] >= minPhotos && flagged[d] == counted[d])
            census.allVoid.insert(devices[qsizetype(d)]);
        if (flagged[d] < counted[d])
            census.notAllVoid.insert(devices[qsizetype(d)]);
    }
    if (full && addedLater)
        census.seen.insert(GPSDevices::kAddedLaterKey);
    return census;
}

// The items present at construction are not counted; that takes a call of recount() or the next
// change.
GPSCensus::GPSCensus(ImageLibrary& library)
    : m_library(library)
{
    // A write of labels alone changes no device: it counts without noting devices seen.
    m_items = library.assets.subscribe(
        [this](const ImageLibrary::Items& items) { recount(items, !m_library.labelOnlyWrite); },
        Published<ImageLibrary::Items>::Start::skipCurrentValue);
}

void GPSCensus::recount()
{
    recount(m_library.assets.get(), true);
}

void GPSCensus::recount(const ImageLibrary::Items& items, bool full)
{
    // An empty library starts no count, so the results handed over last stay in force.
    if (items.isEmpty())
        return;
    if (m_running) {
        // A change of labels alone after a full one still owes the devices seen.
        const bool owed = m_waiting && m_waiting->full;
        m_waiting = Waiting { items, full || owed };
        return;
    }
    start(items, full);
}

void GPSCensus::start(const ImageLibrary::Items& items, bool full)
{
    const std::uint64_t run = ++m_run;
    m_running = true;
    QPointer<GPSCensus> self(this);
    // The worker owns its items and a share of the marks, so it can finish after the census is
    // gone. The guarded pointer is only looked at in the posted part.
    WorkPool::start(
        [items, full, run, self, marks = m_marks] {
            Counts census = count(items, full, kMinPhotos, *marks);
            MainDelivery::post([census = std::move(census), full, run, self]() mutable {
                if (self)
                    self->finished(std::move(census), full, run);
            });
        },
        kCensusPriority);
}

void GPSCensus::finished(Counts census, bool full, std::uint64_t run)
{
    if (run != m_run)
        return;
    m_running = false;
    if (m_waiting) {
        // The items changed while counting: only the newest count is told.
        Waiting next = std::move(*m_waiting);
        // Left in place, the same items would be found waiting after every count, and no result
        // would ever be told.
        m_waiting.reset();
        start(next.items, next.full);
        return;
    }
    GPSTrust& trust = GPSTrust::shared();
    // A count that is not full leaves `seen` empty, but it fills the two void sets like any other,
    // so those are passed on either way.
    if (full)
        trust.noteSeen(census.seen);
    m_library.setGPSFlagIgnoredModels(census.allVoid);
    // The trust store tells the evidence of each catalog apart.
    trust.noteVoidEvidence(census.allVoid, census.notAllVoid, reinterpret_cast<std::uintptr_t>(&m_library));
}

} // namespace vt
