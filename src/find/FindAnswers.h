#pragma once

#include "find/FindNode.h"
#include "find/FindStop.h"
#include "find/FindTexts.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vt::FindQuery {

// What one run found out of the find index's texts for each text term: a
// folder, camera or word that thousands of items share is tried once per term,
// not once per item. Kept for the run only; the threads of a run share it,
// each through a Reader over its own copy of the tree.
class FindAnswers {
public:
    // The answers of the terms of `query` over `texts`. Only the first terms
    // are kept, within a bound of memory; the others are tried every time.
    FindAnswers(const Node& query, const FindTexts& texts);

    // One thread's view: `query` is the tree that thread matches, the one
    // given above or an ownCopy() of it, so that its terms come in the same
    // order.
    class Reader {
    public:
        Reader(FindAnswers& answers, const Node& query);
        // Whether these are the texts the answers are of.
        bool covers(const FindTexts& texts) const { return &texts == &m_answers.m_texts; }

        // What the reader keeps of one term: its answers, and the keys it
        // searches, worked out once by its first record.
        struct Term {
            const TextPattern* pattern = nullptr;
            std::atomic<std::uint64_t>* bits = nullptr;
            bool keysKnown = false;
            std::uint64_t keys = 0; // text keys, one bit each
            bool gps = false; // the position is searched
        };
        // None for a term whose answers are not kept.
        Term* term(const TextPattern& pattern);
        // Whether the pattern matches the text; `term` is its term().
        bool matches(const TextPattern& pattern, const Term* term, FindTexts::Id text, const FindStop& stop);

    private:
        FindAnswers& m_answers;
        // The kept terms, by the address of their pattern.
        std::vector<Term> m_terms;
        QString m_scratch;
    };

    static constexpr std::size_t kMaxBytes = 8 << 20;

private:
    const FindTexts& m_texts;
    // Two bits a text: tried, and matched.
    std::vector<std::unique_ptr<std::atomic<std::uint64_t>[]>> m_bits;
    std::size_t m_words = 0;
};

} // namespace vt::FindQuery
