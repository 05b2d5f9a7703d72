#pragma once

#include "find/FindAnswers.h"
#include "find/FindNode.h"
#include "find/FindRecord.h"
#include "find/FindStop.h"

#include <QList>

#include <cstdint>
#include <optional>
#include <utility>

namespace vt::FindQuery {

// Whether the record matches the tree; a text term without keys searches
// `searchIn`, the keys of the find bar's Search in choice. Pure; any thread.
// The stop is asked before each term of an AND or OR and along a long
// wildcard search: once it has come the answer means nothing and comes soon.
// With `answers`, a text the run has tried a term on before is not tried again.
bool matches(const Node& node, const FindRecord& record, const QList<int>& searchIn,
    const FindStop& stop = {}, FindAnswers::Reader* answers = nullptr);

// The text keys a text term searches, one bit each, and whether it searches
// the position.
std::pair<std::uint64_t, bool> searchedKeys(const Node& node, const QList<int>& searchIn);
// Whether a number term holds for the value.
bool numberHolds(const Node& node, double value);

// The parts of a record a tree reads (FindRecord::Part bits): the fixed
// values and numbers, the capture date, the texts.
struct Needs {
    std::uint8_t parts = 0;
};
Needs needs(const Node& node);

// The answer from the parts the record has built so far, or none while a part
// still unbuilt could change it: "date:2019 cat" is false for an item of 2018
// whatever its texts. With every part built it is the answer of matches().
// The stop and the answers as for matches().
std::optional<bool> decide(const Node& node, const FindRecord& record, const QList<int>& searchIn,
    const FindStop& stop = {}, FindAnswers::Reader* answers = nullptr);

} // namespace vt::FindQuery
