#include "FindItems.h"

#include "find/FindRun.h"
#include "find/FindSearchIns.h"
#include "find/FindWords.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFilter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>

namespace vt {
namespace {

// A find run whose waits and background jobs the test releases by hand.
struct Fixture {
    Fixture()
    {
        QLocale::setDefault(QLocale::c());
        run.wait = [this](double seconds, std::function<void()> work) {
            waits.push_back({ seconds, std::move(work) });
        };
        run.background = [this](std::function<void()> work) { jobs.push_back(std::move(work)); };
        camping = titled(QStringLiteral("/p/camping.jpg"), QStringLiteral("camping by the lake"));
        lake = titled(QStringLiteral("/p/lake.jpg"), QStringLiteral("lake at dawn"));
        red = titled(QStringLiteral("/p/red.jpg"), QStringLiteral("camping in red"));
        red.setLabel(LabelColor::red);
        library.assets.set({ camping, lake, red });
    }
    ~Fixture() { QLocale::setDefault(QLocale::system()); }

    static ImageAsset titled(const QString& path, const QString& title)
    {
        return test::findItem(path, [&](AssetMetadata&, ExtendedMetadata& e) { e.setTitle(title); });
    }

    // The waits that are due, in order.
    void elapse()
    {
        while (!waits.empty()) {
            auto work = std::move(waits.front().second);
            waits.pop_front();
            work();
        }
    }
    // Runs the oldest held job; its result comes back on the main thread.
    void runJob(std::size_t index = 0)
    {
        auto job = std::move(jobs[index]);
        jobs.erase(jobs.begin() + qsizetype(index));
        job();
    }
    bool settle(std::uint64_t published)
    {
        return test::waitUntil([&] { return run.published() >= published; });
    }
    QList<QUuid> shown() const
    {
        QList<QUuid> ids;
        for (const ImageAsset& item : library.cachedDisplayedAssets())
            ids << item.id();
        return ids;
    }
    // Lets queued deliveries arrive.
    static void drain() { QCoreApplication::processEvents(); }

    ImageLibrary library;
    FindRun run { library };
    std::deque<std::pair<double, std::function<void()>>> waits;
    std::vector<std::function<void()>> jobs;
    ImageAsset camping = test::findItem(QStringLiteral("/p/x"));
    ImageAsset lake = camping;
    ImageAsset red = camping;
};

TEST(FindRunTest, TypingWaitsAndOnlyTheLastTextIsMatched)
{
    Fixture f;
    const int revision = f.library.filterRevision;
    for (const char* text : { "c", "ca", "cam", "camp", "campi" })
        f.library.setFindText(QString::fromLatin1(text));
    ASSERT_EQ(f.waits.size(), 5u);
    for (const auto& wait : f.waits)
        EXPECT_DOUBLE_EQ(wait.first, 0.12);
    // Nothing changes while the runs wait.
    EXPECT_FALSE(f.library.findMatches);
    EXPECT_EQ(f.shown().size(), 3);
    f.elapse();
    ASSERT_EQ(f.jobs.size(), 1u); // the superseded waits ended without matching
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id(), f.red.id() }));
    EXPECT_EQ(f.shown(), (QList<QUuid> { f.camping.id(), f.red.id() }));
    EXPECT_EQ(f.library.filterRevision, revision + 1);
    EXPECT_EQ(f.library.findScopeCount, 3);
    EXPECT_EQ(f.run.generation(), 5u);
}

// The making ahead at opening leaves the holders of the texts out; the
// first find makes them, and finds a plain word without walking a record.
TEST(FindRunTest, TheFirstFindMakesTheHoldersOfTheTexts)
{
    Fixture f;
    f.run.prepare();
    ASSERT_EQ(f.jobs.size(), 1u);
    f.runJob();
    f.library.setFindText(QStringLiteral("camping -red"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id() }));
    const std::uint64_t walked = f.run.recordsWalked();
    EXPECT_EQ(walked, 2u); // those of the items holding "camping"
    f.library.setFindText(QStringLiteral("camping"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(2));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id(), f.red.id() }));
    EXPECT_EQ(f.run.recordsWalked(), walked);
}

TEST(FindRunTest, AResultOfASupersededRunIsDropped)
{
    Fixture f;
    f.library.setFindText(QStringLiteral("camping"));
    f.elapse();
    f.library.setFindText(QStringLiteral("dawn"));
    f.elapse();
    ASSERT_EQ(f.jobs.size(), 2u); // the first worker had been started
    f.runJob(1);
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.lake.id() }));
    f.runJob(0);
    f.drain();
    f.drain();
    EXPECT_EQ(f.run.stopped(), 1u);
    EXPECT_EQ(f.run.published(), 1u);
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.lake.id() }));
    EXPECT_EQ(f.shown(), (QList<QUuid> { f.lake.id() }));
}

