#pragma once

#include "find/FindNode.h"
#include "find/FindRecord.h"

#include <QList>

namespace vt::FindQuery {

// Whether the record matches the tree; a text term without keys searches
// `searchIn`, the keys of the find bar's Search in choice. Pure; any thread.
bool matches(const Node& node, const FindRecord& record, const QList<int>& searchIn);

} // namespace vt::FindQuery
