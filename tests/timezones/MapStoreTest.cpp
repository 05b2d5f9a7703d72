/*
 * Tests the store of installed maps with small generated ones: the coding of its records, the
 * verdicts of check, and what install and newestInstalled do with a maps folder. A map is made of
 * the fixed zones plus those a test adds, and recordFor gives the record that fits its bytes; a
 * test makes a folder unsound by breaking one part of that match. check also takes sample places,
 * rules that may be null, and the zone names of the map in use, which may be absent. Its refusal
 * is a text, its differences and new zones are lists.
 */
#include "timezones/MapStore.h"

#include "TimeZoneDataFixtures.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneMap.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace TimeZoneUpdates;
using test::MapZone;

// The digest comes from the bytes passed in, so giving other bytes makes a record that does not
// fit its map. Both optional lists start absent.
Installed recordFor(const QString& version, const QByteArray& map)
{
    return Installed { 1, version, "2026-01-02", "2026-01-03", test::hexSha256(map), std::nullopt,
        std::nullopt };
}

// The fixed zones are always included, so the extra ones decide the verdict.
std::shared_ptr<const TimeZoneMap> mapOf(const QList<MapZone>& extra)
{
    return TimeZoneMap::fromData(test::mapBytes(test::fixedZones() + extra));
}

TEST(MapStoreTest, InstalledRecordCoding)
{
    Installed info = recordFor("2026a", "x");
    const QJsonObject plain = QJsonDocument::fromJson(info.encoded()).object();
    // An absent list leaves no key at all. QJsonObject sorts its keys, so the expected names are
    // in alphabetical order.
    EXPECT_EQ(plain.keys(), (QStringList { "format", "made", "mapDate", "mapVersion", "sha256" }));
    EXPECT_EQ(Installed::decoded(info.encoded()), info);
    info.allowedDifferences = QStringList { "1.0, 2.0 gives no zone, not Europe/Paris" };
    // Present but empty is not the same as absent, and the difference has to survive the round
    // trip.
    info.newZones = QStringList {};
    EXPECT_EQ(Installed::decoded(info.encoded()), info);
    // The first text lacks sha256 and the second gives format as a string; neither may decode with
    // a value filled in.
    EXPECT_FALSE(Installed::decoded(R"({"format":1,"mapVersion":"2026a","mapDate":"x","made":"y"})"));
    EXPECT_FALSE(
        Installed::decoded(R"({"format":"1","mapVersion":"2026a","mapDate":"x","made":"y","sha256":"z"})"));
}

TEST(MapStoreTest, PlacesAndCoordinateTexts)
{
    const auto places = decodePlaces(R"([{"lat":51.5,"lon":-0.1,"zone":"Europe/London","name":"London"},
                                          {"lat":30,"lon":-150,"zone":"Etc/GMT+10"}])");
    ASSERT_TRUE(places);
    ASSERT_EQ(places->size(), 2);
    EXPECT_EQ(places->at(0), (Place { "London", 51.5, -0.1, "Europe/London" }));
    EXPECT_FALSE(places->at(1).name);
    // A number given as text is refused, not converted; so is a lone object in place of a list.
    EXPECT_FALSE(decodePlaces(R"([{"lat":"51","lon":0,"zone":"Z"}])"));
    EXPECT_FALSE(decodePlaces(R"({"lat":51})"));
    EXPECT_EQ(coordinateText(51.5007), "51.5007");
    EXPECT_EQ(coordinateText(30), "30.0");
    EXPECT_EQ(coordinateText(-150), "-150.0");
    // Enough digits are written to give the same double back, here seventeen.
    EXPECT_EQ(coordinateText(0.1 + 0.2), "0.30000000000000004");
}