// A worker started for a text that is no longer the find's, or whose find has
// ended, ends without matching and hands nothing to the main thread.
TEST(FindRunTest, AWorkerWhoseRunIsNoLongerWantedStops)
{
    const struct {
        const char* name;
        std::function<void(Fixture&)> meanwhile;
    } cases[] = {
        { "a newer text", [](Fixture& f) { f.library.setFindText(QStringLiteral("dawn")); } },
        { "a newer Match Case", [](Fixture& f) { LibraryFilter::setFindMatchCase(f.library, true); } },
        { "the text emptied", [](Fixture& f) { f.library.setFindText(QString()); } },
    };
    for (const auto& c : cases) {
        Fixture f;
        f.library.setFindText(QStringLiteral("camping"));
        f.elapse();
        ASSERT_EQ(f.jobs.size(), 1u) << c.name;
        c.meanwhile(f);
        f.runJob(0);
        f.drain();
        EXPECT_EQ(f.run.stopped(), 1u) << c.name;
        EXPECT_EQ(f.run.published(), 0u) << c.name;
        EXPECT_FALSE(f.library.findMatches) << c.name;
        EXPECT_EQ(f.shown().size(), 3) << c.name;
    }
}

// The stop that a test hands the matching: it comes at the `at`-th question
// and stays; the questions asked after that are counted.
struct CountedStop {
    explicit CountedStop(int at)
        : at(at)
    {
    }
    FindStop stop()
    {
        return FindStop([this] { return ++asked >= at; });
    }
    int after() const { return std::max(0, asked.load() - at); }

    const int at;
    std::atomic<int> asked { 0 };
};

TEST(FindRunTest, MatchingEndsWithoutAResultSoonAfterTheStopComes)
{
    FindRun::Inputs inputs;
    for (int i = 0; i < 20000; ++i)
        inputs.items << Fixture::titled(QStringLiteral("/p/%1.jpg").arg(i), QStringLiteral("lake %1").arg(i));
    inputs.keys = FindSearchIns::keys(FindSearchIn::all);
    const FindQuery::Node query = FindQuery::parse(QStringLiteral("lake OR tent"), false).node;
    ASSERT_EQ(FindRun::match(query, inputs)->size(), 20000);

    CountedStop counted(50);
    EXPECT_FALSE(FindRun::match(query, inputs, counted.stop()));
    // Each slice of the items asks once more at most per level of the query,
    // then ends; a run that went on would ask again for every item.
    EXPECT_LT(counted.after(), 40);
}

// One item against a long query: the stop is asked between its terms too.
TEST(FindRunTest, MatchingOneItemAgainstALongQueryStopsBetweenTerms)
{
    FindRun::Inputs inputs;
    inputs.items << Fixture::titled(QStringLiteral("/p/a.jpg"), QStringLiteral("lake"));
    inputs.keys = FindSearchIns::keys(FindSearchIn::all);
    QStringList words;
    for (int i = 0; i < 2000; ++i)
        words << QStringLiteral("tent%1").arg(i);
    // Every term is tried: none is in the item, and none of its negations.
    for (const QString& text :
        { words.join(QStringLiteral(" OR ")), u'-' + words.join(QStringLiteral(" -")) }) {
        const FindQuery::Node query = FindQuery::parse(text, false).node;
        ASSERT_TRUE(FindRun::match(query, inputs)) << text.left(20).toStdString();
        CountedStop counted(10);
        EXPECT_FALSE(FindRun::match(query, inputs, counted.stop())) << text.left(20).toStdString();
        EXPECT_LE(counted.after(), 2) << text.left(20).toStdString();
    }
}

// The window's thread copies the text and starts the worker; the worker reads
// the query, here one of 32,767 characters, the find field's longest.
TEST(FindRunTest, ALongQueryIsReadOnTheWorker)
{
    Fixture f;
    std::vector<std::thread::id> readers;
    f.run.read = [&](const QString& text, bool matchCase) {
        readers.push_back(std::this_thread::get_id());
        return FindQuery::parse(text, matchCase);
    };
    const QString query = QStringLiteral("l*e ").repeated(8191) + QStringLiteral("la?");
    ASSERT_EQ(query.size(), 32767);
    f.library.setFindText(query);
    f.elapse();
    ASSERT_EQ(f.jobs.size(), 1u);
    EXPECT_TRUE(readers.empty());
    std::thread worker([&] { f.runJob(); });
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(readers, std::vector<std::thread::id> { workerId });
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id(), f.lake.id() }));
}

