/*
 * Remembers for each kept term which texts were tried and which matched, in one bit array per term
 * that the threads share. The constructor and each Reader walk the tree with the same collect(),
 * so the nth pattern on either side belongs to the nth array. term() then finds a pattern by its
 * address, and matches() answers from the bits or searches and records the result.
 */
#include "find/FindAnswers.h"

#include <algorithm>
#include <functional>

namespace vt::FindQuery {

namespace {

// The text terms' patterns in the order of the tree, as far as `limit`.
void collect(const Node& node, std::vector<const TextPattern*>& patterns, std::size_t limit)
{
    if (patterns.size() >= limit)
        return;
    if (node.kind == Node::Kind::text && node.pattern)
        patterns.push_back(node.pattern.get());
    for (const Node& child : node.children)
        collect(child, patterns, limit);
}

} // namespace

FindAnswers::FindAnswers(const Node& query, const FindTexts& texts)
    : m_texts(texts)
    , m_words((texts.size() * 2 + 63) / 64)
{
    // 33 texts need 66 bits, so (66 + 63) / 64 = 2 words. Without texts the division below would
    // be by zero.
    if (m_words == 0)
        return;
    std::vector<const TextPattern*> patterns;
    // A million texts take 31,250 words or 250,000 bytes a term, so 33 terms are kept.
    collect(query, patterns, kMaxBytes / (m_words * sizeof(std::uint64_t)));
    m_bits.reserve(patterns.size());
    for (std::size_t i = 0; i < patterns.size(); ++i)
        m_bits.push_back(std::make_unique<std::atomic<std::uint64_t>[]>(m_words)); // zeroed
}

FindAnswers::Reader::Reader(FindAnswers& answers, const Node& query)
    : m_answers(answers)
{
    std::vector<const TextPattern*> patterns;
    collect(query, patterns, answers.m_bits.size());
    for (std::size_t i = 0; i < patterns.size(); ++i)
        m_terms.push_back(Term { patterns[i], answers.m_bits[i].get() });
    // std::less gives a total order for unrelated pointers, which a plain < does not promise.
    std::sort(m_terms.begin(), m_terms.end(),
        [](const Term& a, const Term& b) { return std::less<>()(a.pattern, b.pattern); });
}

FindAnswers::Reader::Term* FindAnswers::Reader::term(const TextPattern& pattern)
{
    const auto found = std::lower_bound(m_terms.begin(), m_terms.end(), &pattern,
        [](const Term& term, const TextPattern* p) { return std::less<>()(term.pattern, p); });
    return found != m_terms.end() && found->pattern == &pattern ? &*found : nullptr;
}

bool FindAnswers::Reader::matches(
    const TextPattern& pattern, const Term* term, FindTexts::Id text, const FindStop& stop)
{
    const auto value = [&] { return m_answers.m_texts.text(text, pattern.matchCase, m_scratch); };
    if (!term)
        return pattern.matchesText(value(), stop);
    // Text 33 is in word 1 at shift 2. Relaxed order is enough, since both bits are set in one
    // atomic step and no other data depends on them.
    std::atomic<std::uint64_t>& word = term->bits[text / 32];
    const unsigned shift = (text % 32) * 2;
    const std::uint64_t known = word.load(std::memory_order_relaxed) >> shift;
    if (known & 1)
        return known & 2;
    const bool found = pattern.matchesText(value(), stop);
    // A search cut short by the stop answers nothing worth keeping.
    if (!stop.stopped())
        word.fetch_or((found ? 3ull : 1ull) << shift, std::memory_order_relaxed);
    return found;
}

} // namespace vt::FindQuery
