/*
 * Checks how TimeZoneData picks its rules and map, answers zone questions and records the result
 * of a daily check. A test lays out files in a temporary folder through Layout, then makes the
 * data over them. Loading happens at the first question, so files have to be in place before that.
 * Reading the system's rules can start a background copy, which settle() waits for. The daily
 * check gets its time and its network from the test, so the stored dates can be compared exactly.
 */
#include "timezones/TimeZoneData.h"

#include "TimeZoneDataFixtures.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneMap.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <latch>
#include <numeric>
#include <thread>

namespace vt {
namespace {

using test::FakeNetwork;
using Source = TimeZoneData::MapSource;

// The clock of the tests that pass a time in. Expected dates are worked out from it, for example
// 12:02:00 for a retry after 120 seconds.
const QDateTime kNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// A data folder layout of its own: built-in data, the system's rules and the maps root.
struct Layout {
    // The folder comes first because the defaults' path is made from it. Tests declare the Layout
    // before the data, so the files and defaults are still there while the data is destroyed.
    test::TempFolder folder;
    UserDefaults defaults { folder.file("defaults.json") };
    QString builtIn() const { return folder.file("builtin"); }
    QString system() const { return folder.file("system"); }
    QString root() const { return folder.file("support"); }

    std::unique_ptr<TimeZoneData> make(bool withBuiltIn = true)
    {
        // Nothing here creates the folders: a test makes the ones it wants, and a missing one
        // counts as data that cannot be read. Passing false gives no built-in folder at all.
        auto data = std::make_unique<TimeZoneData>(
            withBuiltIn ? std::optional<QString>(builtIn()) : std::nullopt, system(), root(), defaults);
        data->setService(test::testService());
        return data;
    }

    std::optional<QDateTime> dateAt(const QString& key) const
    {
        // A missing key and a value that is not a date both give nullopt.
        const auto value = defaults.object(key);
        return value.isDate() ? std::optional<QDateTime>(value.toDate().toDateTime()) : std::nullopt;
    }
};

// Counts "VT.timeZoneDataChanged" posts.
struct ChangeCounter {
    int count = 0;
    // The handler captures `this`, so a counter must stay where it was made. The token lets the
    // destructor unregister it before its count goes away.
    NotificationCenter::Token token;
    ChangeCounter()
    {
        token = NotificationCenter::shared().observe(
            TimeZoneData::changed, nullptr, [this](const Notification&) { ++count; });
    }
    ~ChangeCounter() { NotificationCenter::shared().removeObserver(token); }
};

// Called on the main thread, the copy is written in the background.
void settle(TimeZoneData& data)
{
    // Loading may start the copy, so it comes before the wait. A failed ASSERT here leaves this
    // function only; the calling test goes on.
    data.loadIfNeeded();
    ASSERT_TRUE(test::waitUntil([&] { return !data.isSavingCopy(); }));
}

class TimeZoneDataTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setEchoToStderr(false); }
    void TearDown() override { Log::setEchoToStderr(true); }
};

TEST_F(TimeZoneDataTest, NothingToLoad)
{
    Layout setup;
    auto data = setup.make(false);
    // This question triggers the load. Finding nothing is not an error: answers stay empty and the
    // generation stays 0, but the date of the first check is recorded. The system folder does not
    // exist, so no successful read is noted.
    EXPECT_FALSE(data->zone(51.5, -0.12));
    EXPECT_FALSE(data->rules());
    EXPECT_FALSE(data->mapInfo());
    EXPECT_EQ(data->generation(), 0);
    EXPECT_TRUE(setup.dateAt("VT.tz.firstCheck"));
    EXPECT_FALSE(setup.dateAt("VT.tz.macOSReadOK"));
}

TEST_F(TimeZoneDataTest, LoadsTheBuiltInData)
{
    Layout setup;
    // Rules and map get different versions, which shows that each value comes from its own key of
    // the description.
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones(),
        R"([{"lat":51.5007,"lon":-0.1246,"zone":"Europe/London","name":"London"}])"));
    auto data = setup.make();
    EXPECT_EQ(data->zone(51.5007, -0.1246), "Europe/London");
    EXPECT_EQ(
        data->mapInfo(), (TimeZoneData::MapInfo { "2024b", "2024-03-01", "2024-03-02", Source::builtIn }));
    ASSERT_TRUE(data->rules());
    EXPECT_EQ(data->rules()->version(), "2024a");
    EXPECT_EQ(data->rules()->kind(), RulesFolder::Kind::builtIn);
    // The description holds a plain day, which is taken as midnight local time.
    EXPECT_EQ(data->rules()->date(), QDate(2024, 2, 1).startOfDay(Qt::LocalTime));
    EXPECT_EQ(data->samples().size(), 1);
    EXPECT_EQ(data->builtIn()->mapSHA256, "00");
}

