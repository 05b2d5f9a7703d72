#include "find/FindTexts.h"

#include <QHashFunctions>

#include <cstring>

namespace vt {

namespace {

constexpr std::uint32_t kLengthMask = (1u << 29) - 1;
constexpr std::uint32_t kWide = 1u << 29;
constexpr unsigned kFoldedShift = 30;

bool latin1(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x100)
            return false;
    return true;
}

bool ascii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t loweredAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether `folded` is `text` with A to Z lowered.
bool isLoweredAscii(QStringView folded, QStringView text)
{
    if (folded.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (folded[i].unicode() != loweredAscii(text[i].unicode()))
            return false;
    return true;
}

std::size_t hashOf(QStringView text)
{
    return qHash(text, 0);
}

} // namespace

FindTexts::Id FindTexts::intern(QStringView folded, QStringView caseKept)
{
    if ((m_at.size() + 1) * 10 > m_slots.size() * 7)
        grow();
    const std::size_t slot = slotOf(folded, caseKept, hashOf(caseKept));
    if (m_slots[slot] != 0)
        return m_slots[slot] - 1;
    const Id id = Id(m_at.size());
    const Folded form = folded == caseKept                    ? Folded::same
        : ascii(caseKept) && isLoweredAscii(folded, caseKept) ? Folded::asciiLowered
                                                              : Folded::held;
    m_at.push_back(store(caseKept, form));
    if (form == Folded::held)
        store(folded, Folded::same);
    m_slots[slot] = id + 1;
    return id;
}

QStringView FindTexts::text(Id id, bool caseKept, QString& scratch) const
{
    const std::uint32_t at = m_at[id];
    const Header kept = header(at);
    if (caseKept || kept.folded == Folded::same)
        return read(at, false, scratch);
    if (kept.folded == Folded::asciiLowered)
        return read(at, true, scratch);
    const std::uint32_t units = kept.wide ? 2 * kept.length : kept.length;
    return read((at + 4 + units + 1) & ~1u, false, scratch);
}

QString FindTexts::folded(Id id) const
{
    QString scratch;
    return text(id, false, scratch).toString();
}

QString FindTexts::caseKept(Id id) const
{
    QString scratch;
    return text(id, true, scratch).toString();
}

std::size_t FindTexts::bytes() const
{
    return m_bytes.capacity() + m_at.capacity() * sizeof(std::uint32_t) + m_slots.capacity() * sizeof(Id);
}

void FindTexts::squeeze()
{
    m_bytes.shrink_to_fit();
    m_at.shrink_to_fit();
}

FindTexts::Header FindTexts::header(std::uint32_t at) const
{
    std::uint32_t word = 0;
    std::memcpy(&word, m_bytes.data() + at, sizeof(word));
    return Header { word & kLengthMask, bool(word & kWide), Folded(word >> kFoldedShift) };
}

QStringView FindTexts::read(std::uint32_t at, bool lowered, QString& scratch) const
{
    const Header held = header(at);
    const std::uint8_t* units = m_bytes.data() + at + 4;
    const auto length = qsizetype(held.length);
    if (held.wide && !lowered)
        return QStringView(reinterpret_cast<const char16_t*>(units), length);
    if (scratch.size() != length)
        scratch.resize(length);
    char16_t* out = reinterpret_cast<char16_t*>(scratch.data());
    if (held.wide) {
        std::memcpy(out, units, std::size_t(length) * 2);
        for (qsizetype i = 0; i < length; ++i)
            out[i] = loweredAscii(out[i]);
    } else if (lowered) {
        for (qsizetype i = 0; i < length; ++i)
            out[i] = loweredAscii(units[i]);
    } else {
        for (qsizetype i = 0; i < length; ++i)
            out[i] = units[i];
    }
    return QStringView(out, length);
}

std::uint32_t FindTexts::store(QStringView text, Folded folded)
{
    // Units of two bytes start at an even place.
    if (m_bytes.size() % 2)
        m_bytes.push_back(0);
    const auto at = std::uint32_t(m_bytes.size());
    const bool wide = !latin1(text);
    const std::uint32_t word = (std::uint32_t(text.size()) & kLengthMask) | (wide ? kWide : 0)
        | std::uint32_t(folded) << kFoldedShift;
    m_bytes.resize(m_bytes.size() + 4 + std::size_t(text.size()) * (wide ? 2 : 1));
    std::uint8_t* out = m_bytes.data() + at;
    std::memcpy(out, &word, sizeof(word));
    if (wide)
        std::memcpy(out + 4, text.utf16(), std::size_t(text.size()) * 2);
    else
        for (qsizetype i = 0; i < text.size(); ++i)
            out[4 + i] = std::uint8_t(text[i].unicode());
    return at;
}

bool FindTexts::holds(std::uint32_t at, QStringView text) const
{
    const Header held = header(at);
    if (held.length != std::uint32_t(text.size()))
        return false;
    const std::uint8_t* units = m_bytes.data() + at + 4;
    if (held.wide)
        return std::memcmp(units, text.utf16(), std::size_t(text.size()) * 2) == 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() != units[i])
            return false;
    return true;
}

bool FindTexts::sameTexts(Id id, QStringView folded, QStringView caseKept) const
{
    const std::uint32_t at = m_at[id];
    if (!holds(at, caseKept))
        return false;
    const Header kept = header(at);
    switch (kept.folded) {
    case Folded::same:
        return folded == caseKept;
    case Folded::asciiLowered:
        return isLoweredAscii(folded, caseKept);
    case Folded::held:
        break;
    }
    const std::uint32_t units = kept.wide ? 2 * kept.length : kept.length;
    return holds((at + 4 + units + 1) & ~1u, folded);
}

std::size_t FindTexts::slotOf(QStringView folded, QStringView caseKept, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Id held = m_slots[slot];
        if (held == 0 || sameTexts(held - 1, folded, caseKept))
            return slot;
    }
}

void FindTexts::grow()
{
    std::vector<Id> slots(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    QString scratch;
    for (Id id = 0; id < Id(m_at.size()); ++id) {
        std::size_t slot = hashOf(text(id, true, scratch)) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = id + 1;
    }
    m_slots = std::move(slots);
}

} // namespace vt
