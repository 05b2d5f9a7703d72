/*
 * Chooses the next step of the question about an unfinished add from a snapshot of facts and the
 * number of earlier tries, keeping no state itself; conditions that end the matter at once are
 * tested before those that wait.
 */
#include "catalog/UnfinishedAddAsk.h"

namespace vt::UnfinishedAddAsk {

bool hasPendingSource(const UnfinishedAdd& record)
{
    for (const UnfinishedAdd::Source& source : record.sources)
        if (!source.done.value_or(false))
            return true;
    return false;
}

Step next(const Facts& facts, int tries)
{
    if (!facts.record || !hasPendingSource(*facts.record))
        return Step::stop;
    if (facts.scanning) // an add is running already
        return Step::stop;
    if (!facts.hasWindow)
        return Step::stop;
    if (facts.windowHasSheet || !facts.windowVisible)
        return tries > lastBlockedTry ? Step::stop : Step::retry;
    // Tries 0 to 19 wait, about 10 s at 0.5 s each; from try 20 the rule goes on without the
    // count.
    if (tries < countTries && !facts.totalCounted)
        return Step::retry;
    const UnfinishedAdd& record = *facts.record;
    if (record.total && facts.addedSoFar && facts.addedSoFar(record) >= *record.total)
        return Step::clearRecord;
    return Step::ask;
}

} // namespace vt::UnfinishedAddAsk