TEST_F(TimeZoneDataTest, APipeInTheMapStoreDoesNotHoldTheLoad)
{
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    // 2099a would beat the built-in 2024b, so the loader has a reason to look at this record.
    // Opening a pipe for reading normally blocks until a writer appears, which would hang the
    // load.
    const QString pipe = setup.root() + "/TimeZoneMap/2099a/info.json";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pipe).path()));
    ASSERT_TRUE(test::makeFifo(pipe));
    const test::FifoWatchdog watchdog({ pipe });
    auto data = setup.make();
    EXPECT_EQ(data->zone(51.5007, -0.1246), "Europe/London");
    // The load must end by itself, without the watchdog having to step in.
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(data->mapInfo()->source, Source::builtIn);
}

TEST_F(TimeZoneDataTest, QuestionsAskedWhileTheDataLoadsWaitForIt)
{
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    auto data = setup.make();
    constexpr int kAskers = 8;
    // Lets all threads ask at the same moment, so they meet while the first load is going on.
    std::latch start(kAskers);
    std::vector<std::optional<QString>> answers(kAskers);
    std::vector<std::thread> askers;
    for (int i = 0; i < kAskers; ++i)
        askers.emplace_back([&, i] {
            start.arrive_and_wait();
            // The vector has its full size beforehand and each thread writes its own element, so
            // no lock is needed. An asker that did not wait for the load would leave nullopt here.
            answers[size_t(i)] = data->zone(51.5007, -0.1246);
        });
    for (std::thread& asker : askers)
        asker.join();
    for (const std::optional<QString>& answer : answers)
        EXPECT_EQ(answer, "Europe/London");
}

TEST_F(TimeZoneDataTest, ADescriptionMissingAKeyLeavesAllBuiltInDataOut)
{
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    QJsonObject description
        = QJsonDocument::fromJson(test::readBytes(setup.builtIn() + "/TimeZoneData.json")).object();
    // One key is enough to reject the description. The rules, map and samples are still on disk,
    // but without a valid description none of them is used.
    description.remove("mapSHA256");
    test::writeBytes(setup.builtIn() + "/TimeZoneData.json", QJsonDocument(description).toJson());
    auto data = setup.make();
    EXPECT_FALSE(data->builtIn());
    EXPECT_FALSE(data->rules());
    EXPECT_FALSE(data->mapInfo());
    EXPECT_TRUE(data->samples().isEmpty());
}

TEST_F(TimeZoneDataTest, ChoosesTheRulesInUse)
{
    // The rule behind the table: the system's rules win when they are newer than the built-in ones
    // or stand alone. A saved copy comes into play when the system's cannot be read, and must also
    // be newer than the built-in rules. So a saved 2025a loses to the system's 2024b. `kind` is
    // not compared when no rules are expected.
    struct Case {
        const char* name;
        std::optional<QString> builtIn;
        std::optional<QString> system;
        std::optional<QString> saved;
        std::optional<QString> expected;
        RulesFolder::Kind kind;
    };
    using K = RulesFolder::Kind;
    const QList<Case> cases = {
        { "system newer", "2024a", "2024b", std::nullopt, "2024b", K::macOS },
        { "a tie keeps the built-in rules", "2024a", "2024a", std::nullopt, "2024a", K::builtIn },
        { "system older", "2024b", "2024a", std::nullopt, "2024b", K::builtIn },
        { "system only", std::nullopt, "2023c", std::nullopt, "2023c", K::macOS },
        { "saved copy when the system's cannot be read", "2024a", std::nullopt, "2024b", "2024b",
            K::savedCopy },
        { "saved copy not newer", "2024b", std::nullopt, "2024b", "2024b", K::builtIn },
        { "saved copy only", std::nullopt, std::nullopt, "2024b", "2024b", K::savedCopy },
        { "the system's win over a newer saved copy", "2024a", "2024b", "2025a", "2024b", K::macOS },
        { "nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, K::builtIn },
    };
    for (const Case& c : cases) {
        // A new folder for each case, so nothing saved by one case reaches the next.
        Layout setup;
        if (c.builtIn) {
            ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), *c.builtIn, "2024b", test::fixedZones()));
        }
        if (c.system) {
            ASSERT_TRUE(test::makeRules(setup.system(), *c.system));
        }
        if (c.saved) {
            const QString copy = setup.root() + "/TimeZoneRules";
            ASSERT_TRUE(test::makeRules(copy, *c.saved));
            // The record has to name the same release as the rules beside it, or the copy is not
            // used.
            test::writeBytes(
                copy + "/copy-info.json", TimeZoneData::SavedCopyInfo { *c.saved, kNow }.encoded());
        }
        // Registered before the data is made, so that a post during the load would be counted.
        ChangeCounter changes;
        auto data = setup.make();
        const auto rules = data->rules();
        // Stops here when just one side has a value; below, both are dereferenced.
        ASSERT_EQ(bool(rules), bool(c.expected)) << c.name;
        if (rules) {
            EXPECT_EQ(rules->version(), *c.expected) << c.name;
            EXPECT_EQ(rules->kind(), c.kind) << c.name;
        }
        // The load's own reading replaces the built-in rules without telling anyone.
        EXPECT_EQ(data->generation(), rules && rules->kind() != K::builtIn ? 1 : 0) << c.name;
        // Delivers anything posted to the event loop, so a count of 0 means that nothing was on
        // its way either.
        QCoreApplication::processEvents();
        EXPECT_EQ(changes.count, 0) << c.name;
    }
}

