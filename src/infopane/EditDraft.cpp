/*
 * Holds the items' value seen last, the value the entry began from and the current draft, and
 * decides from them when an editor takes a new text or its own is stored.
 */
#include "infopane/EditDraft.h"

#include "library/InputSafety.h"

namespace vt {

EditDraft::EditDraft(const QString& seed)
    : m_seen(seed)
    , m_value(seed)
    , m_draft(seed)
{
}

std::optional<QString> EditDraft::reseed(const QString& seed, bool typing)
{
    if (seed == m_seen)
        return std::nullopt;
    // Noted even while typing, so the same value is not offered again after the entry ends.
    m_seen = seed;
    if (typing)
        return std::nullopt;
    m_value = seed;
    m_draft = seed;
    return seed;
}

const QString& EditDraft::cancel()
{
    m_draft = m_value;
    return m_value;
}

std::optional<EditDraft::End> EditDraft::end(bool& typing, const QString& typed, bool lines) const
{
    if (!typing)
        return std::nullopt;
    typing = false;
    End end;
    end.clean = InputSafety::cleanText(typed, lines);
    end.reshow = end.clean != typed;
    end.store = end.clean != m_value;
    return end;
}

void EditDraft::stored(const QString& clean)
{
    m_draft = clean;
    m_value = clean;
}

} // namespace vt
