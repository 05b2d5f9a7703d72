/*
 * Checks how the map's preferences are read from and written to a settings store. A getter accepts
 * only a value of the right kind and spelling and otherwise gives its fallback, or nothing where
 * the result is optional. Most setters also post a notification naming what changed, but only if
 * the value as read before differs from the new one. Each Prefs holds a store in its own temporary
 * folder and records those names in posted.
 */
#include "map/MapPrefs.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

struct Prefs {
    test::TempFolder folder;
    UserDefaults d { folder.file(QStringLiteral("settings.json")) };
    QStringList posted;
    // The observer writes to posted through this, so a Prefs must not be copied or moved. The
    // notification center is shared by the process, which is why the destructor removes the
    // observer before the members go.
    NotificationCenter::Token token = NotificationCenter::shared().observe(MapPrefs::changed(), nullptr,
        [this](const Notification& n) { posted << n.userInfo.value(MapPrefs::whatKey()).toString(); });
    ~Prefs() { NotificationCenter::shared().removeObserver(token); }
};

TEST(MapPrefsTest, NothingStoredGivesTheFallbacks)
{
    Prefs p;
    EXPECT_EQ(MapPrefs::mapStyle(p.d), MapStyle::standardLight);
    EXPECT_EQ(MapPrefs::manualTravelStyle(p.d), MapTravelStyle::cut);
    EXPECT_EQ(MapPrefs::slideshowTravelStyle(p.d), MapTravelStyle::fly);
    EXPECT_TRUE(MapPrefs::showsScaleBar(p.d));
    EXPECT_TRUE(MapPrefs::showLoupeZoomPanel(p.d));
    EXPECT_FALSE(MapPrefs::showLoupe(p.d));
    EXPECT_FALSE(MapPrefs::thumbnailBelowPin(p.d));
    EXPECT_EQ(MapPrefs::mapWindows(p.d), MapWindowsMode::eachCatalog);
    // These three have no fallback value: an empty optional says that nothing usable is stored.
    EXPECT_FALSE(MapPrefs::loupeSize(p.d));
    EXPECT_FALSE(MapPrefs::loupePosition(p.d));
    EXPECT_FALSE(MapPrefs::loupeOuterStyle(p.d));
}

TEST(MapPrefsTest, StoredValuesAreReadExactlyOrFallBack)
{
    struct Case {
        const char* key;
        PlistValue value;
        std::function<bool(const UserDefaults&)> holds;
    };
    // Spelling counts, including capitals: "one" is read, "One" is not. So does the type: the text
    // "no" and the number 0 are not booleans, and both switches stay on. A position must be an
    // array of exactly two numbers.
    const Case cases[] = {
        { "VT.map.windows", "One",
            [](const UserDefaults& d) { return MapPrefs::mapWindows(d) == MapWindowsMode::eachCatalog; } },
        { "VT.map.windows", "all",
            [](const UserDefaults& d) { return MapPrefs::mapWindows(d) == MapWindowsMode::eachCatalog; } },
        { "VT.map.windows", "one",
            [](const UserDefaults& d) { return MapPrefs::mapWindows(d) == MapWindowsMode::oneForAll; } },
        { "VT.map.style", "Satellite",
            [](const UserDefaults& d) { return MapPrefs::mapStyle(d) == MapStyle::standardLight; } },
        { "VT.map.style", "hybrid",
            [](const UserDefaults& d) { return MapPrefs::mapStyle(d) == MapStyle::hybrid; } },
        { "VT.map.showsScale", "no", [](const UserDefaults& d) { return MapPrefs::showsScaleBar(d); } },
        { "VT.map.showsScale", false, [](const UserDefaults& d) { return !MapPrefs::showsScaleBar(d); } },
        { "VT.map.travelStyle.manual", "ballistic",
            [](const UserDefaults& d) {
                return MapPrefs::manualTravelStyle(d) == MapTravelStyle::ballistic;
            } },
        { "VT.map.travelStyle.slideshow", "jump",
            [](const UserDefaults& d) { return MapPrefs::slideshowTravelStyle(d) == MapTravelStyle::fly; } },
        { "VT.map.loupeZoomPanel", 0, [](const UserDefaults& d) { return MapPrefs::showLoupeZoomPanel(d); } },
        { "VT.map.loupeFrame", PlistValue::Array { 0.2, 0.3, 0.4 },
            [](const UserDefaults& d) { return !MapPrefs::loupePosition(d); } },
        { "VT.map.loupeFrame", "0.2 0.3", [](const UserDefaults& d) { return !MapPrefs::loupePosition(d); } },
        { "VT.map.loupeFrame", PlistValue::Array { 0.2, 0.3 },
            [](const UserDefaults& d) {
                return MapPrefs::loupePosition(d) == MapPoint { 0.2, 0.3 };
            } },
        { "VT.map.loupeWidth", 200, [](const UserDefaults& d) { return !MapPrefs::loupeSize(d); } },
    };
    for (const Case& c : cases) {
        // A new store for each case keeps one case's value from deciding the next, as several
        // cases use the same key.
        Prefs p;
        p.d.set(QString::fromLatin1(c.key), c.value);
        EXPECT_TRUE(c.holds(p.d)) << c.key << " = " << c.value.toString().toStdString();
    }
    Prefs p;
    p.d.set(QStringLiteral("VT.map.loupeWidth"), 200);
    // A size needs both a width and a height, and neither may be zero. 200 alone and 200 x 0 give
    // no size, while 200 x 150 does.
    p.d.set(QStringLiteral("VT.map.loupeHeight"), 0);
    EXPECT_FALSE(MapPrefs::loupeSize(p.d));
    p.d.set(QStringLiteral("VT.map.loupeHeight"), 150);
    EXPECT_EQ(MapPrefs::loupeSize(p.d), (MapSize { 200, 150 }));
}

