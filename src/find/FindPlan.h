#pragma once

#include "find/FindAnswers.h"
#include "find/FindIndex.h"
#include "find/FindNode.h"
#include "find/FindStop.h"

#include <QList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vt::FindQuery {

// Which entries of a find index a query may match, read off the index rather
// than record by record: a text term keeps the holders of the texts it matches
// under its keys, a rating term the entries of a rating it holds for; AND keeps
// what all its terms keep, OR what any keeps. A negated term, a position, a
// date and every other term keep every entry. What is kept holds every match:
// each kept entry's record is still matched in full, unless the entries are
// exactly the matches: terms of texts and ratings alone, under AND and OR,
// whose texts are held under no key the term does not search.
namespace FindPlan {

// One bit an entry, in 64-bit words.
using Entries = std::vector<std::uint64_t>;
struct Kept {
    Entries entries;
    bool exact = true; // the entries are the matches
};

// The entries to match, or none when every entry may match or the index
// holds no holders (FindIndex::wantHolders). `trees` are the
// query and a copy of it for each further thread, `readers` their readers of
// the run's answers, which the texts tried here fill; the texts are shared out
// among that many threads. None too once the stop has come; it is asked
// before each term and every so many texts, and the caller asks it after.
std::optional<Kept> entries(const std::vector<const Node*>& trees,
    const std::vector<FindAnswers::Reader*>& readers, const QList<int>& searchIn, const FindIndex& index,
    const FindStop& stop);

} // namespace FindPlan
} // namespace vt::FindQuery
