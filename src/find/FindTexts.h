#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt {

// The searched texts of many records, each distinct text kept once in both
// foldings (case folded, and case kept for Match Case) and named by a number:
// a catalog's items share most of their folders, cameras, lenses and words,
// so a term is tried once per distinct text rather than once per item. A text
// whose foldings are equal is stored once. Not thread-safe; readers share it
// while nobody adds.
class FindTexts {
public:
    using Id = std::uint32_t;

    // The number of the text with these foldings, new or given before.
    Id intern(QStringView folded, QStringView caseKept);

    QStringView folded(Id id) const { return at(m_folded[id]); }
    QStringView caseKept(Id id) const { return at(m_kept[id]); }
    QStringView text(Id id, bool caseKept) const { return at(caseKept ? m_kept[id] : m_folded[id]); }

    // Texts numbered so far: every number below is valid.
    std::size_t size() const { return m_folded.size(); }
    // Bytes held, as allocated.
    std::size_t bytes() const;

    void reserve(std::size_t texts, std::size_t units);
    // Lets go of the room grown beyond what is held.
    void squeeze();

private:
    // Each text is its length in two units, then its units.
    QStringView at(std::uint32_t offset) const;
    std::uint32_t store(QStringView text);
    std::size_t slotOf(QStringView folded, QStringView caseKept, std::size_t hash) const;
    void grow();

    std::vector<char16_t> m_units;
    std::vector<std::uint32_t> m_folded;
    std::vector<std::uint32_t> m_kept;
    // Open addressing by the case-kept text: a text's number plus one, 0 free.
    std::vector<Id> m_slots;
};

} // namespace vt