TEST(MapPrefsTest, SettersAnnounceOnlyRealChanges)
{
    Prefs p;
    MapPrefs::setManualTravelStyle(p.d, MapTravelStyle::hop);
    MapPrefs::setManualTravelStyle(p.d, MapTravelStyle::hop);
    // The first call changes the fallback, cut, to hop and is announced. The second finds hop
    // already stored and stays silent, which leaves one entry.
    EXPECT_EQ(p.posted, QStringList { QStringLiteral("manualTravel") });
    EXPECT_EQ(p.d.object(QStringLiteral("VT.map.travelStyle.manual")).toString(), QStringLiteral("hop"));

    // An unreadable style reads as standard light: storing it announces nothing.
    p.posted.clear();
    p.d.set(QStringLiteral("VT.map.style"), "paper");
    MapPrefs::setMapStyle(p.d, MapStyle::standardLight);
    // The stored text is replaced although nothing is announced. Whether to announce depends on
    // the value as read, so "paper" and standardLight count as equal.
    EXPECT_EQ(p.d.object(QStringLiteral("VT.map.style")).toString(), QStringLiteral("standardLight"));
    EXPECT_TRUE(p.posted.isEmpty());

    // The scale bar is shown when nothing is stored, so storing true is no change and only the
    // call with false is announced. The setters after it all move away from their fallbacks, so
    // each adds one name, in the order of the calls.
    MapPrefs::setShowsScaleBar(p.d, true);
    MapPrefs::setShowsScaleBar(p.d, false);
    MapPrefs::setShowLoupe(p.d, true);
    MapPrefs::setShowLoupeZoomPanel(p.d, false);
    MapPrefs::setMapWindows(p.d, MapWindowsMode::oneForAll);
    MapPrefs::setThumbnailBelowPin(p.d, true);
    MapPrefs::setSlideshowTravelStyle(p.d, MapTravelStyle::cut);
    EXPECT_EQ(p.posted,
        (QStringList { "showsScaleBar", "showLoupe", "showLoupeZoomPanel", "mapWindows", "thumbnailBelowPin",
            "slideshowTravel" }));

    // The loupe's style setters announce nothing; none removes the key.
    p.posted.clear();
    MapPrefs::setLoupeOuterStyle(p.d, MapStyle::satellite);
    EXPECT_EQ(MapPrefs::loupeOuterStyle(p.d), MapStyle::satellite);
    MapPrefs::setLoupeOuterStyle(p.d, std::nullopt);
    // Asking for the stored value, and not the style, tells a removed key from an unreadable one:
    // both would read as no style.
    EXPECT_FALSE(p.d.hasStoredValue(QStringLiteral("VT.map.loupeStyle")));
    EXPECT_TRUE(p.posted.isEmpty());
}

} // namespace
} // namespace vt