TEST(FindRunTest, ABlankTextEndsTheFindAtOnce)
{
    for (const char* blank : { "", "   ", "\t ", "\n\n", " \r\n " }) {
        Fixture f;
        f.library.setFindText(QStringLiteral("lake"));
        f.elapse();
        f.runJob();
        ASSERT_TRUE(f.settle(1));
        f.library.selectedIDs.set({ f.red.id() });
        ASSERT_EQ(f.shown().size(), 2);
        const int revision = f.library.filterRevision;
        f.library.setFindText(QString::fromLatin1(blank));
        // No wait and no matching: the find ends before the call returns.
        EXPECT_TRUE(f.waits.empty()) << blank;
        EXPECT_TRUE(f.jobs.empty()) << blank;
        EXPECT_FALSE(f.library.findMatches) << blank;
        EXPECT_FALSE(f.library.findHint.get()) << blank;
        EXPECT_EQ(f.shown().size(), 3) << blank;
        EXPECT_EQ(f.library.filterRevision, revision + 1) << blank;
    }
}

TEST(FindRunTest, UnchangedTextsStartNoRun)
{
    Fixture f;
    f.library.setFindText(QString());
    EXPECT_EQ(f.run.generation(), 0u);
    f.library.setFindText(QStringLiteral("lake"));
    f.library.setFindText(QStringLiteral("lake"));
    EXPECT_EQ(f.run.generation(), 1u);
}

TEST(FindRunTest, MatchCaseAndSearchInRunAtOnceAndTheHintIsPublished)
{
    Fixture f;
    f.library.setFindText(QStringLiteral("\"Lake"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.library.findHint.get(), FindWords::unmatchedQuote());
    f.library.setFindText(QStringLiteral("Lake"));
    LibraryFilter::setFindMatchCase(f.library, true);
    ASSERT_EQ(f.waits.size(), 2u);
    EXPECT_DOUBLE_EQ(f.waits.back().first, 0);
    f.elapse();
    ASSERT_EQ(f.jobs.size(), 1u);
    f.runJob();
    ASSERT_TRUE(f.settle(2));
    EXPECT_FALSE(f.library.findHint.get());
    EXPECT_EQ(f.library.findMatches, QSet<QUuid> {}); // "Lake" is nowhere with capitals
    LibraryFilter::setFindSearchIn(f.library, FindSearchIn::name);
    ASSERT_EQ(f.waits.size(), 1u);
    EXPECT_DOUBLE_EQ(f.waits.back().first, 0);
}

TEST(FindRunTest, AnEditKeepsShownSelectedItemsUntilTheyAreDeselected)
{
    Fixture f;
    f.library.setFindText(QStringLiteral("title:camping"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    f.library.selectedIDs.set({ f.camping.id(), f.red.id() });
    f.library.setText(MetaField::title, QStringLiteral("sunrise"), { f.camping.id(), f.red.id() });
    ASSERT_FALSE(f.waits.empty());
    EXPECT_DOUBLE_EQ(f.waits.front().first, 0.05);
    f.elapse();
    ASSERT_EQ(f.jobs.size(), 1u);
    f.runJob();
    ASSERT_TRUE(f.settle(2));
    EXPECT_EQ(f.library.findMatches, QSet<QUuid> {});
    EXPECT_EQ(f.library.findKeep, (QSet<QUuid> { f.camping.id(), f.red.id() }));
    EXPECT_EQ(f.shown(), (QList<QUuid> { f.camping.id(), f.red.id() }));
    // Deselecting one lets only that one go.
    f.library.selectedIDs.set({ f.red.id() });
    EXPECT_EQ(f.shown(), (QList<QUuid> { f.red.id() }));
    // A run that is not from an edit keeps nothing.
    f.library.setFindText(QStringLiteral("sunrise"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(3));
    EXPECT_TRUE(f.library.findKeep.isEmpty());
}

TEST(FindRunTest, TheScopeDecidesWhatTheMatchesAreShownAmong)
{
    Fixture f;
    f.library.hiddenLabelClasses.set({ LabelColors::rawValue(LabelColor::red) });
    f.library.setFindText(QStringLiteral("camping"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.shown(), QList<QUuid> { f.camping.id() });
    EXPECT_EQ(f.library.findScopeCount, 2);
    LibraryFilter::setFindScope(f.library, ImageLibrary::FindScope::wholeCatalog);
    EXPECT_TRUE(f.jobs.empty()); // no new matching
    EXPECT_EQ(f.shown(), (QList<QUuid> { f.camping.id(), f.red.id() }));
    EXPECT_EQ(f.library.findScopeCount, 3);
    f.library.selectedIDs.set({ f.red.id() });
    LibraryFilter::setFindScope(f.library, ImageLibrary::FindScope::shown);
    EXPECT_EQ(f.shown(), QList<QUuid> { f.camping.id() });
    EXPECT_TRUE(f.library.selectedIDs->isEmpty());
}

TEST(FindRunTest, NewItemsRerunAnActiveFind)
{
    Fixture f;
    f.library.setFindText(QStringLiteral("lake"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    const ImageAsset more = Fixture::titled(QStringLiteral("/p/more.jpg"), QStringLiteral("another lake"));
    ImageLibrary::Items grown = f.library.assets.get();
    grown << more;
    f.library.assets.set(grown);
    ASSERT_EQ(f.waits.size(), 1u);
    EXPECT_DOUBLE_EQ(f.waits.front().first, 0.05);
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(2));
    EXPECT_TRUE(f.library.findMatches->contains(more.id()));
}

// The catalog makes the find index once it has opened; the first find then
// makes no record, and a later change makes only the records it touches.
TEST(FindRunTest, TheFirstFindMakesNoRecordAndAChangeOnlyTheOnesItTouches)
{
    Fixture f;
    f.run.prepare();
    ASSERT_EQ(f.jobs.size(), 1u);
    f.runJob();
    EXPECT_EQ(f.run.recordsMade(), 3u);
    f.library.setFindText(QStringLiteral("camping"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id(), f.red.id() }));
    EXPECT_EQ(f.run.recordsMade(), 3u);

    // Typing on reads the same records.
    f.library.setFindText(QStringLiteral("camping by"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(2));
    EXPECT_EQ(f.library.findMatches, QSet<QUuid> { f.camping.id() });
    EXPECT_EQ(f.run.recordsMade(), 3u);

    // An unsaved title of one item; then another item's record read anew.
    f.library.setText(MetaField::title, QStringLiteral("camping by the river"), { f.lake.id() });
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(3));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id(), f.lake.id() }));
    EXPECT_EQ(f.run.recordsMade(), 4u);
    ImageLibrary::Items items = f.library.assets.get();
    items[2].updateMetadata([](std::optional<AssetMetadata>& m) {
        m->extendedMetadata.edit().setTitle(QStringLiteral("camping by the sea"));
    });
    f.library.assets.set(items);
    f.elapse();
    // The find's run, and the making ahead that the change started.
    ASSERT_EQ(f.jobs.size(), 2u);
    f.runJob();
    f.runJob();
    ASSERT_TRUE(f.settle(4));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id(), f.lake.id(), f.red.id() }));
    EXPECT_EQ(f.run.recordsMade(), 5u);
}

