#pragma once

#include "library/UnfinishedAdd.h"

#include <optional>

namespace vt::test {

// A folder source of an unfinished add, done or not.
inline UnfinishedAdd::Source folder(const QString& path, std::optional<bool> done = std::nullopt)
{
    return UnfinishedAdd::Source { path, std::nullopt, true, done };
}

// An unfinished add of these sources, 40 files in all, started (and updated) at
// the given seconds.
inline UnfinishedAdd record(
    QList<UnfinishedAdd::Source> sources, double started = 100, std::optional<double> updated = {})
{
    UnfinishedAdd made;
    made.sources = std::move(sources);
    made.total = 40;
    made.started = PlistDate { started };
    if (updated)
        made.updated = PlistDate { *updated };
    return made;
}

} // namespace vt::test
