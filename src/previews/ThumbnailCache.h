#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <mutex>
#include <optional>

namespace vt {

// The process-wide memory cache of tile pictures, keyed by "<file URL>#<side>".
// Each entry has a cost; past the cost or count limit the least recently used
// entries go first. Stand-ins are old pictures kept under a key while its new
// picture is being made. Safe on any thread.
class ThumbnailCache {
public:
    static constexpr qint64 kTotalCostLimit = 3221225472; // 3 GiB
    static constexpr int kCountLimit = 2500;

    explicit ThumbnailCache(qint64 costLimit = kTotalCostLimit, int countLimit = kCountLimit);
    static ThumbnailCache& shared();

    std::optional<QImage> object(const QString& key);
    void insert(const QString& key, const QImage& image, qint64 cost);
    void remove(const QString& key);
    // The pictures under every side of a file, taken out of the cache.
    QHash<QString, QImage> take(const QString& urlText);
    int count() const;
    qint64 totalCost() const;

    std::optional<QImage> standIn(const QString& key) const;
    void setStandIn(const QString& key, const QImage& image);
    void removeStandIn(const QString& key);

private:
    struct Entry {
        QImage image;
        qint64 cost = 0;
        std::list<QString>::iterator use;
    };
    void trim();

    mutable std::mutex m_lock;
    const qint64 m_costLimit;
    const int m_countLimit;
    QHash<QString, Entry> m_entries;
    std::list<QString> m_uses; // most recent at the front
    qint64 m_totalCost = 0;
    QHash<QString, QImage> m_standIns;
};

} // namespace vt
