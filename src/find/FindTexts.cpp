#include "find/FindTexts.h"

#include <QHashFunctions>

namespace vt {

namespace {

std::size_t hashOf(QStringView text)
{
    return qHash(text, 0);
}

} // namespace

FindTexts::Id FindTexts::intern(QStringView folded, QStringView caseKept)
{
    if ((m_folded.size() + 1) * 10 > m_slots.size() * 7)
        grow();
    const std::size_t slot = slotOf(folded, caseKept, hashOf(caseKept));
    if (m_slots[slot] != 0)
        return m_slots[slot] - 1;
    const Id id = Id(m_folded.size());
    const std::uint32_t kept = store(caseKept);
    m_kept.push_back(kept);
    m_folded.push_back(folded == caseKept ? kept : store(folded));
    m_slots[slot] = id + 1;
    return id;
}

std::size_t FindTexts::bytes() const
{
    return m_units.capacity() * sizeof(char16_t)
        + (m_folded.capacity() + m_kept.capacity()) * sizeof(std::uint32_t) + m_slots.capacity() * sizeof(Id);
}

void FindTexts::reserve(std::size_t texts, std::size_t units)
{
    m_units.reserve(units);
    m_folded.reserve(texts);
    m_kept.reserve(texts);
}

void FindTexts::squeeze()
{
    m_units.shrink_to_fit();
    m_folded.shrink_to_fit();
    m_kept.shrink_to_fit();
}

QStringView FindTexts::at(std::uint32_t offset) const
{
    const char16_t* units = m_units.data() + offset;
    const std::uint32_t length = std::uint32_t(units[0]) | std::uint32_t(units[1]) << 16;
    return QStringView(units + 2, qsizetype(length));
}

std::uint32_t FindTexts::store(QStringView text)
{
    const auto offset = std::uint32_t(m_units.size());
    const auto length = std::uint32_t(text.size());
    m_units.push_back(char16_t(length & 0xFFFF));
    m_units.push_back(char16_t(length >> 16));
    m_units.insert(m_units.end(), text.utf16(), text.utf16() + text.size());
    return offset;
}

std::size_t FindTexts::slotOf(QStringView folded, QStringView caseKept, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Id held = m_slots[slot];
        if (held == 0 || (caseKept == this->caseKept(held - 1) && folded == this->folded(held - 1)))
            return slot;
    }
}

void FindTexts::grow()
{
    std::vector<Id> slots(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (Id id = 0; id < Id(m_folded.size()); ++id) {
        std::size_t slot = hashOf(caseKept(id)) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = id + 1;
    }
    m_slots = std::move(slots);
}

} // namespace vt
