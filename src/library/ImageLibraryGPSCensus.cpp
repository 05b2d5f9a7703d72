// Which devices mark every position they record as no fix: their marks tell
// nothing and are not shown as doubtful.
#include "library/ImageLibrary.h"

#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

namespace vt {

namespace {
constexpr int kMinPhotos = 10;
constexpr int kCensusPriority = -1; // below the sort
} // namespace

QString ImageLibrary::deviceKey(const ImageAsset& asset)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext)
        return GPSDevices::kUnknownKey;
    return GPSDevices::key(ext->make(), ext->model());
}

// Sorts devices by their share of photos marked as having no fix. With minPhotos at 10, a device
// with 12 of 12 marked goes to allVoid, one with 11 of 12 to notAllVoid, and one with 8 of 8 to
// neither, as too few to tell. Runs on a pool thread and so works only on the items passed in.
ImageLibrary::GPSCensus ImageLibrary::gpsCensus(const Items& items, bool full, int minPhotos)
{
    GPSCensus census;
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
        // Photos without a position say nothing about the device's marks and are not counted.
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
        // A single unmarked position is proof enough, so no minimum applies here.
        if (invalid < it.value())
            census.notAllVoid.insert(it.key());
    }
    return census;
}

void ImageLibrary::recomputeGPSFlagIgnoredModels()
{
    if (assets->isEmpty())
        return;
    // The pool thread reads this copy and never the live list.
    const Items copy = assets.get();
    const bool full = !labelOnlyWrite;
    // Each call outdates those before it: a result whose number is no longer current is dropped on
    // arrival.
    const std::uint64_t run = ++m_gpsCensusRun;
    QPointer<ImageLibrary> guard(this);
    // The address serves only as a number telling this library's evidence from another's; it is
    // not turned back into a pointer here.
    const auto source = reinterpret_cast<std::uintptr_t>(this);
    QThreadPool::globalInstance()->start(
        [copy, full, run, guard, source] {
            GPSCensus census = gpsCensus(copy, full, kMinPhotos);
            // Posted to the application object, which does not depend on this library. The guard
            // is looked at only there, on the main thread, and a library that has gone ends the
            // matter.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [census = std::move(census), full, run, guard, source] {
                    ImageLibrary* library = guard.data();
                    if (!library || library->m_gpsCensusRun != run)
                        return;
                    GPSTrust& trust = GPSTrust::shared();
                    if (full)
                        trust.noteSeen(census.seen);
                    if (library->m_gpsFlagIgnoredModels != census.allVoid)
                        library->m_gpsFlagIgnoredModels = census.allVoid;
                    trust.noteVoidEvidence(census.allVoid, census.notAllVoid, source);
                },
                Qt::QueuedConnection);
        },
        kCensusPriority);
}

// The mark counts as doubtful only if none of three sources discounts it: the fixed device list,
// what GPSTrust has learned, and this library's own census.
bool ImageLibrary::gpsFixFlagged(const ImageAsset& asset) const
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext || !ext->gpsFixInvalid().value_or(false))
        return false;
    const QString key = GPSDevices::key(ext->make(), ext->model());
    if (GPSDevices::voidMeansNothing().contains(key))
        return false;
    if (GPSTrust::shared().isQuirky(key))
        return false;
    return !m_gpsFlagIgnoredModels.contains(key);
}

} // namespace vt
