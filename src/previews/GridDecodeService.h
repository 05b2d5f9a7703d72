#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vt {

class CatalogPictures;
class ImageAsset;

// A counting gate of tile decodes: waiters are served newest first, so the
// tiles asked for last get their pictures first. Main thread.
class DecodeGate {
public:
    // Called with true once the slot is held (maybe at once), with false when
    // the wait was cancelled; a holder calls release() exactly once.
    using Granted = std::function<void(bool granted)>;

    explicit DecodeGate(int ceiling);
    QUuid acquire(Granted granted);
    void release();
    void setMaxConcurrent(int ceiling);
    void removeWaiter(const QUuid& id);
    int maxConcurrent() const { return m_maxConcurrent; }
    int active() const { return m_active; }
    int waiting() const { return int(m_waiters.size()); }

private:
    struct Waiter {
        QUuid id;
        Granted granted;
    };
    int m_maxConcurrent;
    int m_active = 0;
    std::vector<Waiter> m_waiters;
};

// Turns the grid's picture requests into at most one decode per key at a time,
// each through the decode gate; every requester of a key gets the same picture.
// Keys are the tile cache's ("<file URL>#<side>"). Main thread.
class GridDecodeService {
public:
    using PictureDone = std::function<void(std::optional<QImage>)>;
    // The decode itself: the catalog's picture for a display size, decoded or
    // made without a look in the memory cache, unless a test puts its own in.
    using Decode
        = std::function<void(CatalogPictures&, const ImageAsset&, double displayPixel, PictureDone done)>;

    GridDecodeService();
    static GridDecodeService& shared();

    void image(const QString& key, const ImageAsset& asset, double displayPixel, CatalogPictures& pictures,
        PictureDone done);
    // Abandons the decode under way for the key: a decode still waiting at the
    // gate gives nothing to its requesters; one already decoding finishes.
    void cancel(const QString& key);
    // Sets the gate's ceiling on the next turn of the main loop.
    void setDecodeCeiling(int ceiling);

    DecodeGate& gate() { return m_gate; }
    bool inFlight(const QString& key) const { return m_inFlight.contains(key); }
    Decode decode;

private:
    struct Entry {
        std::vector<PictureDone> requesters;
        QUuid waiter;
        bool holdsSlot = false;
    };
    void finish(const QString& key, const std::shared_ptr<Entry>& entry, const std::optional<QImage>& image);

    DecodeGate m_gate;
    QHash<QString, std::shared_ptr<Entry>> m_inFlight;
};

} // namespace vt
