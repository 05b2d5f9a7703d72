#include "find/FindPlan.h"

#include "find/FindMatcher.h"

#include <algorithm>
#include <functional>
#include <span>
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

// Texts of this many holders or fewer are tried only for a wanted holder.
constexpr std::size_t kFewHolders = 4;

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

// Tries one text term on the texts, for the entries in `within` (none: all);
// the entries outside it it leaves as they come. None once the stop has come.
using TryTerm = std::function<std::optional<Kept>(std::size_t term, const Entries* within)>;

struct Combine {
    const QList<int>& searchIn;
    const FindIndex& index;
    const TryTerm& tryTerm;
    std::size_t nextTerm = 0;
    bool halted = false;

    // `within`: the entries the caller keeps at most; the others may be left as they come.
    std::optional<Kept> of(const Node& node, const Entries* within)
    {
        switch (node.kind) {
        case Node::Kind::andAll: {
            std::optional<Kept> kept;
            bool exact = true;
            for (const Node& child : node.children) {
                std::optional<Kept> entries = of(child, kept ? &kept->entries : within);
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
                const std::optional<Kept> entries = of(child, within);
                if (entries)
                    unite(kept.entries, entries->entries);
                every = every || !entries;
                kept.exact = kept.exact && entries && entries->exact;
            }
            return every ? std::nullopt : std::optional(std::move(kept));
        }
        case Node::Kind::text: {
            if (!node.pattern)
                return std::nullopt;
            const std::size_t term = nextTerm++;
            if (halted || !narrows(node, searchIn))
                return std::nullopt;
            std::optional<Kept> kept = tryTerm(term, within);
            halted = halted || !kept;
            return kept;
        }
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
    if (!index.hasHolders())
        return std::nullopt;
    const std::size_t threads = trees.size();
    std::vector<std::vector<const Node*>> terms(threads);
    for (std::size_t t = 0; t < threads; ++t)
        collect(*trees[t], terms[t]);
    const std::size_t words = (std::size_t(index.size()) + 63) / 64;
    const std::size_t texts = index.texts().size();
    // Each thread tries the term on its share of the texts, into entries of its own.
    const TryTerm tryTerm = [&](std::size_t j, const Entries* within) -> std::optional<Kept> {
        std::vector<Kept> found(threads);
        // Threads that stopped before the end; their entries are not whole.
        std::vector<std::uint8_t> halted(threads, 0);
        const auto share = [&](std::size_t t) {
            FindAnswers::Reader& reader = *readers[t];
            const Node& term = *terms[t][j];
            Kept& kept = found[t];
            kept.entries.assign(words, 0);
            const std::uint64_t searched = searchedKeys(term, searchIn).first;
            const TextPattern& pattern = *term.pattern;
            FindAnswers::Reader::Term* answers = reader.term(pattern);
            const auto first = FindTexts::Id(texts * t / threads);
            const auto last = FindTexts::Id(texts * (t + 1) / threads);
            for (FindTexts::Id id = first; id < last; ++id) {
                if ((id - first) % 1024 == 0 && stop.stopped()) {
                    halted[t] = 1;
                    return;
                }
                const std::uint64_t keys = index.keysOf(id);
                if (!(keys & searched))
                    continue;
                const std::span<const std::uint32_t> holders = index.holders(id);
                // A text of few holders, none of them wanted, is not tried:
                // most of a catalog's texts are names of one file each.
                if (within && holders.size() <= kFewHolders
                    && std::none_of(holders.begin(), holders.end(),
                        [&](std::uint32_t holder) { return (*within)[holder / 64] >> (holder % 64) & 1; }))
                    continue;
                // Asked above, not for each text: a search is no longer than its text.
                if (!reader.matches(pattern, answers, id, {}))
                    continue;
                // A text held under other keys too may be held only under those.
                kept.exact = kept.exact && !(keys & ~searched);
                for (const std::uint32_t holder : holders)
                    kept.entries[holder / 64] |= std::uint64_t(1) << (holder % 64);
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
        Kept kept = std::move(found.front());
        for (std::size_t t = 1; t < threads; ++t) {
            unite(kept.entries, found[t].entries);
            kept.exact = kept.exact && found[t].exact;
        }
        return kept;
    };
    Combine combine { searchIn, index, tryTerm };
    std::optional<Kept> kept = combine.of(*trees.front(), nullptr);
    return combine.halted ? std::nullopt : kept;
}

} // namespace vt::FindQuery::FindPlan