TEST(MapStoreTest, SampleVerdicts)
{
    test::TempFolder rulesRoot;
    ASSERT_TRUE(test::makeRules(rulesRoot.path(), "2026a", { "Europe/Newzone" }));
    const auto rules = RulesFolder::open(rulesRoot.path(), RulesFolder::Kind::builtIn);
    ASSERT_TRUE(rules);

    // Land squares at latitude 10..15; a sea square at 40.
    QList<MapZone> land;
    QList<Place> samples;
    // Six land places, one more than the five that may differ.
    for (int i = 0; i < 6; ++i) {
        land << MapZone { "Europe/Paris", 10.0 + i, 10.0 };
        samples << Place { std::nullopt, 10.0 + i, 10.0, "Europe/Paris" };
    }
    land << MapZone { "Etc/GMT+10", 40, 10 };
    // This becomes index 6, the one sea sample, which is counted apart from the land.
    samples << Place { std::nullopt, 40, 10, "Etc/GMT+10" };
    const auto exact = mapOf(land);
    ASSERT_TRUE(exact);
    EXPECT_EQ(check(*exact, samples, rules, std::nullopt).differences, QStringList {});

    // Five land samples elsewhere are accepted, six refused.
    auto moved = samples;
    for (int i = 0; i < 5; ++i)
        moved[i].zone = "Europe/Berlin";
    MapCheck five = check(*exact, moved, rules, std::nullopt);
    EXPECT_FALSE(five.refusal);
    ASSERT_EQ(five.differences.size(), 5);
    EXPECT_EQ(five.differences[0], "10.0, 10.0 gives Europe/Paris, not Europe/Berlin");
    moved[5].zone = "Europe/Berlin";
    // The sixth difference tips the verdict. The refusal then quotes the first one and the list
    // stays empty. Its "6 of the 6" leaves out the sea sample.
    const MapCheck six = check(*exact, moved, rules, std::nullopt);
    EXPECT_EQ(six.refusal,
        "6 of the 6 land sample places differ, more than 5 (10.0, 10.0 gives Europe/Paris, not "
        "Europe/Berlin)");
    EXPECT_TRUE(six.differences.isEmpty());

    // One sea sample elsewhere refuses the map.
    auto sea = samples;
    // No square lies at 60 north, so the place finds no zone.
    sea[6].lat = 60;
    EXPECT_EQ(check(*exact, sea, rules, std::nullopt).refusal,
        "1 of the 1 sea sample places differ (60.0, 10.0 gives no zone, not Etc/GMT+10)");

    // Links of one zone match for samples, never at the fixed places.
    QList<MapZone> linked = land;
    linked[0].zone = "Europe/Busingen";
    const auto linkMap = mapOf(linked);
    auto linkSamples = samples;
    // The map says Europe/Busingen and the sample Europe/Berlin. Only the rules can tell that
    // these are links of one zone; with null rules the names are compared as they stand and
    // differ.
    linkSamples[0].zone = "Europe/Berlin";
    EXPECT_TRUE(check(*linkMap, linkSamples, rules, std::nullopt).differences.isEmpty());
    EXPECT_EQ(check(*linkMap, linkSamples, nullptr, std::nullopt).differences.size(), 1);

    // A zone the map in use lacks but the rules know is a new zone, not a difference.
    QList<MapZone> fresh = land;
    fresh[1].zone = "Europe/Newzone";
    const auto freshMap = mapOf(fresh);
    const QSet<QString> current { "Europe/Paris" };
    // Both the rules and the set of current names are needed for this: without either, the same
    // place counts as a difference, as the last two checks show.
    const MapCheck withNew = check(*freshMap, samples, rules, current);
    EXPECT_EQ(withNew.newZones, QStringList { "11.0, 10.0 gives Europe/Newzone, not Europe/Paris" });
    EXPECT_TRUE(withNew.differences.isEmpty());
    EXPECT_EQ(check(*freshMap, samples, nullptr, current).differences.size(), 1);
    EXPECT_EQ(check(*freshMap, samples, rules, std::nullopt).differences.size(), 1);
}

TEST(MapStoreTest, RefusalsOfFixedPlacesAndUnknownNames)
{
    QList<MapZone> zones = test::fixedZones();
    // Index 6 is the mid-Pacific sea and index 0 is Suva, so this test depends on the order of
    // fixedZones.
    zones[6].zone = "Etc/GMT+9";
    auto map = TimeZoneMap::fromData(test::mapBytes(zones));
    EXPECT_EQ(check(*map, {}, nullptr, std::nullopt).refusal,
        "the mid-Pacific sea gives Etc/GMT+9, not Etc/GMT+10");
    // The wrong sea zone is still in the list, yet the refusal names Suva alone.
    zones.removeAt(0);
    map = TimeZoneMap::fromData(test::mapBytes(zones));
    EXPECT_EQ(check(*map, {}, nullptr, std::nullopt).refusal, "Suva gives no zone, not Pacific/Fiji");

    test::TempFolder rulesRoot;
    ASSERT_TRUE(test::makeRules(rulesRoot.path(), "2026a"));
    const auto rules = RulesFolder::open(rulesRoot.path(), RulesFolder::Kind::builtIn);
    // Four unknown names: the refusal counts them all but quotes the first three in alphabetical
    // order, so Asia/Nowhere is left out although it comes first here.
    map = mapOf({ { "Asia/Nowhere", 0, 0 }, { "Asia/Atlantis", 2, 2 }, { "Asia/Brigadoon", 4, 4 },
        { "Asia/Camelot", 6, 6 } });
    EXPECT_EQ(check(*map, {}, rules, std::nullopt).refusal,
        "4 zone name(s) in the map are not in the rules in use (Asia/Atlantis, Asia/Brigadoon, "
        "Asia/Camelot)");
    EXPECT_EQ(unknownZones({ "Europe/Paris", "B/x", "A/y" }, *rules), (QStringList { "A/y", "B/x" }));
}

