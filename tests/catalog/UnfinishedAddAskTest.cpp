/*
 * Checks the decision whether to ask about an add that was left unfinished.
 * UnfinishedAddAsk::next() gets a set of facts and the number of tries so far, and answers with
 * stop, retry, ask or clearRecord. The tests start from freeWindow(), where asking is the right
 * answer, and change single facts to reach the other steps. The last test covers the count that
 * feeds the decision, taken from an ImageLibrary.
 */
#include "catalog/UnfinishedAddAsk.h"
#include "library/ImageLibrary.h"

#include <gtest/gtest.h>

using namespace vt;
using Step = UnfinishedAddAsk::Step;

namespace {

// Leaving done empty makes the source count as pending, just as in a record where it was never
// set.
UnfinishedAdd::Source source(const char* path, bool isFolder, std::optional<bool> done = std::nullopt)
{
    UnfinishedAdd::Source s;
    s.path = QString::fromUtf8(path);
    s.isFolder = isFolder;
    s.done = done;
    return s;
}

// One pending folder beside one finished file, so the record as it stands still has something to
// ask about.
UnfinishedAdd record(std::optional<qint64> total = std::nullopt)
{
    UnfinishedAdd add;
    add.sources = { source("/p/Trips", true), source("/p/x.jpg", false, true) };
    add.total = total;
    return add;
}

// A visible window without a sheet, the total counted, nothing added yet.
UnfinishedAddAsk::Facts freeWindow(std::optional<UnfinishedAdd> add = record())
{
    UnfinishedAddAsk::Facts facts;
    facts.record = std::move(add);
    facts.hasWindow = true;
    facts.windowVisible = true;
    facts.totalCounted = true;
    facts.addedSoFar = [](const UnfinishedAdd&) -> qint64 { return 0; };
    return facts;
}

} // namespace

TEST(UnfinishedAddAsk, NothingIsAskedWithoutAPendingSourceOrWhileAnAddRuns)
{
    EXPECT_EQ(UnfinishedAddAsk::next(freeWindow(std::nullopt), 0), Step::stop);
    UnfinishedAdd allDone = record();
    allDone.sources = { source("/p/Trips", true, true), source("/p/x.jpg", false, true) };
    EXPECT_EQ(UnfinishedAddAsk::next(freeWindow(allDone), 0), Step::stop);
    UnfinishedAdd noSources = record();
    noSources.sources.clear();
    EXPECT_EQ(UnfinishedAddAsk::next(freeWindow(noSources), 0), Step::stop);

    // An add in progress stops the asking outright; it is not a state to retry.
    UnfinishedAddAsk::Facts scanning = freeWindow();
    scanning.scanning = true;
    EXPECT_EQ(UnfinishedAddAsk::next(scanning, 0), Step::stop);
    UnfinishedAddAsk::Facts noWindow = freeWindow();
    noWindow.hasWindow = false;
    noWindow.windowVisible = false;
    EXPECT_EQ(UnfinishedAddAsk::next(noWindow, 0), Step::stop);
}

TEST(UnfinishedAddAsk, ABlockedWindowIsWaitedForSixHundredTries)
{
    UnfinishedAddAsk::Facts sheet = freeWindow();
    sheet.windowHasSheet = true;
    UnfinishedAddAsk::Facts hidden = freeWindow();
    hidden.windowVisible = false;
    for (const UnfinishedAddAsk::Facts& blocked : { sheet, hidden }) {
        // The limit is exclusive: try 599 still waits and try 600 gives up, for a sheet and for a
        // hidden window alike.
        EXPECT_EQ(UnfinishedAddAsk::next(blocked, 0), Step::retry);
        EXPECT_EQ(UnfinishedAddAsk::next(blocked, 599), Step::retry);
        EXPECT_EQ(UnfinishedAddAsk::next(blocked, 600), Step::stop);
    }
    // Tries spent waiting for the sheet count against the wait for the total.
    UnfinishedAddAsk::Facts uncounted = freeWindow();
    // At try 400 the 20 tries allowed for the total are long past, so it asks at once without one.
    uncounted.totalCounted = false;
    EXPECT_EQ(UnfinishedAddAsk::next(uncounted, 400), Step::ask);
}

TEST(UnfinishedAddAsk, AVisibleWindowWaitsTwentyTriesForTheTotal)
{
    UnfinishedAddAsk::Facts uncounted = freeWindow();
    uncounted.totalCounted = false;
    // Tries 0 to 19 wait for the total, and try 20 asks without it. Once the total is counted, as
    // in the last check, even try 0 asks.
    EXPECT_EQ(UnfinishedAddAsk::next(uncounted, 0), Step::retry);
    EXPECT_EQ(UnfinishedAddAsk::next(uncounted, 19), Step::retry);
    EXPECT_EQ(UnfinishedAddAsk::next(uncounted, 20), Step::ask);
    EXPECT_EQ(UnfinishedAddAsk::next(freeWindow(), 0), Step::ask);
}

TEST(UnfinishedAddAsk, AnAddWhoseItemsReachTheTotalIsClearedWithoutAsking)
{
    // The record is cleared when the items added are at least the total: 5 or 7 of 5 clear it, 4
    // of 5 asks, and 0 of 0 clears it too. Without a total nothing can count as complete, so even
    // 100 items lead to asking.
    const struct {
        std::optional<qint64> total;
        qint64 added;
        Step step;
    } cases[] = {
        { 5, 5, Step::clearRecord }, { 5, 7, Step::clearRecord }, { 5, 4, Step::ask },
        { 0, 0, Step::clearRecord },
        { std::nullopt, 100, Step::ask }, // no total: a root could not be counted
    };
    for (const auto& c : cases) {
        UnfinishedAddAsk::Facts facts = freeWindow(record(c.total));
        facts.addedSoFar = [added = c.added](const UnfinishedAdd&) { return added; };
        EXPECT_EQ(UnfinishedAddAsk::next(facts, 0), c.step) << c.added;
    }
}

TEST(UnfinishedAddAsk, AddedSoFarCountsItemsUnderThePendingSourcesOnce)
{
    UnfinishedAdd add;
    // The trailing slash on Ski must not keep its items from matching, and Done is finished, so
    // its items are left out.
    add.sources = { source("/p/Trips", true), source("/p/Ski/", true), source("/q/one.jpg", false),
        source("/p/Done", true, true) };
    ImageLibrary library;
    ImageLibrary::Items items;
    for (const char* path : {
             "/p/Trips/a.jpg", "/p/Trips/deep/b.jpg",
             "/p/Trips2/c.jpg", // a sibling whose name begins the same
             "/p/Ski/d.jpg", "/q/one.jpg", "/q/one.jpg.xmp",
             "/p/Done/e.jpg", // under a finished source
             "/p/Trips//f.jpg", // compared as canonical paths
         })
        items.append(ImageAsset(QUuid::createUuid(), QString::fromUtf8(path), QStringLiteral("jpg")));
    library.assets.set(items);
    // The five are a.jpg, deep/b.jpg and f.jpg under Trips, d.jpg under Ski, and one.jpg itself.
    // Left out are Trips2/c.jpg, Done/e.jpg and one.jpg.xmp, because a file source matches only
    // its exact path.
    EXPECT_EQ(library.addedSoFar(add), 5);
}
