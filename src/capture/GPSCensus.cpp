#include "capture/GPSCensus.h"

#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "platform/MainDelivery.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>

namespace vt {

namespace {
constexpr int kCensusPriority = -1; // below the sort
} // namespace

GPSCensus::Counts GPSCensus::count(const ImageLibrary::Items& items, bool full, int minPhotos)
{
    Counts census;
    QHash<QString, int> counted;
    QHash<QString, int> flagged;
    for (const ImageAsset& asset : items) {
        const ExtendedMetadata* ext = asset.extendedMetadata();
        if (!ext) {
            if (full)
                census.seen.insert(GPSDevices::kUnknownKey);
            continue;
        }
        const QString key = GPSDevices::key(ext->make(), ext->model());
        if (full) {
            census.seen.insert(key);
            if (GPSFacts::gpsAddedLater(*ext))
                census.seen.insert(GPSDevices::kAddedLaterKey);
        }
        if (!ext->latitude() || !ext->longitude())
            continue;
        ++counted[key];
        if (ext->gpsFixInvalid().value_or(false))
            ++flagged[key];
    }
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        const int invalid = flagged.value(it.key(), 0);
        if (it.value() >= minPhotos && invalid == it.value())
            census.allVoid.insert(it.key());
        if (invalid < it.value())
            census.notAllVoid.insert(it.key());
    }
    return census;
}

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
    QThreadPool::globalInstance()->start(
        [items, full, run, self] {
            Counts census = count(items, full, kMinPhotos);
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
        m_waiting.reset();
        start(next.items, next.full);
        return;
    }
    GPSTrust& trust = GPSTrust::shared();
    if (full)
        trust.noteSeen(census.seen);
    m_library.setGPSFlagIgnoredModels(census.allVoid);
    // The trust store tells the evidence of each catalog apart.
    trust.noteVoidEvidence(census.allVoid, census.notAllVoid, reinterpret_cast<std::uintptr_t>(&m_library));
}

} // namespace vt
