#include "filestate/FileFacts.h"

namespace vt {

FileFacts& FileFacts::shared()
{
    static FileFacts instance;
    return instance;
}

FileFacts::Facts FileFacts::facts(const QString& filePath) const
{
    std::lock_guard guard(m_lock);
    return m_facts.value(filePath);
}

void FileFacts::remember(const QString& filePath, const Facts& facts)
{
    std::lock_guard guard(m_lock);
    m_facts.insert(filePath, facts);
}

void FileFacts::forget(const QString& filePath)
{
    std::lock_guard guard(m_lock);
    m_facts.remove(filePath);
}

} // namespace vt
