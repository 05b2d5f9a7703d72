/*
 * Builds the rows of the device list and runs that work off the main thread. refresh() compares a
 * signature of its inputs with the last one, then gives a worker copies of all it needs. The
 * worker calls census() and posts the rows back, where the generation number decides whether they
 * are still wanted.
 */
#include "capture/GPSDevicesCount.h"

#include "capture/CaptureWords.h"
#include "capture/GPSDevices.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "library/ExtendedMetadata.h"
#include "platform/MainDelivery.h"
#include "platform/TextCompare.h"
#include "platform/WorkPool.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace vt {

namespace GPSDevices {

QList<Row> census(
    const QList<const ExtendedMetadata*>& items, const QSet<QString>& known, const GPSTrust& trust)
{
    QHash<QString, int> counts;
    // Known devices start at 0, so they get a row even when no open item is theirs. The pseudo
    // device is left out here because its row is added after the sort.
    for (const QString& key : known)
        if (key != kAddedLaterKey)
            counts.insert(key, 0);
    int addedLater = 0;
    for (const ExtendedMetadata* m : items) {
        ++counts[m ? key(m->make(), m->model()) : kUnknownKey];
        // Such an item counts twice: once for its own device and once for the pseudo device.
        if (m && GPSFacts::gpsAddedLater(*m))
            ++addedLater;
    }
    const QSet<QString> quirky = trust.quirky();
    QList<Row> rows;
    rows.reserve(counts.size() + 1);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const bool ignored = voidMeansNothing().contains(it.key()) || quirky.contains(it.key());
        rows.append(Row {
            it.key(), name(it.key()), it.value(), ignored ? CaptureWords::ignoresNoFixFlag() : QString() });
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const bool aUnknown = a.key == kUnknownKey;
        const bool bUnknown = b.key == kUnknownKey;
        // True when only b is unknown, which puts the unknown device after all named ones whatever
        // its name.
        if (aUnknown != bUnknown)
            return bUnknown;
        return TextCompare::localizedStandard(a.name, b.name) < 0;
    });
    if (addedLater > 0 || known.contains(kAddedLaterKey))
        rows.append(Row { kAddedLaterKey, name(kAddedLaterKey), addedLater, QString() });
    return rows;
}

} // namespace GPSDevices

GPSDevicesCounter::GPSDevicesCounter(GPSTrust& trust, QObject* parent)
    : QObject(parent)
    , m_trust(trust)
{
}

GPSDevicesCounter::GPSDevicesCounter()
    : GPSDevicesCounter(GPSTrust::shared())
{
}

void GPSDevicesCounter::refresh(const QList<Source>& sources, bool force)
{
    const QSet<QString> known = m_trust.known();
    Signature signature;
    signature.trust = m_trust.generation();
    // Only the number of known devices is compared, not their keys.
    signature.known = known.size();
    for (const Source& source : sources) {
        signature.catalogs.append(source.id);
        signature.revisions.append(source.revision);
    }
    // Nothing is stored before the first refresh, so that one always counts.
    if (!force && m_last == signature)
        return;
    m_last = signature;
    const std::uint64_t token = ++m_generation;

    QPointer<GPSDevicesCounter> guard(this);
    // The trust store may go before the recount ends; the worker reads its own copy.
    std::shared_ptr<const GPSTrust> trust = m_trust.snapshot();
    WorkPool::start([sources, known, trust = std::move(trust), token, guard] {
        QList<const ExtendedMetadata*> items;
        // The raw pointers come from the assets in the captured copy of the sources, which lives
        // until the census is done.
        for (const Source& source : sources)
            for (const ImageAsset& asset : source.items)
                items.append(asset.extendedMetadata());
        QList<GPSDevices::Row> rows = GPSDevices::census(items, known, *trust);
        MainDelivery::post([guard, token, rows = std::move(rows)] {
            GPSDevicesCounter* counter = guard.data();
            // A later recount wins, whichever finishes first.
            if (!counter || counter->m_generation != token || !counter->onRows)
                return;
            counter->onRows(rows);
        });
    });
}

} // namespace vt
