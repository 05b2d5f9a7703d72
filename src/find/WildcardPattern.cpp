/*
 * Searches texts for a word with "*" and "?". The constructor cuts the word at white space into
 * stretches and each stretch at its stars into segments; search() cuts the text at white space too
 * and lays the stretches on neighbouring runs. matchesIn() then places the segments of one stretch
 * in one run, and a segment is found by one of two scans, depending on whether a "?" stands inside
 * it. A stopped search answers false like a failed one, so a caller who needs the difference must
 * ask the stop.
 */
#include "find/WildcardPattern.h"

#include <QChar>

#include <algorithm>

namespace vt::FindQuery {

namespace {

bool isSpace(char32_t c)
{
    return QChar::isSpace(c);
}

// How often a long scan asks its stop.
constexpr qsizetype kStopEvery = 4096;

// The text's scalars; an unpaired surrogate stands for itself. One buffer per
// thread: a find searches many texts.
const std::vector<char32_t>& scalarsOf(QStringView text)
{
    // The returned reference is good only until the next call on the same thread; search() calls
    // this once and is done with it before it returns.
    static thread_local std::vector<char32_t> scalars;
    scalars.clear();
    scalars.reserve(std::size_t(text.size()));
    const QChar* units = text.constData();
    for (qsizetype i = 0, n = text.size(); i < n;) {
        char32_t c = units[i].unicode();
        if (units[i].isHighSurrogate() && i + 1 < n && units[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(units[i], units[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        scalars.push_back(c);
    }
    return scalars;
}

} // namespace

WildcardPattern::Segment::Segment(std::vector<char32_t> scalars)
    : m_scalars(std::move(scalars))
{
    const auto first = std::find_if(m_scalars.begin(), m_scalars.end(), [](char32_t c) { return c != U'?'; });
    const auto last
        = std::find_if(m_scalars.rbegin(), m_scalars.rend(), [](char32_t c) { return c != U'?'; });
    if (first == m_scalars.end())
        return;
    m_lead = first - m_scalars.begin();
    m_core.assign(first, last.base());
    m_hasAny = std::find(m_core.begin(), m_core.end(), U'?') != m_core.end();
    const qsizetype n = qsizetype(m_core.size());
    if (!m_hasAny) {
        // For each place, the length of the longest beginning of the core that also ends there,
        // short of the whole: "abab" gives 0, 0, 1, 2. This holds only without "?", as "a" and "b"
        // both match "?" but not each other.
        m_border.assign(std::size_t(n), 0);
        for (qsizetype i = 1, k = 0; i < n; ++i) {
            while (k > 0 && m_core[std::size_t(i)] != m_core[std::size_t(k)])
                k = m_border[std::size_t(k - 1)];
            if (m_core[std::size_t(i)] == m_core[std::size_t(k)])
                ++k;
            m_border[std::size_t(i)] = k;
        }
        return;
    }
    // One bit per place of the core, 64 to a chunk: place 70 is bit 6 of the second chunk.
    m_chunks.resize(std::size_t((n + 63) / 64));
    for (qsizetype i = 0; i < n; ++i) {
        Chunk& chunk = m_chunks[std::size_t(i / 64)];
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        const char32_t c = m_core[std::size_t(i)];
        if (c == U'?') {
            chunk.any |= bit;
            continue;
        }
        // The characters stay sorted, as placesOf() searches them by halves; one that occurs again
        // adds its bit to the entry it has.
        const auto at = std::lower_bound(chunk.chars.begin(), chunk.chars.end(), c,
            [](const std::pair<char32_t, std::uint64_t>& entry, char32_t key) { return entry.first < key; });
        if (at != chunk.chars.end() && at->first == c)
            at->second |= bit;
        else
            chunk.chars.insert(at, { c, bit });
    }
}

// The places of the chunk that accept the character: its own and those of "?". In "a?b" the
// character "a" gives binary 011, "b" gives 110 and any other 010.
std::uint64_t WildcardPattern::Segment::Chunk::placesOf(char32_t c) const
{
    const auto at = std::lower_bound(chars.begin(), chars.end(), c,
        [](const std::pair<char32_t, std::uint64_t>& entry, char32_t key) { return entry.first < key; });
    return any | (at != chars.end() && at->first == c ? at->second : 0);
}

// Reads as many characters as the segment has, without a check: the caller must know that they are
// there.
bool WildcardPattern::Segment::matchesAt(const char32_t* text) const
{
    for (std::size_t i = 0; i < m_scalars.size(); ++i)
        if (m_scalars[i] != U'?' && m_scalars[i] != text[i])
            return false;
    return true;
}

qsizetype WildcardPattern::Segment::find(
    const char32_t* text, qsizetype from, qsizetype to, const FindStop& stop) const
{
    if (to - from < size())
        return -1;
    // Any characters will do, and the test above has made sure that there are enough.
    if (m_core.empty())
        return from;
    const qsizetype coreFrom = from + m_lead;
    const qsizetype coreTo = to - (size() - m_lead - qsizetype(m_core.size()));
    const qsizetype at
        = m_hasAny ? findWithAny(text, coreFrom, coreTo, stop) : findPlain(text, coreFrom, coreTo);
    return at < 0 ? -1 : at - m_lead;
}

// Knuth, Morris and Pratt: each character of the text is read once.
qsizetype WildcardPattern::Segment::findPlain(const char32_t* text, qsizetype from, qsizetype to) const
{
    const qsizetype n = qsizetype(m_core.size());
    qsizetype matched = 0;
    for (qsizetype i = from; i < to; ++i) {
        // On a mismatch falls back to the next shorter beginning that still fits, without going
        // back in the text.
        while (matched > 0 && m_core[std::size_t(matched)] != text[i])
            matched = m_border[std::size_t(matched - 1)];
        if (m_core[std::size_t(matched)] == text[i])
            ++matched;
        if (matched == n)
            return i - n + 1;
    }
    return -1;
}

// Shift-and: bit k of the state says that the core's first k + 1 places match
// the text ending here. Each character of the text costs one step per 64
// places that a match begun before it has reached: mostly one.
qsizetype WildcardPattern::Segment::findWithAny(
    const char32_t* text, qsizetype from, qsizetype to, const FindStop& stop) const
{
    const qsizetype n = qsizetype(m_core.size());
    // The bit of the core's last place within its last chunk: bit 5 for a core of 70 places.
    const std::uint64_t last = std::uint64_t(1) << ((n - 1) % 64);
    if (m_chunks.size() == 1) {
        const Chunk& chunk = m_chunks.front();
        std::uint64_t state = 0;
        for (qsizetype i = from; i < to; ++i) {
            // The shift moves each begun match on by a place, the 1 begins a new one here, and the
            // mask drops those the character does not fit. "a?b" over "axb" goes through 001, 010
            // and 100, and the last is a match starting at 0.
            state = ((state << 1) | 1) & chunk.placesOf(text[i]);
            if (state & last)
                return i - n + 1;
        }
        return -1;
    }
    std::vector<std::uint64_t> state(m_chunks.size(), 0);
    std::size_t reach = 1; // the chunks past it are empty
    for (qsizetype i = from; i < to; ++i) {
        if ((i - from) % kStopEvery == kStopEvery - 1 && stop.stopped())
            return -1;
        // Begins a new match in the first chunk, as the 1 does in the short form; from there on it
        // is the top bit handed to the next chunk.
        std::uint64_t carry = 1;
        for (std::size_t k = 0; k < reach; ++k) {
            const std::uint64_t out = state[k] >> 63;
            state[k] = ((state[k] << 1) | carry) & m_chunks[k].placesOf(text[i]);
            carry = out;
        }
        // A match crosses into a chunk that was empty until now, so only its first place can be
        // reached.
        if (carry && reach < m_chunks.size()) {
            state[reach] = m_chunks[reach].placesOf(text[i]) & 1;
            ++reach;
        }
        // Gives up emptied chunks at the end, which keeps the rule that every chunk past the reach
        // is zero; the first is always kept.
        while (reach > 1 && state[reach - 1] == 0)
            --reach;
        if (reach == m_chunks.size() && (state.back() & last))
            return i - n + 1;
    }
    return -1;
}

// "cam*ng" becomes one stretch with the segments "cam" and "ng" and a minimum of 5. There is
// always one stretch more than white space characters, and each stretch has at least one segment,
// which search() and matchesIn() rely on when they take the first or last.
WildcardPattern::WildcardPattern(const std::vector<char32_t>& scalars)
{
    m_stretches.clear();
    Stretch stretch;
    std::vector<char32_t> segment;
    const auto endSegment = [&] {
        stretch.minimum += qsizetype(segment.size());
        stretch.segments.emplace_back(std::move(segment));
        // After the move the segment must be emptied to be used again, and the stretch below is
        // renewed for the same reason.
        segment.clear();
    };
    const auto endStretch = [&] {
        endSegment();
        m_minimum += stretch.minimum;
        m_stretches.push_back(std::move(stretch));
        stretch = Stretch();
    };
    for (std::size_t i = 0; i < scalars.size(); ++i) {
        const char32_t c = scalars[i];
        if (c == U'*') {
            // A run of stars is one star.
            if (i == 0 || scalars[i - 1] != U'*')
                endSegment();
        } else if (isSpace(c)) {
            endStretch();
            m_spaces.push_back(c);
            ++m_minimum;
        } else {
            segment.push_back(c);
        }
    }
    endStretch();
}

bool WildcardPattern::matchesIn(const Stretch& stretch, const char32_t* text, qsizetype size, bool atStart,
    bool atEnd, const FindStop& stop)
{
    // Also makes sure that the unchecked reads of matchesAt() below stay within the run, and that
    // a first and a last segment tied to the edges do not overlap.
    if (size < stretch.minimum)
        return false;
    const std::vector<Segment>& segments = stretch.segments;
    const Segment& last = segments.back();
    if (segments.size() == 1) {
        // Tied to both edges without a star, the segment must fill the run exactly.
        if (atStart && atEnd)
            return size == last.size() && last.matchesAt(text);
        if (atStart || atEnd)
            return last.matchesAt(atStart ? text : text + size - last.size());
        return last.find(text, 0, size, stop) >= 0;
    }
    // Each segment at its first place after the one before: any later place
    // leaves the segments after it less room, never more.
    std::size_t first = 0;
    qsizetype position = 0;
    if (atStart) {
        if (!segments.front().matchesAt(text))
            return false;
        position = segments.front().size();
        first = 1;
    }
    // Keeps the room of a last segment tied to the end free, so that the ones before it cannot use
    // it up.
    const qsizetype end = atEnd ? size - last.size() : size;
    for (std::size_t i = first; i + 1 < segments.size(); ++i) {
        const qsizetype at = segments[i].find(text, position, end, stop);
        if (at < 0)
            return false;
        // The next segment starts behind this one: in "camping", "cam" ends at 3 and "ng" is then
        // found at 5.
        position = at + segments[i].size();
    }
    if (atEnd)
        return last.matchesAt(text + end);
    return last.find(text, position, size, stop) >= 0;
}

bool WildcardPattern::search(QStringView text, const FindStop& stop) const
{
    // A text holds at least as many UTF-16 units as characters.
    if (text.size() < m_minimum)
        return false;
    // Nothing but stars: true even for an empty text, which has no run for the loop below to try.
    if (m_spaces.empty() && m_minimum == 0)
        return true;
    const std::vector<char32_t>& scalars = scalarsOf(text);
    const char32_t* chars = scalars.data();
    const qsizetype n = qsizetype(scalars.size());

    // Between white space, or from one to the next: no wildcard matches white
    // space, so a word without any lies within one such run.
    if (m_spaces.empty()) {
        const Stretch& stretch = m_stretches.front();
        for (qsizetype start = 0; start < n;) {
            qsizetype end = start;
            while (end < n && !isSpace(chars[end]))
                ++end;
            if (matchesIn(stretch, chars + start, end - start, false, false, stop))
                return true;
            start = end + 1;
        }
        return false;
    }

    // A word's white space matches the text's own, so its stretches fall on runs
    // in a row: the first ends one, the ones between fill theirs, the last
    // begins one.
    std::vector<qsizetype> starts { 0 };
    std::vector<qsizetype> ends;
    for (qsizetype i = 0; i < n; ++i) {
        if (isSpace(chars[i])) {
            ends.push_back(i);
            starts.push_back(i + 1);
        }
    }
    ends.push_back(n);
    const std::size_t count = m_spaces.size();
    // Written as a sum because the sizes are unsigned: with fewer runs than stretches a difference
    // would wrap around, while this just does not enter the loop.
    for (std::size_t run = 0; run + count < starts.size(); ++run) {
        if (stop.stopped())
            return false;
        bool spaces = true;
        // Compared before the stretches as the cheaper test; it must be the very same character.
        for (std::size_t k = 0; k < count && spaces; ++k)
            spaces = chars[ends[run + k]] == m_spaces[k];
        if (!spaces)
            continue;
        bool all = true;
        for (std::size_t k = 0; k <= count && all; ++k) {
            const std::size_t at = run + k;
            // For "red b*n" in "a red barn", "red" must end the second run and "b*n" begin the
            // third. With two or more white space characters in the word, the stretches in the
            // middle are tied to both edges.
            all = matchesIn(
                m_stretches[k], chars + starts[at], ends[at] - starts[at], k > 0, k < count, stop);
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace vt::FindQuery
