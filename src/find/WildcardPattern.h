#pragma once

#include "find/FindStop.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <utility>
#include <vector>

namespace vt::FindQuery {

// A find word with wildcards, searched for anywhere in a text: "*" is any run
// of characters other than white space, none included, "?" one such
// character, every other character itself. Made once per query. A search
// finds the word's parts between stars one after the other, each read of the
// text once, so that however long the word, each character of the text costs
// a few steps: following every place of the word at every character, a word
// of 32,767 characters against a catalog's texts took minutes. A part with
// "?" inside costs one step per 64 places that a partial match has reached;
// a word holding white space, which typed words never do, is tried at each
// run of the text in turn. Any thread.
class WildcardPattern {
public:
    // Matches every text, as the empty word does.
    WildcardPattern() = default;
    explicit WildcardPattern(const std::vector<char32_t>& scalars);

    // Once the stop has come the answer means nothing and comes soon.
    bool search(QStringView text, const FindStop& stop = {}) const;

private:
    // A part between stars: characters and "?"s, of a fixed length, matched
    // in texts without white space, where "?" matches any character.
    class Segment {
    public:
        explicit Segment(std::vector<char32_t> scalars);
        qsizetype size() const { return qsizetype(m_scalars.size()); }
        // Whether it matches at `text`, which has room for it.
        bool matchesAt(const char32_t* text) const;
        // The start of its first match within [from, to) of `text`, or -1.
        qsizetype find(const char32_t* text, qsizetype from, qsizetype to, const FindStop& stop) const;

    private:
        // The same for the core, the segment without the "?"s at its ends:
        // those only ask for room.
        qsizetype findPlain(const char32_t* text, qsizetype from, qsizetype to) const;
        qsizetype findWithAny(const char32_t* text, qsizetype from, qsizetype to, const FindStop& stop) const;

        // 64 places of the segment, one bit each: the places a character
        // matches, "?" for any.
        struct Chunk {
            std::uint64_t any = 0;
            std::vector<std::pair<char32_t, std::uint64_t>> chars; // sorted
            std::uint64_t placesOf(char32_t c) const;
        };

        std::vector<char32_t> m_scalars;
        qsizetype m_lead = 0; // "?"s before the core
        std::vector<char32_t> m_core;
        bool m_hasAny = false;
        std::vector<qsizetype> m_border; // core without "?": the longest border of each prefix
        std::vector<Chunk> m_chunks; // core with "?"
    };

    // A part between white-space characters of the word: its segments, the
    // stars between them.
    struct Stretch {
        std::vector<Segment> segments;
        qsizetype minimum = 0;
    };

    // Whether the stretch matches in [0, size) of `text`, which holds no white
    // space, anchored at its start or end as asked.
    static bool matchesIn(const Stretch& stretch, const char32_t* text, qsizetype size, bool atStart,
        bool atEnd, const FindStop& stop);

    std::vector<Stretch> m_stretches { Stretch { { Segment(std::vector<char32_t>()) }, 0 } };
    std::vector<char32_t> m_spaces; // between the stretches
    qsizetype m_minimum = 0; // characters a match spans at least
};

} // namespace vt::FindQuery
