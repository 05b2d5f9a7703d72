/*
 * Checks the slideshow settings at two levels: free functions that read and write a UserDefaults
 * store, and the SlideshowSettings mirrors that hold a value in memory and store it when set. Bad
 * stored values are handled on reading, by a clamp or a fallback, and the mirrors also clamp what
 * they store. The tests share a fixture with an empty store in a temporary folder and the
 * registered defaults in place. The last test follows a value that the map settings own and the
 * slideshow mirrors.
 */
#include "slideshow/SlideshowPrefs.h"
#include "map/MapPrefs.h"
#include "platform/UserDefaults.h"
#include "slideshow/SlideshowContentPrefs.h"
#include "slideshow/SlideshowSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vt {
namespace {

// The keys are plain char constants, while the store takes a QString.
QString k(const char* key)
{
    return QString::fromLatin1(key);
}

// The folder is declared before the store because the store's initialiser asks it for a path;
// destruction then runs the other way round, store first.
struct Prefs : ::testing::Test {
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("settings.json")) };
    // Registered defaults answer reads of keys that have no stored value. They are not writes, so
    // hasStoredValue() stays false for them.
    void SetUp() override { defaults.registerDefaults(SlideshowPrefs::registrationDefaults()); }
};

TEST_F(Prefs, AFreshInstallationReadsTheDocumentedDefaults)
{
    SlideshowSettings s(defaults);
    EXPECT_EQ(s.durationSeconds.get(), 4.0);
    EXPECT_EQ(s.rowsPref.get(), 1);
    EXPECT_EQ(s.colsPref.get(), 1);
    EXPECT_EQ(s.maxVideosPref.get(), 4);
    EXPECT_FALSE(s.randomOrder.get());
    EXPECT_FALSE(s.twinklePref.get());
    EXPECT_TRUE(s.transitionNonePref.get());
    EXPECT_FALSE(s.transitionRandomPref.get());
    EXPECT_EQ(s.transitionFieldsPref.get(), 0);
    EXPECT_FALSE(s.overlayShowPref.get());
    // 7 is 0b111: the three lowest field bits are on.
    EXPECT_EQ(s.overlayFieldsPref.get(), 7);
    EXPECT_EQ(s.overlayColorPref.get(), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(s.overlayFontSizePref.get(), 11);
    EXPECT_EQ(s.overlayJustificationPref.get(), QStringLiteral("center"));
    EXPECT_EQ(s.overlayFontNamePref.get(), QString());
    EXPECT_EQ(s.borderColorPref.get(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(s.tileBackgroundColorPref.get(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(s.borderThicknessPref.get(), 4);
    EXPECT_EQ(s.tileZoomPref.get(), 1);
    EXPECT_EQ(s.tileSizingPref.get(), SlideshowSizing::scaleToFit);
    EXPECT_FALSE(s.stopAfterOnePassPref.get());
    EXPECT_TRUE(SlideshowContentPrefs::showDocumentsAndModels(defaults));
    EXPECT_TRUE(SlideshowContentPrefs::playAudioAsMusic(defaults));
    // Only the four registered keys are registered; nothing was written.
    EXPECT_EQ(SlideshowPrefs::registrationDefaults().size(), 4);
    // The 1 read for the rows above therefore came from a fallback and not from the settings file.
    EXPECT_FALSE(defaults.hasStoredValue(k(SlideshowPrefs::rowsKey)));
}

// Two kinds of bad value are told apart: a number out of range goes to the nearest bound, while a
// value of the wrong type gives the setting's default. A border of 55 reads as 40, but the text
// "wide" reads as 4.
TEST_F(Prefs, StoredValuesAreClampedOrFallBackWhenRead)
{
    struct Case {
        const char* what;
        const char* key;
        PlistValue stored;
        // Widening to double lets readers of int, double and bool share one table; a bool reads as
        // 1 or 0.
        std::function<double(const UserDefaults&)> read;
        double expected;
    };
    using namespace SlideshowPrefs;
    // NaN is a number by type, so it gets no default. It lands on the lower bound, 0 for the
    // border and 6 for the font, and must not slip through a clamp, as comparisons with it are
    // false.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases {
        { "rows 0", rowsKey, 0, [](const UserDefaults& d) { return rows(d); }, 1 },
        { "rows 40", rowsKey, 40, [](const UserDefaults& d) { return rows(d); }, 10 },
        { "cols -3", colsKey, -3, [](const UserDefaults& d) { return cols(d); }, 1 },
        { "max videos 0", maxVideosKey, 0, [](const UserDefaults& d) { return maxVideosSetting(d); }, 1 },
        { "max videos 40", maxVideosKey, 40, [](const UserDefaults& d) { return maxVideosSetting(d); }, 25 },
        { "zoom 0.5", tileZoomKey, 0.5, [](const UserDefaults& d) { return tileZoom(d); }, 1 },
        { "zoom 30", tileZoomKey, 30.0, [](const UserDefaults& d) { return tileZoom(d); }, 16 },
        { "border -3", borderThicknessKey, -3.0, [](const UserDefaults& d) { return borderThickness(d); },
            0 },
        { "border 55", borderThicknessKey, 55.0, [](const UserDefaults& d) { return borderThickness(d); },
            40 },
        { "border as text", borderThicknessKey, "wide",
            [](const UserDefaults& d) { return borderThickness(d); }, 4 },
        { "border NaN", borderThicknessKey, nan, [](const UserDefaults& d) { return borderThickness(d); },
            0 },
        { "font 5", overlayFontSizeKey, 5.0, [](const UserDefaults& d) { return overlayFontSize(d); }, 6 },
        { "font 100", overlayFontSizeKey, 100.0, [](const UserDefaults& d) { return overlayFontSize(d); },
            48 },
        { "font NaN", overlayFontSizeKey, nan, [](const UserDefaults& d) { return overlayFontSize(d); }, 6 },
        { "overlay fields as text", overlayFieldsKey, "7",
            [](const UserDefaults& d) { return overlayFields(d); }, 7 },
        { "overlay fields with unknown bits", overlayFieldsKey, 0x10001,
            [](const UserDefaults& d) { return overlayFields(d); }, 0x10001 },
        { "transitions off stored as text", transitionNoneKey, "no",
            [](const UserDefaults& d) { return transitionNone(d); }, 1 },
        { "transitions off stored as false", transitionNoneKey, false,
            [](const UserDefaults& d) { return transitionNone(d); }, 0 },
    };
    for (const Case& c : cases) {
        defaults.set(k(c.key), c.stored);
        EXPECT_EQ(c.read(defaults), c.expected) << c.what;
        // Several cases use the same key, so the value is taken out again and the next case starts
        // from an unset key.
        defaults.remove(k(c.key));
    }
}

TEST_F(Prefs, ColoursNeedExactlyFourNumbers)
{
    using SlideshowPrefs::borderColorRGBA;
    // The border colour's fallback, opaque black. One wrong part discards the whole array; the
    // good parts are not kept.
    const SlideshowColor::RGBA black { 0, 0, 0, 1 };
    const QList<QPair<PlistValue, SlideshowColor::RGBA>> cases {
        { PlistValue::Array { 0.5, 0.25, 1.0, 0.5 }, { 0.5, 0.25, 1.0, 0.5 } },
        { PlistValue::Array { 1, 0, 0, 1 }, { 1, 0, 0, 1 } }, // integers are numbers
        { PlistValue::Array { 2.0, -1.0, 0.0, 1.0 }, { 2.0, -1.0, 0.0, 1.0 } }, // taken unchanged
        { PlistValue::Array { 1.0, 0.0, 0.0 }, black },
        { PlistValue::Array { 1.0, "red", 0.0, 1.0 }, black },
        { PlistValue("red"), black },
    };
    for (const auto& [stored, expected] : cases) {
        defaults.set(k(SlideshowPrefs::borderColorKey), stored);
        EXPECT_EQ(borderColorRGBA(defaults), expected);
    }
    // The overlay colour falls back to opaque white instead, so the two readers can't share one
    // fallback.
    defaults.set(k(SlideshowPrefs::overlayColorKey), PlistValue::Array { 1.0 });
    EXPECT_EQ(SlideshowPrefs::overlayColorRGBA(defaults), (SlideshowColor::RGBA { 1, 1, 1, 1 }));
}

TEST_F(Prefs, ColourConversionsGoThroughSRGB)
{
    // Three parts are not enough even though they would name a red: alpha is not filled in, and
    // the result is opaque black.
    EXPECT_EQ(SlideshowColor::fromRGBA({ 1, 0, 0 }), QColor::fromRgbF(0, 0, 0, 1));
    // A colour picked as HSV is stored as its sRGB parts.
    const QColor hsv = QColor::fromHsvF(0, 1, 1, 0.5f);
    // Hue 0 at full saturation and value is pure red, so the parts should be 1, 0, 0 and the alpha
    // of 0.5.
    const SlideshowColor::RGBA parts = SlideshowColor::rgbaComponents(hsv);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_NEAR(parts[0], 1, 1e-6);
    EXPECT_NEAR(parts[1], 0, 1e-6);
    EXPECT_NEAR(parts[2], 0, 1e-6);
    EXPECT_NEAR(parts[3], 0.5, 1e-4); // QColor keeps 16 bits a part
    // A default-constructed QColor is invalid; it still yields four parts, so what gets stored can
    // be read back.
    EXPECT_EQ(SlideshowColor::rgbaComponents(QColor()), (SlideshowColor::RGBA { 0, 0, 0, 1 }));
}

// The match is exact and case-sensitive. An unknown word, a different case or a number gives
// scaleToFit.
TEST_F(Prefs, TileSizingReadsOnlyItsOwnWords)
{
    const QList<QPair<PlistValue, SlideshowSizing>> cases {
        { "fitWidth", SlideshowSizing::fitWidth },
        { "actualSize", SlideshowSizing::actualSize },
        { "zoom", SlideshowSizing::scaleToFit },
        { "FitWidth", SlideshowSizing::scaleToFit },
        { 3, SlideshowSizing::scaleToFit },
    };
    for (const auto& [stored, expected] : cases) {
        defaults.set(k(SlideshowPrefs::tileSizingKey), stored);
        EXPECT_EQ(SlideshowPrefs::tileSizing(defaults), expected) << stored.toString().toStdString();
    }
    SlideshowPrefs::setTileSizing(defaults, SlideshowSizing::pinSmaller);
    // The setter stores the word and not the enum's number, so renumbering the enum leaves stored
    // settings readable.
    EXPECT_EQ(defaults.string(k(SlideshowPrefs::tileSizingKey)), QStringLiteral("pinSmaller"));
}

// Only a real boolean false turns a switch off. The integer 0 and the text "no" leave it on, as
// does an empty value.
TEST_F(Prefs, ContentSwitchesAreOffOnlyForAStoredFalse)
{
    const QString key = k(SlideshowContentPrefs::showDocumentsAndModelsKey);
    const QList<QPair<PlistValue, bool>> cases { { PlistValue(), true }, { "no", true }, { 0, true },
        { false, false }, { true, true } };
    for (const auto& [stored, expected] : cases) {
        defaults.set(key, stored);
        EXPECT_EQ(SlideshowContentPrefs::showDocumentsAndModels(defaults), expected);
    }
}

// A mirror keeps what it was given while the store gets the clamped value, so the two can differ
// until the settings are made anew: rows set to 12 reads 12 here, is stored as 10 and comes back
// as 10.
TEST_F(Prefs, MirrorsStoreAtOnceClampedButKeepTheirValue)
{
    {
        // The inner block ends this object's life before the next one is made, so the values read
        // later can come only from the store.
        SlideshowSettings s(defaults);
        s.rowsPref.set(12);
        s.maxVideosPref.set(0);
        s.tileZoomPref.set(0.25);
        s.borderThicknessPref.set(100);
        s.overlayFontSizePref.set(2);
        s.durationSeconds.set(0.05);
        s.overlayColorPref.set(QColor::fromRgbF(0, 0.5f, 1, 1));
        s.tileSizingPref.set(SlideshowSizing::fitHeight);
        s.stopAfterOnePassPref.set(true);
        EXPECT_EQ(s.rowsPref.get(), 12);
        EXPECT_EQ(defaults.integer(k(SlideshowPrefs::rowsKey)), 10);
        EXPECT_EQ(defaults.integer(k(SlideshowPrefs::maxVideosKey)), 1);
        EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::tileZoomKey)), 1);
        EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::borderThicknessKey)), 40);
        EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::overlayFontSizeKey)), 6);
        // The duration is stored unchanged; only the cadence has a floor.
        EXPECT_EQ(defaults.doubleValue(k(SlideshowPrefs::durationSecondsKey)), 0.05);
    }
    SlideshowSettings again(defaults);
    EXPECT_EQ(again.rowsPref.get(), 10);
    EXPECT_EQ(again.maxVideosPref.get(), 1);
    EXPECT_EQ(again.tileSizingPref.get(), SlideshowSizing::fitHeight);
    EXPECT_TRUE(again.stopAfterOnePassPref.get());
    const SlideshowColor::RGBA blue = SlideshowColor::rgbaComponents(again.overlayColorPref.get());
    // 0.5 has no exact 16-bit form in QColor, hence the wider tolerance than for the full blue
    // part.
    EXPECT_NEAR(blue[1], 0.5, 1e-3);
    EXPECT_NEAR(blue[2], 1, 1e-6);
}

TEST_F(Prefs, TravelStyleFollowsTheMapSettingBothWays)
{
    SlideshowSettings s(defaults);
    // The mirror has to follow a change made past it, through the map settings, without being made
    // again.
    MapPrefs::setSlideshowTravelStyle(defaults, MapTravelStyle::hop);
    EXPECT_EQ(s.travelStylePref.get(), MapTravelStyle::hop);
    int announced = 0;
    // Registered after the first change, so the count covers just the one made through the mirror.
    // The callback holds a reference to a local, and the shared centre outlives this test, so the
    // observer must be removed before the test returns.
    const NotificationCenter::Token token = NotificationCenter::shared().observe(
        MapPrefs::changed(), nullptr, [&announced](const Notification&) { ++announced; });
    // Setting the mirror stores the style, which announces a change, which comes back to the
    // mirror. If the mirror stored it again, the count would reach 2.
    s.travelStylePref.set(MapTravelStyle::ballistic);
    EXPECT_EQ(MapPrefs::slideshowTravelStyle(defaults), MapTravelStyle::ballistic);
    // One announcement: the echo back into the mirror stores nothing new.
    EXPECT_EQ(announced, 1);
    NotificationCenter::shared().removeObserver(token);
}

} // namespace
} // namespace vt
