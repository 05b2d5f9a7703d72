#include "previews/ThumbnailCache.h"

namespace vt {

ThumbnailCache::ThumbnailCache(qint64 costLimit, int countLimit)
    : m_costLimit(costLimit)
    , m_countLimit(countLimit)
{
}

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache cache;
    return cache;
}

std::optional<QImage> ThumbnailCache::object(const QString& key)
{
    std::lock_guard guard(m_lock);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    m_uses.splice(m_uses.begin(), m_uses, it->use);
    return it->image;
}

void ThumbnailCache::insert(const QString& key, const QImage& image, qint64 cost)
{
    std::lock_guard guard(m_lock);
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        m_totalCost -= it->cost;
        m_uses.erase(it->use);
        m_entries.erase(it);
    }
    m_uses.push_front(key);
    m_entries.insert(key, Entry { image, std::max<qint64>(cost, 1), m_uses.begin() });
    m_totalCost += std::max<qint64>(cost, 1);
    trim();
}

void ThumbnailCache::remove(const QString& key)
{
    std::lock_guard guard(m_lock);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    m_totalCost -= it->cost;
    m_uses.erase(it->use);
    m_entries.erase(it);
}

QHash<QString, QImage> ThumbnailCache::take(const QString& urlText)
{
    std::lock_guard guard(m_lock);
    const QString prefix = urlText + QLatin1Char('#');
    QHash<QString, QImage> taken;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().startsWith(prefix)) {
            taken.insert(it.key(), it->image);
            m_totalCost -= it->cost;
            m_uses.erase(it->use);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

int ThumbnailCache::count() const
{
    std::lock_guard guard(m_lock);
    return int(m_entries.size());
}

qint64 ThumbnailCache::totalCost() const
{
    std::lock_guard guard(m_lock);
    return m_totalCost;
}

std::optional<QImage> ThumbnailCache::standIn(const QString& key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_standIns.constFind(key);
    if (it == m_standIns.constEnd())
        return std::nullopt;
    return *it;
}

void ThumbnailCache::setStandIn(const QString& key, const QImage& image)
{
    std::lock_guard guard(m_lock);
    m_standIns.insert(key, image);
}

void ThumbnailCache::removeStandIn(const QString& key)
{
    std::lock_guard guard(m_lock);
    m_standIns.remove(key);
}

void ThumbnailCache::trim()
{
    while (!m_uses.empty() && (m_totalCost > m_costLimit || int(m_entries.size()) > m_countLimit)) {
        const QString oldest = m_uses.back();
        m_uses.pop_back();
        const auto it = m_entries.find(oldest);
        m_totalCost -= it->cost;
        m_entries.erase(it);
    }
}

} // namespace vt