// Once prepared, the index is made again ahead of the next find whenever the
// items change: at a pace, one making at a time, only what changed.
TEST(FindRunTest, ChangedItemsAreMadeAheadOfTheNextFind)
{
    Fixture f;
    const auto retitled = [&](int at, const char* title) {
        ImageLibrary::Items items = f.library.assets.get();
        items[at].updateMetadata([&](std::optional<AssetMetadata>& m) {
            m->extendedMetadata.edit().setTitle(QString::fromLatin1(title));
        });
        f.library.assets.set(items);
    };
    // Before the catalog has opened, changes make nothing ahead.
    retitled(0, "camping at dusk");
    EXPECT_TRUE(f.waits.empty());
    f.run.prepare();
    ASSERT_EQ(f.jobs.size(), 1u);
    // A change while a making runs waits for it.
    retitled(1, "lake at noon");
    EXPECT_TRUE(f.waits.empty());
    f.runJob();
    EXPECT_EQ(f.run.recordsMade(), 3u);
    f.drain();
    ASSERT_EQ(f.waits.size(), 1u);
    EXPECT_DOUBLE_EQ(f.waits.front().first, FindRun::kAheadPaceSeconds);
    // Changes meanwhile do not push the making back.
    retitled(2, "camping in the rain");
    EXPECT_EQ(f.waits.size(), 1u);
    f.elapse();
    ASSERT_EQ(f.jobs.size(), 1u);
    f.runJob();
    EXPECT_EQ(f.run.recordsMade(), 5u); // the lake's and the red item's
    f.drain();
    EXPECT_TRUE(f.waits.empty());

    f.library.setFindText(QStringLiteral("camping"));
    f.elapse();
    f.runJob();
    ASSERT_TRUE(f.settle(1));
    EXPECT_EQ(f.library.findMatches, (QSet<QUuid> { f.camping.id(), f.red.id() }));
    EXPECT_EQ(f.run.recordsMade(), 5u);
}

TEST(FindRunTest, TheRealWorkerMatchesOffTheMainThread)
{
    ImageLibrary library;
    FindRun run(library);
    library.assets.set({ Fixture::titled(QStringLiteral("/p/a.jpg"), QStringLiteral("river")) });
    library.setFindText(QStringLiteral("river"));
    ASSERT_TRUE(test::waitUntil([&] { return run.published() == 1; }));
    EXPECT_EQ(library.findMatches->size(), 1);
}

} // namespace
} // namespace vt
