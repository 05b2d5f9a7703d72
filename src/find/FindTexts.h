#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt {

// The searched texts of many records, each distinct text kept once in both
// foldings (case folded, and case kept for Match Case) and named by a number:
// a catalog's items share most of their folders, cameras, lenses and words,
// so a term is tried once per distinct text rather than once per item.
// Compact, as it holds a catalog's every text: a text of Latin-1 letters is
// held one byte a letter, a folding equal to the other, or its plain ASCII
// lowered, is not held again. Not thread-safe; readers share it while nobody
// adds.
class FindTexts {
public:
    using Id = std::uint32_t;

    // The number of the text with these foldings, new or given before.
    Id intern(QStringView folded, QStringView caseKept);

    // A text in one of its foldings: a view of the texts themselves, or of
    // `scratch`, which it fills when the text is not held as it reads; valid
    // until the next intern() or the next use of `scratch`.
    QStringView text(Id id, bool caseKept, QString& scratch) const;
    // The same, as a copy.
    QString folded(Id id) const;
    QString caseKept(Id id) const;

    // Texts numbered so far: every number below is valid.
    std::size_t size() const { return m_at.size(); }
    // Bytes held, as allocated.
    std::size_t bytes() const;

    // Lets go of the room grown beyond what is held.
    void squeeze();

private:
    // How the case-folded text is held beside the case-kept one.
    enum class Folded : std::uint32_t { same = 0, asciiLowered = 1, held = 2 };
    // Each text is a header of four bytes, its length, whether its units are
    // of two bytes and, for a case-kept text, how its folded text is held;
    // then its units. A held folded text follows its case-kept text.
    struct Header {
        std::uint32_t length = 0;
        bool wide = false;
        Folded folded = Folded::same;
    };
    Header header(std::uint32_t at) const;
    QStringView read(std::uint32_t at, bool lowered, QString& scratch) const;
    std::uint32_t store(QStringView text, Folded folded);
    // Whether the text held at `at` is `text`.
    bool holds(std::uint32_t at, QStringView text) const;
    bool sameTexts(Id id, QStringView folded, QStringView caseKept) const;
    std::size_t slotOf(QStringView folded, QStringView caseKept, std::size_t hash) const;
    void grow();

    std::vector<std::uint8_t> m_bytes;
    // Where each text's case-kept text is.
    std::vector<std::uint32_t> m_at;
    // Open addressing by the case-kept text: a text's number plus one, 0 free.
    std::vector<Id> m_slots;
};

} // namespace vt
