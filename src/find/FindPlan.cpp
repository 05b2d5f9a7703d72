#include "find/FindPlan.h"

#include "find/FindMatcher.h"

#include <algorithm>
#include <thread>

namespace vt::FindQuery::FindPlan {

namespace {

// The text terms the plan reads, in the order of the tree: none under a NOT.
void collect(const Node& node, std::vector<const Node*>& terms)
{
    if (node.kind == Node::Kind::negate)
        return;
    if (node.kind == Node::Kind::text && node.pattern)
        terms.push_back(&node);
    for (const Node& child : node.children)
        collect(child, terms);
}

// A term narrows the entries unless a position it reads as could match an
// item whatever its texts.
bool narrows(const Node& term, const QList<int>& searchIn)
{
    return !(searchedKeys(term, searchIn).second && term.pattern->gps);
}

void intersect(Entries& into, const Entries& other)
{
    for (std::size_t w = 0; w < into.size(); ++w)
        into[w] &= other[w];
}

void unite(Entries& into, const Entries& other)
{
    for (std::size_t w = 0; w < into.size(); ++w)
        into[w] |= other[w];
}

struct Combine {
    const QList<int>& searchIn;
    const FindIndex& index;
    std::vector<std::optional<Kept>>& termKept;
    std::size_t nextTerm = 0;

    std::optional<Kept> of(const Node& node)
    {
        switch (node.kind) {
        case Node::Kind::andAll: {
            std::optional<Kept> kept;
            bool exact = true;
            for (const Node& child : node.children) {
                std::optional<Kept> entries = of(child);
                exact = exact && entries && entries->exact;
                if (!entries)
                    continue;
                if (kept)
                    intersect(kept->entries, entries->entries);
                else
                    kept = std::move(entries);
            }
            if (kept)
                kept->exact = exact;
            return kept;
        }
        case Node::Kind::orAny: {
            Kept kept { Entries(words(), 0), true };
            bool every = false;
            for (const Node& child : node.children) {
                const std::optional<Kept> entries = of(child);
                if (entries)
                    unite(kept.entries, entries->entries);
                every = every || !entries;
                kept.exact = kept.exact && entries && entries->exact;
            }
            return every ? std::nullopt : std::optional(std::move(kept));
        }
        case Node::Kind::text:
            if (!node.pattern)
                return std::nullopt;
            return std::move(termKept[nextTerm++]);
        case Node::Kind::number:
            if (node.key == FindRecord::rating)
                return rated(node);
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::size_t words() const { return (std::size_t(index.size()) + 63) / 64; }

    Kept rated(const Node& node) const
    {
        Kept kept { Entries(words(), 0), true };
        for (qsizetype i = 0; i < index.size(); ++i) {
            const std::optional<int> rating = index.rating(i);
            kept.exact = kept.exact && rating;
            if (!rating || numberHolds(node, double(*rating)))
                kept.entries[std::size_t(i) / 64] |= std::uint64_t(1) << (i % 64);
        }
        return kept;
    }
};

} // namespace

std::optional<Kept> entries(const std::vector<const Node*>& trees,
    const std::vector<FindAnswers::Reader*>& readers, const QList<int>& searchIn, const FindIndex& index,
    const FindStop& stop)
{
    const std::size_t threads = trees.size();
    std::vector<std::vector<const Node*>> terms(threads);
    for (std::size_t t = 0; t < threads; ++t)
        collect(*trees[t], terms[t]);
    const std::size_t termCount = terms.front().size();
    std::vector<std::optional<Kept>> termKept(termCount);
    if (termCount == 0)
        return Combine { searchIn, index, termKept }.of(*trees.front());
    const std::size_t words = (std::size_t(index.size()) + 63) / 64;
    // Each thread tries every term on its share of the texts, into entries of its own.
    std::vector<std::vector<Kept>> found(threads);
    const std::size_t texts = index.texts().size();
    // Threads that stopped before the end; their entries are not whole.
    std::vector<std::uint8_t> halted(threads, 0);
    const auto share = [&](std::size_t t) {
        FindAnswers::Reader& reader = *readers[t];
        std::vector<Kept>& mine = found[t];
        mine.resize(termCount);
        const auto first = FindTexts::Id(texts * t / threads);
        const auto last = FindTexts::Id(texts * (t + 1) / threads);
        for (std::size_t j = 0; j < termCount; ++j) {
            const Node& term = *terms[t][j];
            if (!narrows(term, searchIn))
                continue;
            Kept& kept = mine[j];
            kept.entries.assign(words, 0);
            const std::uint64_t searched = searchedKeys(term, searchIn).first;
            const TextPattern& pattern = *term.pattern;
            FindAnswers::Reader::Term* answers = reader.term(pattern);
            for (FindTexts::Id id = first; id < last; ++id) {
                if ((id - first) % 1024 == 0 && stop.stopped()) {
                    halted[t] = 1;
                    return;
                }
                const std::uint64_t keys = index.keysOf(id);
                if (!(keys & searched))
                    continue;
                // Asked above, not for each text: a search is no longer than its text.
                if (!reader.matches(pattern, answers, id, {}))
                    continue;
                // A text held under other keys too may be held only under those.
                kept.exact = kept.exact && !(keys & ~searched);
                for (const std::uint32_t holder : index.holders(id))
                    kept.entries[holder / 64] |= std::uint64_t(1) << (holder % 64);
            }
        }
    };
    std::vector<std::thread> others;
    for (std::size_t t = 1; t < threads; ++t)
        others.emplace_back(share, t);
    share(0);
    for (std::thread& other : others)
        other.join();
    if (std::find(halted.begin(), halted.end(), 1) != halted.end())
        return std::nullopt;

    for (std::size_t j = 0; j < termCount; ++j) {
        if (!narrows(*terms.front()[j], searchIn))
            continue;
        termKept[j] = std::move(found.front()[j]);
        for (std::size_t t = 1; t < threads; ++t) {
            unite(termKept[j]->entries, found[t][j].entries);
            termKept[j]->exact = termKept[j]->exact && found[t][j].exact;
        }
    }
    return Combine { searchIn, index, termKept }.of(*trees.front());
}

} // namespace vt::FindQuery::FindPlan
