#include "infopane/RememberedValues.h"

namespace vt {

void RememberedValues::use(const Key& key)
{
    if (m_for == key)
        return;
    m_for = key;
    m_texts.clear();
}

const QString* RememberedValues::find(const QUuid& rowID) const
{
    const auto found = m_texts.constFind(rowID);
    return found == m_texts.constEnd() ? nullptr : &*found;
}

void RememberedValues::remember(const Key& key, const QUuid& rowID, const QString& text)
{
    if (m_for == key)
        m_texts.insert(rowID, text);
}

} // namespace vt