TEST_F(TimeZoneDataTest, SystemRulesComingBackReplaceTheSavedCopy)
{
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    const QString copy = setup.root() + "/TimeZoneRules";
    ASSERT_TRUE(test::makeRules(copy, "2024b"));
    test::writeBytes(
        copy + "/copy-info.json", TimeZoneData::SavedCopyInfo { "2024b", std::nullopt }.encoded());
    auto data = setup.make();
    EXPECT_EQ(data->rules()->kind(), RulesFolder::Kind::savedCopy);
    EXPECT_EQ(data->generation(), 1);

    // The same release as the saved copy. The version does not change, but the system's folder
    // still takes over from the copy, and that counts as a replacement.
    ASSERT_TRUE(test::makeRules(setup.system(), "2024b"));
    ChangeCounter changes;
    EXPECT_TRUE(data->readMacOSRules(kNow, false));
    EXPECT_EQ(data->rules()->kind(), RulesFolder::Kind::macOS);
    EXPECT_EQ(data->generation(), 2);
    EXPECT_EQ(changes.count, 1);
    // Reading the same rules again keeps the same folder: no replacement.
    const auto before = data->rules();
    // The result tells whether the rules were replaced. With the same release from the same source
    // it is false, and the shared pointer stays the same, which spares observers a needless post.
    EXPECT_FALSE(data->readMacOSRules(kNow, false));
    EXPECT_EQ(data->rules(), before);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(TimeZoneDataTest, InstalledMapsAgainstTheBuiltInMap)
{
    const QByteArray bytes = test::mapBytes(test::fixedZones());
    // Installs a map the way an update does, with a record naming its version, dates and the
    // digest of these very bytes.
    const auto installedAs = [&](Layout& setup, const QString& version, const QByteArray& map) {
        const QString maps = TimeZoneUpdates::mapsFolder(setup.root());
        QDir().mkpath(maps);
        return TimeZoneUpdates::install(maps, version, map,
            { 1, version, "2026-01-01", "2026-01-02", test::hexSha256(map), std::nullopt, std::nullopt });
    };
    {
        Layout setup;
        ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2025a", test::fixedZones()));
        // An equal version is not newer, so the built-in map stays.
        installedAs(setup, "2025a", bytes);
        EXPECT_EQ(setup.make()->mapInfo()->source, Source::builtIn);
    }
    {
        Layout setup;
        ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2025a", test::fixedZones()));
        // 2025b comes after 2025a, so the downloaded map wins and its own dates are reported.
        installedAs(setup, "2025b", bytes);
        EXPECT_EQ(setup.make()->mapInfo(),
            (TimeZoneData::MapInfo { "2025b", "2026-01-01", "2026-01-02", Source::downloaded }));
    }
    {
        Layout setup; // no built-in map at all
        installedAs(setup, "2025b", bytes);
        EXPECT_EQ(setup.make(false)->mapInfo()->source, Source::downloaded);
    }
}

TEST_F(TimeZoneDataTest, ZoneCacheByMicroDegree)
{
    using Place = TimeZoneData::Place;
    // Degrees are multiplied by a million and rounded to the nearest whole number, halves away
    // from zero: 48856600.49 becomes 48856600, 48856600.5 becomes 48856601, and -0.5 becomes -1.
    // NaN has no cell, so it gives no place.
    EXPECT_EQ(Place::of(48.8566001, 2.35)->lat, 48856600);
    EXPECT_EQ(Place::of(48.85660049, 2.35)->lat, 48856600);
    EXPECT_EQ(Place::of(48.8566005, 2.35)->lat, 48856601);
    EXPECT_EQ(Place::of(0.0000005, 0)->lat, 1);
    EXPECT_EQ(Place::of(-0.0000005, 0)->lat, -1);
    EXPECT_FALSE(Place::of(std::nan(""), 0));

    Layout setup;
    QList<test::MapZone> zones = test::fixedZones();
    // The square reaches from 9.5 to 10.5, and the fixed places have none here. This makes Paris
    // the mark of this map.
    zones << test::MapZone { "Europe/Paris", 10, 10 };
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", zones));
    auto data = setup.make();
    // The square's edge at 10.5: the first answer in a cell serves the whole cell.
    EXPECT_EQ(data->zone(10.4999999, 10), "Europe/Paris");
    // 10.4999999 is 10499999.9 micro-degrees and 10.5000004 is 10500000.4; both round to 10500000.
    // The second point lies just outside the square but gets the answer cached for the first.
    // 10.51 falls in a cell of its own and is looked up afresh.
    EXPECT_EQ(data->zone(10.5000004, 10), "Europe/Paris");
    EXPECT_FALSE(data->zone(10.5100000, 10));
    EXPECT_FALSE(data->zone(std::nan(""), 10));

    // Another map version empties the cache.
    const auto other = TimeZoneMap::fromData(test::mapBytes(test::fixedZones()));
    const auto generation = data->generation();
    // The new map has no square at this place. An answer of Paris afterwards could only come from
    // a cache entry that was kept too long.
    data->use(other, { "2026a", "2026-01-01", "2026-01-02", Source::downloaded });
    EXPECT_EQ(data->generation(), generation + 1);
    EXPECT_FALSE(data->zone(10.4999999, 10));
}

TEST_F(TimeZoneDataTest, APlaceNotCachedIsLookedUpThroughAReaderOfTheMapInUseOnly)
{
    Layout setup;
    QList<test::MapZone> zones = test::fixedZones();
    zones << test::MapZone { "Europe/Paris", 10, 10 };
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", zones));
    auto data = setup.make();
    const std::shared_ptr<const TimeZoneMap> inUse = data->inUse().map;
    ASSERT_TRUE(inUse);
    // A map that has no zone at the place: a reader of it never answers for the map in use.
    const auto other = TimeZoneMap::fromData(test::mapBytes(test::fixedZones()));
    ASSERT_TRUE(other);
    // Tests below compare against this starting count, as the map may have been asked before.
    const std::uint64_t asked = inUse->zonesAsked();
    {
        const TimeZoneMap::Reader otherReader(*other);
        // The reader belongs to another map, so it is passed over and the map in use is asked
        // directly. That lookup is counted at once.
        EXPECT_EQ(data->zone(10.2, 10.2, otherReader), "Europe/Paris");
    }
    EXPECT_EQ(other->zonesAsked(), 0u);

    {
        const TimeZoneMap::Reader reader(*inUse);
        // This place is not cached, so the reader answers it. The repeat comes from the cache, and
        // 12, 12 goes to the reader again and has no zone. That makes two lookups by the reader,
        // added to the one above: three in all.
        EXPECT_EQ(data->zone(10.1, 10.1, reader), "Europe/Paris");
        EXPECT_EQ(data->zone(10.1, 10.1, reader), "Europe/Paris"); // from the cache
        EXPECT_FALSE(data->zone(12.0, 12.0, reader));
        EXPECT_EQ(inUse->zonesAsked(), asked + 1) << "the plain lookup of the other map's place only";
    }
    EXPECT_EQ(inUse->zonesAsked(), asked + 3) << "the reader's two places, counted as it ends";
}

TEST_F(TimeZoneDataTest, ThreadsReadTheDataInUseUnderTheLockOnlyAfterAChange)
{
    Layout setup;
    QList<test::MapZone> zones = test::fixedZones();
    zones << test::MapZone { "Europe/Paris", 10, 10 };
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", zones));
    auto data = setup.make();
    // Loads up front, so that the reads made by loading are not part of the counts below.
    data->loadIfNeeded();
    constexpr int kAskers = 6;
    constexpr int kQuestions = 200;
    // Each asker asks at places of its own, so that most questions are not cached yet.
    const auto ask = [&](const std::optional<QString>& expected) {
        std::latch start(kAskers);
        // One counter for each thread, summed after the joins, so the threads share nothing that
        // they write.
        std::vector<int> wrong(kAskers, 0);
        std::vector<std::thread> askers;
        for (int i = 0; i < kAskers; ++i)
            askers.emplace_back([&, i] {
                start.arrive_and_wait();
                for (int k = 0; k < kQuestions; ++k) {
                    // There are 1200 questions spread over 0.4 degrees, about 333 micro-degrees
                    // apart, so each falls in its own cache cell. The last is at about 10.3997,
                    // still inside the square that ends at 10.5.
                    const double at = 10 + 0.4 * (i * kQuestions + k) / (kAskers * kQuestions);
                    // Checks the rules as well, since a thread's view holds both the map and the
                    // rules.
                    if (data->zone(at, 10) != expected || !data->inUseHere().rules)
                        ++wrong[std::size_t(i)];
                }
            });
        for (std::thread& asker : askers)
            asker.join();
        return std::accumulate(wrong.begin(), wrong.end(), 0);
    };
    // A difference is compared, not the total. Six threads ask 200 questions each, yet at most six
    // locked reads may result: one per thread to fetch its view, none for each question.
    const quint64 before = data->lockedReads();
    EXPECT_EQ(ask(QStringLiteral("Europe/Paris")), 0);
    EXPECT_LE(data->lockedReads() - before, quint64(kAskers));

    // A new map is read again, once per thread, and answers at once.
    const auto other = TimeZoneMap::fromData(test::mapBytes(test::fixedZones()));
    data->use(other, { "2026a", "2026-01-01", "2026-01-02", Source::downloaded });
    const quint64 afterChange = data->lockedReads();
    // The same places as before, now without a zone. A cached answer from the old map would be
    // counted as wrong.
    EXPECT_EQ(ask(std::nullopt), 0);
    EXPECT_LE(data->lockedReads() - afterChange, quint64(kAskers));
    EXPECT_GE(data->lockedReads() - afterChange, 1u);
    // This thread had its view from before the change, and it is renewed as well.
    EXPECT_EQ(data->inUseHere().mapInfo->version, "2026a");
}

TEST_F(TimeZoneDataTest, SavedCopyIsWrittenAndReadBack)
{
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    ASSERT_TRUE(test::makeRules(setup.system(), "2024c"));
    // One link stays inside the rules folder and one leads out of it. The copy must keep the first
    // and drop the second.
    QFile::link("Europe/London", setup.system() + "/zoneinfo/GB");
    QFile::link("/etc/hostname", setup.system() + "/zoneinfo/outside");
    auto data = setup.make();
    // Starts the load and with it the copy; the files below exist once it has finished.
    settle(*data);
    const auto saved = data->savedRules();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->version(), "2024c");
    EXPECT_EQ(saved->kind(), RulesFolder::Kind::savedCopy);
    EXPECT_FALSE(data->isSavingCopy());
    const QString copy = setup.root() + "/TimeZoneRules";
    EXPECT_EQ(test::readBytes(copy + "/zoneinfo/Europe/London"),
        test::readBytes(setup.system() + "/zoneinfo/Europe/London"));
    // The link in the copy leads to the copy's own London file and not back to the system's
    // folder, so the copy stands by itself.
    EXPECT_EQ(QFileInfo(copy + "/zoneinfo/GB").symLinkTarget(), copy + "/zoneinfo/Europe/London");
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too.
    EXPECT_FALSE(
        QFileInfo(copy + "/zoneinfo/outside").exists() || QFileInfo(copy + "/zoneinfo/outside").isSymLink());
    const auto info = TimeZoneData::SavedCopyInfo::decoded(test::readBytes(copy + "/copy-info.json"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "2024c");
    EXPECT_TRUE(info->date);
    // Hidden entries are listed as well: no temporary folder may be left next to the finished
    // copy.
    EXPECT_EQ(QDir(setup.root()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "TimeZoneRules" });

    // The next load reads it; the same system release starts no second copy.
    QDir(copy + "/zoneinfo/Europe").remove("Paris");
    auto again = setup.make();
    settle(*again);
    EXPECT_EQ(again->savedRules()->version(), "2024c");
    EXPECT_FALSE(QFileInfo::exists(copy + "/zoneinfo/Europe/Paris"));
}

TEST_F(TimeZoneDataTest, SavedCopyRecords)
{
    using Info = TimeZoneData::SavedCopyInfo;
    EXPECT_EQ(Info::decoded(Info { "2024a", std::nullopt }.encoded()), (Info { "2024a", std::nullopt }));
    // A missing date is left out of the record and is not written as null.
    EXPECT_FALSE(QJsonDocument::fromJson(Info { "2024a", std::nullopt }.encoded()).object().contains("date"));
    // Dates are stored as seconds from the start of 2001 in UTC, so 0 is that moment itself.
    EXPECT_EQ(Info::decoded(R"({"version":"2024a","date":0})")->date,
        QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // The version is required, while the date is not.
    EXPECT_FALSE(Info::decoded(R"({"date":0})"));

    // A record naming another release makes the copy unusable; the next reading writes a new one.
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    const QString copy = setup.root() + "/TimeZoneRules";
    ASSERT_TRUE(test::makeRules(copy, "2024b"));
    // The rules say 2024b and the record says 2024z. If this copy were accepted, the system's
    // equal release would start no new copy and 2024z would still be in the record at the end.
    test::writeBytes(copy + "/copy-info.json", Info { "2024z", std::nullopt }.encoded());
    ASSERT_TRUE(test::makeRules(setup.system(), "2024b"));
    auto data = setup.make();
    settle(*data);
    ASSERT_TRUE(data->savedRules());
    EXPECT_EQ(Info::decoded(test::readBytes(copy + "/copy-info.json"))->version, "2024b");
}

TEST_F(TimeZoneDataTest, ACopyThatFailsItsCheckInPlaceKeepsThePreviousCopy)
{
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    ASSERT_TRUE(test::makeRules(setup.system(), "2024b"));
    auto data = setup.make();
    settle(*data);
    const auto first = data->savedRules();
    ASSERT_TRUE(first);
    const QString copy = setup.root() + "/TimeZoneRules";
    // Kept to show later that the old copy itself came back, and not a new one of the same
    // release.
    const QByteArray oldInfo = test::readBytes(copy + "/copy-info.json");

    // A newer system release whose copy is damaged once it is in place.
    ASSERT_TRUE(test::makeRules(setup.system(), "2025a", { "Asia/Newer" }));
    // The hook runs once the new copy is under its final name. Changing the record there makes it
    // disagree with the rules, so the check in place fails and the previous copy has to be
    // restored.
    data->setSavedCopyMovedHook([](const QString& target) {
        test::writeBytes(target + "/copy-info.json", R"({"version":"1999z"})");
    });
    data->readMacOSRules(kNow, false);
    settle(*data);
    // The same object as before, not just an equal version.
    EXPECT_EQ(data->savedRules(), first);
    EXPECT_EQ(data->savedRules()->version(), "2024b");
    // The previous copy is back under its name, with its own files.
    EXPECT_EQ(test::readBytes(copy + "/copy-info.json"), oldInfo);
    EXPECT_FALSE(QFileInfo::exists(copy + "/zoneinfo/Asia/Newer"));
    // The zone exists in 2025a alone, so its absence shows that the saved rules read the old files
    // again.
    EXPECT_FALSE(data->savedRules()->zone("Asia/Newer"));
    EXPECT_EQ(QDir(setup.root()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "TimeZoneRules" });

    // The next reading tries again and succeeds.
    data->setSavedCopyMovedHook({});
    // The system's 2025a has been read before, but the saved copy is still at 2024b, so another
    // reading starts the copy again.
    data->readMacOSRules(kNow, false);
    settle(*data);
    EXPECT_EQ(data->savedRules()->version(), "2025a");
    EXPECT_TRUE(data->savedRules()->zone("Asia/Newer"));
}

TEST_F(TimeZoneDataTest, DailyCheckRecordsEveryAnswer)
{
    const auto service = test::testService();
    const QByteArray archive = test::mapZip(test::fixedZones());
    QByteArray tampered = archive;
    // Flips a single bit. The size stays the same, so the digest has to catch it.
    tampered[100] = char(tampered[100] ^ 1);
    const QByteArray newer = test::releaseBody(service, "2026a", archive);
    // Names the version of the built-in map, so there is nothing to download.
    const QByteArray same = test::releaseBody(service, "2024b", archive);
    const QString waiting = QStringLiteral("waiting for TestHub\u2019s limit");

    struct Case {
        const char* name;
        TimeZoneUpdates::Answer answer;
        QByteArray file;
        QString map;
        std::optional<QString> lastFailure; // after the check, starting from "offline"
        bool internetOK;
        bool mapCheckOK;
        std::optional<QDateTime> retryAfter;
        std::optional<QString> latestVersion; // starting from none
        std::optional<QString> etag; // starting from "\"old\""
        Source source;
    };
    // An HTTP answer of any status here counts as working internet, even 403 or 500, but the map
    // check succeeds just with 304 or with a 200 that is dealt with fully. A 403 is a failure
    // unless its headers say that no requests remain; then it is a wait, here until 23 hours, 33
    // minutes and 20 seconds after kNow. The latest version is recorded before the archive is
    // checked, so a bad download still leaves 2026a there.
    const QList<Case> cases = {
        { "200 newer", { 200, newer, { { "etag", "\"new\"" } } }, archive, "updated 2026a", std::nullopt,
            true, true, std::nullopt, "2026a", "\"new\"", Source::downloaded },
        { "200 not newer", { 200, same, {} }, archive, "newest", std::nullopt, true, true, std::nullopt,
            "2024b", "\"old\"", Source::builtIn },
        { "304", { 304, {}, {} }, archive, "newest", std::nullopt, true, true, std::nullopt, std::nullopt,
            "\"old\"", Source::builtIn },
        { "403", { 403, {}, {} }, archive, "failed: badAnswer(\"HTTP 403\")", "map", true, false,
            std::nullopt, std::nullopt, "\"old\"", Source::builtIn },
        { "403 limited",
            { 403, {}, { { "x-ratelimit-remaining", "0" }, { "x-ratelimit-reset", "1780400000" } } }, archive,
            waiting, "offline", true, false, QDateTime::fromSecsSinceEpoch(1780400000, Qt::UTC), std::nullopt,
            "\"old\"", Source::builtIn },
        { "429", { 429, {}, { { "retry-after", "120" } } }, archive, waiting, "offline", true, false,
            kNow.addSecs(120), std::nullopt, "\"old\"", Source::builtIn },
        { "500", { 500, {}, {} }, archive, "failed: badAnswer(\"HTTP 500\")", "map", true, false,
            std::nullopt, std::nullopt, "\"old\"", Source::builtIn },
        { "offline", { 0, {}, {} }, archive, "offline", "offline", false, false, std::nullopt, std::nullopt,
            "\"old\"", Source::builtIn },
        { "digest mismatch", { 200, newer, {} }, tampered, "failed: badChecksum", "map", true, false,
            std::nullopt, "2026a", "\"old\"", Source::builtIn },
        { "truncated", { 200, newer, {} }, archive.chopped(10), "failed: badChecksum", "map", true, false,
            std::nullopt, "2026a", "\"old\"", Source::builtIn },
    };
    for (const Case& c : cases) {
        Layout setup;
        ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
        // The same release as the built-in rules, so they are read but not replaced. The changes
        // counted below can then come from the map alone.
        ASSERT_TRUE(test::makeRules(setup.system(), "2024a"));
        setup.defaults.set("VT.tz.lastFailure", PlistValue("offline"));
        setup.defaults.set("VT.tz.mapETag", PlistValue("\"old\""));
        // One second in the past, so the request may go out. The old time must be gone afterwards
        // unless the answer sets a new one.
        setup.defaults.set("VT.tz.mapRetryAfter", PlistValue(PlistDate::fromDateTime(kNow.addSecs(-1))));
        FakeNetwork fake;
        fake.shared->answer = c.answer;
        fake.shared->file = c.file;
        auto data = setup.make();
        data->setNetwork(fake.operations());
        ChangeCounter changes;
        // Taken before the check, so that a difference of one stands for the installed map.
        const auto generation = data->generation();

        const auto result = data->dailyCheck(kNow);
        EXPECT_EQ(result, (TimeZoneData::CheckResult { false, true, c.map })) << c.name;
        EXPECT_EQ(setup.dateAt("VT.tz.lastCheck"), kNow) << c.name;
        const auto failure = setup.defaults.object("VT.tz.lastFailure");
        EXPECT_EQ(
            failure.isValid() ? std::optional<QString>(failure.toString()) : std::nullopt, c.lastFailure)
            << c.name;
        EXPECT_EQ(
            setup.dateAt("VT.tz.internetOK"), c.internetOK ? std::optional<QDateTime>(kNow) : std::nullopt)
            << c.name;
        EXPECT_EQ(
            setup.dateAt("VT.tz.rulesCheckOK"), c.internetOK ? std::optional<QDateTime>(kNow) : std::nullopt)
            << c.name;
        EXPECT_EQ(
            setup.dateAt("VT.tz.mapCheckOK"), c.mapCheckOK ? std::optional<QDateTime>(kNow) : std::nullopt)
            << c.name;
        EXPECT_EQ(setup.dateAt("VT.tz.mapRetryAfter"), c.retryAfter) << c.name;
        const auto latest = data->mapLatest();
        EXPECT_EQ(latest ? std::optional<QString>(latest->version) : std::nullopt, c.latestVersion) << c.name;
        EXPECT_EQ(setup.defaults.object("VT.tz.mapETag").toString(), *c.etag) << c.name;
        EXPECT_EQ(data->mapInfo()->source, c.source) << c.name;
        // Delivers queued posts before the count is compared.
        QCoreApplication::processEvents();
        const bool installed = c.source == Source::downloaded;
        EXPECT_EQ(changes.count, installed ? 1 : 0) << c.name;
        EXPECT_EQ(data->generation(), generation + (installed ? 1 : 0)) << c.name;
        if (installed) {
            EXPECT_EQ(data->mapInfo()->version, "2026a");
            EXPECT_EQ(data->zone(51.5007, -0.1246), "Europe/London");
        }
    }
}

TEST_F(TimeZoneDataTest, DailyCheckWaitsForTheRetryTime)
{
    Layout setup;
    ASSERT_TRUE(test::makeBuiltIn(setup.builtIn(), "2024a", "2024b", test::fixedZones()));
    // One second after the time of the check, so the wait is still on and no request is made.
    const QDateTime retry = kNow.addSecs(1);
    setup.defaults.set("VT.tz.mapRetryAfter", PlistValue(PlistDate::fromDateTime(retry)));
    setup.defaults.set("VT.tz.lastFailure", PlistValue("map"));
    FakeNetwork fake;
    auto data = setup.make();
    data->setNetwork(fake.operations());
    const auto result = data->dailyCheck(kNow);
    EXPECT_EQ(result.map, QStringLiteral("waiting for TestHub\u2019s limit"));
    EXPECT_FALSE(result.macOSRead);
    EXPECT_EQ(fake.shared->gets, 0);
    // The time of the check is recorded even though the server was not asked. This keeps apart "a
    // check ran" and "the map was checked".
    EXPECT_EQ(setup.dateAt("VT.tz.lastCheck"), kNow);
    EXPECT_EQ(setup.dateAt("VT.tz.mapRetryAfter"), retry);
    EXPECT_EQ(setup.defaults.object("VT.tz.lastFailure").toString(), "map");
    // Without a request nothing was learned, so none of these keys may appear.
    for (const char* key :
        { "VT.tz.mapLatest", "VT.tz.mapETag", "VT.tz.internetOK", "VT.tz.rulesCheckOK", "VT.tz.mapCheckOK" })
        EXPECT_FALSE(setup.defaults.hasStoredValue(key)) << key;
}

TEST_F(TimeZoneDataTest, DailyCheckWithoutAMapOrSystemRules)
{
    Layout setup;
    FakeNetwork fake;
    fake.shared->answer = { 304, {}, {} };
    setup.defaults.set("VT.tz.mapETag", PlistValue("\"e\""));
    // Both the tag and the release it belongs to are stored, as a check that had an answer earlier
    // would leave them.
    setup.defaults.set("VT.tz.mapLatest",
        PlistValue(TimeZoneUpdates::Release {
            "0000a", "2020-01-01", QUrl("https://downloads.test/x"), 1, std::nullopt }
                       .encoded()));
    auto data = setup.make(false);
    data->setNetwork(fake.operations());
    const auto result = data->dailyCheck(kNow);
    EXPECT_EQ(result, (TimeZoneData::CheckResult { false, false, "newest" }));
    // The map in use is "0000a", so the known release is not newer: the request is conditional.
    EXPECT_EQ(fake.shared->lastHeaders.value("If-None-Match"), "\"e\"");
    EXPECT_TRUE(setup.dateAt("VT.tz.internetOK"));
    // The internet worked, but there were no system rules to read, and the rules check needs both
    // to count as done.
    EXPECT_FALSE(setup.dateAt("VT.tz.rulesCheckOK"));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(TimeZoneDataResourcesTest, TheBuildsOwnBuiltInData)
{
    const QString built = QStringLiteral(VT_BINARY_DIR "/resources/TimeZoneData");
    // The data comes from a separate build target, so a build without it skips the test instead of
    // failing.
    if (!QFileInfo::exists(built + "/TimeZoneData.json"))
        GTEST_SKIP() << "the timezone-data target was not built";
    // Test executables live below the build folder; they find its resources all the same.
    EXPECT_EQ(TimeZoneData::builtInFolderFromEnvironment(), QFileInfo(built).absoluteFilePath());

    test::TempFolder folder;
    UserDefaults defaults(folder.file("defaults.json"));
    // No system rules and an empty support folder, so the answers below can come from the built
    // data alone.
    TimeZoneData data(built, folder.file("no-system"), folder.file("support"), defaults);
    const auto description = BuiltInTimeZoneData::decoded(test::readBytes(built + "/TimeZoneData.json"));
    ASSERT_TRUE(description);
    ASSERT_TRUE(data.mapInfo());
    // Compared with the description on disk and not with a fixed version, so the test holds when
    // the data is updated.
    EXPECT_EQ(data.mapInfo()->version, description->mapVersion);
    EXPECT_EQ(data.mapInfo()->source, TimeZoneData::MapSource::builtIn);
    ASSERT_TRUE(data.rules());
    EXPECT_EQ(data.rules()->kind(), RulesFolder::Kind::builtIn);
    EXPECT_FALSE(data.samples().isEmpty());
    EXPECT_EQ(data.zone(51.5007, -0.1246), "Europe/London");
    EXPECT_EQ(data.zone(27.7172, 85.324), "Asia/Kathmandu");
    // A zone name from the map is of use only if the rules know it too.
    EXPECT_TRUE(data.rules()->zone("Asia/Kathmandu"));
}

} // namespace
} // namespace vt
