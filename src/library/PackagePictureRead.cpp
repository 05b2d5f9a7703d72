#include "library/PackagePictureRead.h"

namespace vt {

PackagePictureRead::PackagePictureRead(QString name, Fetch fetch)
    : m_name(std::move(name))
    , m_fetch(std::move(fetch))
{
}

void PackagePictureRead::run()
{
    Fetch fetch;
    {
        std::lock_guard lock(m_lock);
        if (done() || !m_fetch)
            return;
        fetch = std::move(m_fetch);
        m_fetch = {};
    }
    std::optional<QByteArray> read = fetch();
    {
        std::lock_guard lock(m_lock);
        m_bytes = std::move(read);
    }
    m_done.store(true, std::memory_order_release);
}

std::optional<QByteArray> PackagePictureRead::bytes() const
{
    std::lock_guard lock(m_lock);
    return m_bytes;
}

} // namespace vt
