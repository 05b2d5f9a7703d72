/*
 * Shares and limits the decodes behind the grid's pictures. `image` joins a request to the entry
 * in flight for its key or makes a new entry and asks the gate for a slot; the gate's callback
 * starts the decode, and `finish` answers the requesters. There are no locks, so the map, the
 * entries and the gate rely on staying on one thread. Callbacks may run inside the call that
 * triggers them, which is why state is updated before they are called.
 */
#include "previews/GridDecodeService.h"

#include "library/ImageAsset.h"
#include "platform/MainDelivery.h"
#include "previews/CatalogPictures.h"

#include <QThread>

namespace vt {

DecodeGate::DecodeGate(int ceiling)
    : m_maxConcurrent(ceiling >= 2 ? ceiling : 1)
{
}

// A null id means the slot was granted at once, with the callback already run; otherwise the id
// serves `removeWaiter`.
QUuid DecodeGate::acquire(Granted granted)
{
    if (m_active < m_maxConcurrent) {
        ++m_active;
        granted(true);
        return {};
    }
    const QUuid id = QUuid::createUuid();
    m_waiters.push_back(Waiter { id, std::move(granted) });
    return id;
}

void DecodeGate::release()
{
    // After the ceiling was lowered, slots are dropped until the count fits. With 6 active and a
    // ceiling of 4, two releases bring it to 4 and the third hands its slot to a waiter, leaving
    // the count alone.
    if (m_maxConcurrent < m_active || m_waiters.empty()) {
        --m_active;
        return;
    }
    // Taken off the list before the call, because the callback may enter the gate again and change
    // the list.
    Waiter newest = std::move(m_waiters.back());
    m_waiters.pop_back();
    newest.granted(true);
}

void DecodeGate::setMaxConcurrent(int ceiling)
{
    const int value = ceiling >= 2 ? ceiling : 1;
    if (value == m_maxConcurrent)
        return;
    const int old = m_maxConcurrent;
    m_maxConcurrent = value;
    if (value < old || m_active >= value)
        return;
    // Both conditions are read afresh each round, as a callback may itself release or acquire.
    while (m_active < m_maxConcurrent && !m_waiters.empty()) {
        Waiter newest = std::move(m_waiters.back());
        m_waiters.pop_back();
        ++m_active;
        newest.granted(true);
    }
}

void DecodeGate::removeWaiter(const QUuid& id)
{
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it)
        if (it->id == id) {
            Granted granted = std::move(it->granted);
            m_waiters.erase(it);
            granted(false);
            return;
        }
}

GridDecodeService::GridDecodeService()
    : decode([](CatalogPictures& pictures, const ImageAsset& asset, double displayPixel, PictureDone done) {
        pictures.decodeOrMake(asset, displayPixel, std::move(done));
    })
    , m_gate(std::max(4, QThread::idealThreadCount()))
{
}

GridDecodeService& GridDecodeService::shared()
{
    static GridDecodeService service;
    return service;
}

void GridDecodeService::image(const QString& key, const ImageAsset& asset, double displayPixel,
    CatalogPictures& pictures, PictureDone done)
{
    // A joining request gets the picture of the first one; its own asset and display size are not
    // used.
    if (const auto it = m_inFlight.constFind(key); it != m_inFlight.constEnd()) {
        (*it)->requesters.push_back(std::move(done));
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->requesters.push_back(std::move(done));
    // Must precede `acquire`, which may run the whole decode before it returns.
    m_inFlight.insert(key, entry);
    QPointer<CatalogPictures> held(&pictures);
    std::weak_ptr<Entry> weak = entry;
    entry->waiter = m_gate.acquire([this, key, weak, held, asset, displayPixel](bool granted) {
        const std::shared_ptr<Entry> entry = weak.lock();
        if (!entry) {
            if (granted)
                m_gate.release();
            return;
        }
        // A slot granted after the catalog has gone must be given back, or the gate would stay one
        // short.
        if (!granted || !held) {
            if (granted)
                m_gate.release();
            finish(key, entry, std::nullopt);
            return;
        }
        entry->holdsSlot = true;
        decode(*held, asset, displayPixel, [this, key, entry](std::optional<QImage> image) {
            // The slot goes back on a later turn; the picture is handed on now.
            MainDelivery::post([this] { m_gate.release(); });
            finish(key, entry, image);
        });
    });
}

void GridDecodeService::finish(
    const QString& key, const std::shared_ptr<Entry>& entry, const std::optional<QImage>& image)
{
    // After a cancel the key may already belong to a newer entry, which must stay.
    if (const auto it = m_inFlight.constFind(key); it != m_inFlight.constEnd() && *it == entry)
        m_inFlight.remove(key);
    const std::vector<PictureDone> requesters = std::exchange(entry->requesters, {});
    for (const PictureDone& requester : requesters)
        requester(image);
}

void GridDecodeService::cancel(const QString& key)
{
    const std::shared_ptr<Entry> entry = m_inFlight.take(key);
    if (!entry || entry->holdsSlot)
        return;
    // The gate answers with false, and `finish` then empties the requesters, so the loop below
    // calls none of them twice.
    if (!entry->waiter.isNull())
        m_gate.removeWaiter(entry->waiter);
    // Its requesters hear that nothing comes, so that they may ask again.
    const std::vector<PictureDone> requesters = std::move(entry->requesters);
    for (const PictureDone& done : requesters)
        if (done)
            done(std::nullopt);
}

void GridDecodeService::setDecodeCeiling(int ceiling)
{
    MainDelivery::post([this, ceiling] { m_gate.setMaxConcurrent(ceiling); });
}

} // namespace vt