TEST(MapStoreTest, InstallKeepsTheTwoNewest)
{
    test::TempFolder root;
    const QString maps = mapsFolder(root.path());
    ASSERT_TRUE(QDir().mkpath(maps + "/.incoming-LEFT"));
    ASSERT_TRUE(test::writeBytes(maps + "/notes.txt", "x"));
    const QByteArray bytes = test::mapBytes(test::fixedZones());
    // Installed out of order, to show that the version decides and not the time: 2026b stays
    // although 2026a came last, and 2025a and 2024c go. The two entries that are not versions are
    // left alone.
    for (const QString version : { "2025a", "2026b", "2024c", "2026a" })
        ASSERT_TRUE(install(maps, version, bytes, recordFor(version, bytes))) << version.toStdString();
    QStringList names = QDir(maps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, (QStringList { ".incoming-LEFT", "2026a", "2026b", "notes.txt" }));

    // Installing a version again replaces its folder.
    Installed again = recordFor("2026b", bytes);
    // A new date makes this record differ from the first, so reading it back proves the
    // replacement.
    again.made = "2026-09-09";
    const auto replaced = install(maps, "2026b", bytes, again);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Installed::decoded(test::readBytes(maps + "/2026b/info.json")), again);
    EXPECT_EQ(newestInstalled(root.path())->info, again);
}

TEST(MapStoreTest, NewestInstalledPassesOverUnsoundFolders)
{
    test::TempFolder root;
    const QString maps = mapsFolder(root.path());
    QDir().mkpath(maps);
    const QByteArray bytes = test::mapBytes(test::fixedZones());
    ASSERT_TRUE(install(maps, "2026a", bytes, recordFor("2026a", bytes)));
    EXPECT_EQ(newestInstalled(root.path())->info.mapVersion, "2026a");

    // A newer folder naming another version, one with a wrong digest, one whose map fails the fixed places.
    test::writeBytes(maps + "/2026b/timezone-map.bin", bytes);
    // The digest fits the map, so the version name is the one thing wrong here.
    test::writeBytes(maps + "/2026b/info.json", recordFor("2026a", bytes).encoded());
    test::writeBytes(maps + "/2026c/timezone-map.bin", bytes);
    test::writeBytes(maps + "/2026c/info.json", recordFor("2026c", "other").encoded());
    QList<MapZone> broken = test::fixedZones();
    // One fixed place loses its zone. The digest is taken from these same bytes, so the check of
    // the fixed places has to be what rejects 2026d.
    broken.removeLast();
    const QByteArray brokenBytes = test::mapBytes(broken);
    test::writeBytes(maps + "/2026d/timezone-map.bin", brokenBytes);
    test::writeBytes(maps + "/2026d/info.json", recordFor("2026d", brokenBytes).encoded());
    const auto newest = newestInstalled(root.path());
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->info.mapVersion, "2026a");
    EXPECT_EQ(newest->mapPath, maps + "/2026a/timezone-map.bin");
    EXPECT_TRUE(QFileInfo::exists(maps + "/2026d/info.json")); // left untouched
    EXPECT_FALSE(newestInstalled(root.file("nothing")));
}

TEST(MapStoreTest, NewestInstalledPassesOverPipesAtOnce)
{
    test::TempFolder root;
    const QString maps = mapsFolder(root.path());
    const QByteArray bytes = test::mapBytes(test::fixedZones());
    ASSERT_TRUE(install(maps, "2026a", bytes, recordFor("2026a", bytes)));
    // Newer folders whose record or map is a pipe.
    ASSERT_TRUE(QDir().mkpath(maps + "/2026b") && QDir().mkpath(maps + "/2026c"));
    ASSERT_TRUE(test::makeFifo(maps + "/2026b/info.json"));
    // This record is sound, so the map alone can rule the folder out.
    ASSERT_TRUE(test::writeBytes(maps + "/2026c/info.json", recordFor("2026c", bytes).encoded()));
    ASSERT_TRUE(test::makeFifo(maps + "/2026c/timezone-map.bin"));
    // Opening a pipe to read blocks until someone opens it to write, so the watchdog has to be in
    // place before the call.
    const test::FifoWatchdog watchdog({ maps + "/2026b/info.json", maps + "/2026c/timezone-map.bin" });
    const auto newest = newestInstalled(root.path());
    EXPECT_FALSE(watchdog.fired());
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->info.mapVersion, "2026a");
    EXPECT_FALSE(sha256(maps + "/2026c/timezone-map.bin"));
}

TEST(MapStoreTest, FileDigest)
{
    test::TempFolder folder;
    // The odd 7 bytes make a file read in blocks end on a partial one, which the digest must
    // include.
    const QByteArray bytes(5 * 1024 * 1024 + 7, 'v');
    folder.write("f", bytes);
    EXPECT_EQ(sha256(folder.file("f")), test::hexSha256(bytes));
    EXPECT_EQ(sha256(bytes), test::hexSha256(bytes));
    EXPECT_FALSE(sha256(folder.file("missing")));
}

} // namespace
} // namespace vt
