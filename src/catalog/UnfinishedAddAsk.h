#pragma once

#include "library/UnfinishedAdd.h"

#include <chrono>
#include <functional>
#include <optional>

namespace vt {

// When an opened catalog asks whether to finish an add that did not finish:
// once the window shows without a sheet and the add's total has been counted,
// retrying every 0.5 s. Rules only; the catalog's questions carry them out.
namespace UnfinishedAddAsk {

inline constexpr std::chrono::milliseconds retryDelay { 500 };
// A window that is hidden or shows a sheet is waited for while tries stay at
// most this (600 tries of 0.5 s).
inline constexpr int lastBlockedTry = 599;
// A visible window waits this many tries for the total count.
inline constexpr int countTries = 20;

// What the rule reads of the catalog and its window at one try.
struct Facts {
    std::optional<UnfinishedAdd> record;
    bool scanning = false;
    bool hasWindow = false;
    bool windowVisible = false;
    bool windowHasSheet = false;
    bool totalCounted = false;
    // The number of the catalog's items under the record's sources.
    std::function<qint64(const UnfinishedAdd&)> addedSoFar;
};

enum class Step {
    stop, // nothing to ask, or no longer
    retry, // try again after the delay, with one try more
    clearRecord, // the add had in fact finished: clear the record, ask nothing
    ask, // ask the user whether to finish the add
};

Step next(const Facts& facts, int tries);

// Whether a record still has a source that is not done.
bool hasPendingSource(const UnfinishedAdd& record);

} // namespace UnfinishedAddAsk
} // namespace vt
