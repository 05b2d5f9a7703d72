/*
 * Checks the settings panes and their models against temporary defaults: what they show with
 * nothing stored, what a change writes, and when a change is announced. Clicks go through the pane
 * to its model and on to the defaults, where the tests read the raw values back. Posts counts
 * notifications, so where it is created decides which changes are included. Unit tests fix the
 * region first, because the units shown depend on it.
 */
#include "settings/GridSettingsModel.h"
#include "settings/MapSettingsModel.h"
#include "settings/UnitsSettingsModel.h"
#include "settings/ui/AddingPane.h"
#include "settings/ui/GridPane.h"
#include "settings/ui/MapPane.h"
#include "settings/ui/UnitsPane.h"

#include "library/TileDetailPrefs.h"
#include "metadata/AddingPrefs.h"

#include "SettingsFixtures.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vt;

namespace {

using Choice = MapSettingsModel::Choice;
using Switch = MapSettingsModel::Switch;

// The locale decides the region's units; these tests pin it.
struct RegionLocale {
    // Initialized before the constructor's body runs, so it holds the locale that was in effect
    // earlier.
    QLocale before = QLocale();
    explicit RegionLocale(QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(QLocale::English, territory));
    }
    // Runs on an early return from a failed ASSERT too, so one test's region cannot leak into the
    // next.
    ~RegionLocale() { QLocale::setDefault(before); }
};

// Holds one integer whose bits are the tile's lines and badges.
const QString kDetails = QStringLiteral("VT.grid.newCatalogTileDetails");

} // namespace

// --- File Types

TEST(AddingPaneTest, ShowsTheStoredSwitchesAndStoresAndPostsEachClick)
{
    test::Defaults defaults;
    // Created before the pane, so the later count of 0 also shows that building the pane posts
    // nothing.
    test::Posts posts(AddingPrefs::changed);
    AddingPane pane(*defaults);
    // With nothing stored, all groups are on except documents.
    for (MediaFormats::AddGroup group : MediaFormats::allAddGroups())
        EXPECT_EQ(pane.box(group)->isChecked(), group != MediaFormats::AddGroup::documents);
    // Shown as written: the "&" is no keyboard mnemonic.
    const QString photos = pane.box(MediaFormats::AddGroup::photos)->text();
    EXPECT_TRUE(QKeySequence::mnemonic(photos).isEmpty());
    // In a button's text "&&" stands for one visible ampersand, while a single one would mark a
    // shortcut.
    EXPECT_EQ(QString(photos).replace("&&", "&"), QString("Photos & RAW"));
    EXPECT_EQ(posts.count(), 0);

    pane.box(MediaFormats::AddGroup::documents)->click();
    EXPECT_EQ(defaults->object("VT.adding.documents"), PlistValue(true));
    EXPECT_EQ(posts.count(), 1);

    // Off and on again: two more posts make three, and the value stays stored although it equals
    // the default.
    pane.box(MediaFormats::AddGroup::videos)->click();
    pane.box(MediaFormats::AddGroup::videos)->click();
    EXPECT_EQ(defaults->object("VT.adding.videos"), PlistValue(true));
    EXPECT_EQ(posts.count(), 3);
}

// --- Units

TEST(UnitsSettingsTest, TheRegionsUnitsAreShownWithoutBeingStored)
{
    // Has to come before the pane, which shows the region's units as soon as it is built.
    RegionLocale us(QLocale::UnitedStates);
    test::Defaults defaults;
    test::Posts posts(UnitsPrefs::kChanged);
    UnitsPane pane(*defaults);
    EXPECT_EQ(pane.distancePicker()->checkedButton()->text(), QString("Miles and feet (mi, ft)"));
    EXPECT_EQ(pane.speedPicker()->checkedButton()->text(), QString("Miles per hour (mph)"));
    EXPECT_EQ(pane.altitudePicker()->checkedButton()->text(), QString("Feet (ft)"));
    // Clicking the option in effect stores and posts nothing.
    pane.speedPicker()->checkedButton()->click();
    // Storing the region's unit here would fix it, and a later change of region would no longer
    // show.
    EXPECT_FALSE(defaults->hasStoredValue(UnitsPrefs::kSpeedKey));
    EXPECT_EQ(posts.count(), 0);
}

TEST(UnitsSettingsTest, AChoiceIsStoredAndTheRegionsUnitChosenAgainIsKept)
{
    RegionLocale germany(QLocale::Germany);
    test::Defaults defaults;
    test::Posts posts(UnitsPrefs::kChanged);
    UnitsSettingsModel model(*defaults);
    EXPECT_EQ(model.speed(), GPSSpeedDisplayUnit::kmh);
    model.setSpeed(GPSSpeedDisplayUnit::knots);
    EXPECT_EQ(defaults->string(UnitsPrefs::kSpeedKey), QString("kn"));
    model.setSpeed(GPSSpeedDisplayUnit::kmh);
    // Now a choice of its own: it no longer follows the region.
    EXPECT_EQ(defaults->string(UnitsPrefs::kSpeedKey), QString("kmh"));
    EXPECT_EQ(posts.count(), 2);
    // The unit is now stored and in effect, so choosing it once more posts nothing.
    model.setSpeed(GPSSpeedDisplayUnit::kmh);
    EXPECT_EQ(posts.count(), 2);
}

TEST(UnitsSettingsTest, MatchingTheRegionForgetsTheChoicesAndPostsOnce)
{
    RegionLocale uk(QLocale::UnitedKingdom);
    test::Defaults defaults;
    // Two valid choices and one unknown text are written straight to the defaults, before the pane
    // exists.
    defaults->set(UnitsPrefs::kSpeedKey, "ms");
    defaults->set(UnitsPrefs::kAltitudeKey, "ft");
    defaults->set(UnitsPrefs::kDistanceKey, "nothing");
    UnitsPane pane(*defaults);
    // A stored text that names no unit shows the region's.
    EXPECT_EQ(pane.distancePicker()->checkedButton()->text(), QString("Miles and feet (mi, ft)"));
    EXPECT_EQ(pane.speedPicker()->checkedButton()->text(), QString("Meters per second (m/s)"));
    test::Posts posts(UnitsPrefs::kChanged);
    pane.matchRegionButton()->click();
    // Three keys are cleared, yet listeners are told once, not once for each key.
    EXPECT_EQ(posts.count(), 1);
    for (const QString& key : { UnitsPrefs::kSpeedKey, UnitsPrefs::kAltitudeKey, UnitsPrefs::kDistanceKey })
        EXPECT_FALSE(defaults->hasStoredValue(key)) << key.toStdString();
    // The United Kingdom mixes systems, with miles for speed and meters for altitude, so a single
    // metric switch would not pass.
    EXPECT_EQ(pane.speedPicker()->checkedButton()->text(), QString("Miles per hour (mph)"));
    EXPECT_EQ(pane.altitudePicker()->checkedButton()->text(), QString("Meters (m)"));
    EXPECT_EQ(pane.matchRegionButton()->text(), QString("Match My Computer’s Region"));
}

// --- Grid

TEST(GridSettingsTest, WithNothingStoredTheTabShowsTheNewCatalogLook)
{
    test::Defaults defaults;
    GridPane pane(*defaults);
    ASSERT_EQ(pane.lineBoxes().size(), 11);
    EXPECT_EQ(pane.lineBoxes()[0]->text(), QString("File Name"));
    EXPECT_TRUE(pane.lineBoxes()[0]->isChecked());
    for (qsizetype i = 1; i < 11; ++i)
        EXPECT_FALSE(pane.lineBoxes()[i]->isChecked());
    EXPECT_FALSE(pane.locationBox()->isChecked());
    EXPECT_TRUE(pane.clockBox()->isChecked());
    EXPECT_TRUE(pane.catalogOnlyBox()->isChecked());
    EXPECT_EQ(pane.textSizeMenu()->currentText(), QString("Small"));
    // The pane is never put on screen, so isVisible would be false in any case; isHidden tells
    // whether the note itself was hidden.
    EXPECT_TRUE(pane.limitNote()->isHidden());
    // Showing the defaults must not write them.
    EXPECT_FALSE(defaults->hasStoredValue(kDetails));
}

TEST(GridSettingsTest, AFourthLineShowsTheLimitAndAFifthIsRefused)
{
    test::Defaults defaults;
    GridPane pane(*defaults);
    // File Name is already on, so three clicks bring the count to the limit of four.
    for (int i = 1; i <= 3; ++i)
        pane.lineBoxes()[i]->click();
    EXPECT_EQ(pane.model().lineCount(), 4);
    EXPECT_FALSE(pane.limitNote()->isHidden());
    // Only the lines that are off are disabled. Those in use stay clickable, otherwise no line
    // could be taken away again.
    for (qsizetype i = 4; i < 11; ++i)
        EXPECT_FALSE(pane.lineBoxes()[i]->isEnabled());
    EXPECT_TRUE(pane.lineBoxes()[0]->isEnabled());

    int changes = 0;
    QObject::connect(&pane.model(), &GridSettingsModel::changed, [&] { ++changes; });
    const PlistValue before = defaults->object(kDetails);
    // Called on the model because a disabled box ignores clicks. The model must hold the limit
    // itself, without a signal or a write.
    pane.model().setLine(TileDetails::camera, true);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(defaults->object(kDetails), before);

    // Back to three lines, so the note disappears and every box can be used again.
    pane.lineBoxes()[2]->click();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(pane.limitNote()->isHidden());
    for (QCheckBox* box : pane.lineBoxes())
        EXPECT_TRUE(box->isEnabled());
}

TEST(GridSettingsTest, StoredValuesAreRepairedOnTheFirstChange)
{
    struct Case {
        const char* name;
        std::int64_t stored;
        std::function<void(GridSettingsModel&)> change;
        std::int64_t expected;
    };
    // The cases show the bits: 0x80000 marks that the clock was decided, 0x40000 is the clock,
    // 0x20000 hides the catalog-only badge and 0x10000 is the location. In the first case 0x1
    // gains rating 0x2, the marker and the clock, which makes 0xC0003. With six lines, 0x3F is cut
    // to 0xF even though only a badge changes, and the location and the kept marker give 0x9000F.
    // The hiding bit is inverted by the second argument, so switching that badge off sets it.
    const Case cases[] = {
        // No clock marker: the clock badge reads on, and the marker is stored with the change.
        { "marker added", 0x1, [](GridSettingsModel& m) { m.setLine(TileDetails::rating, true); }, 0xC0003 },
        { "clock off", 0x1, [](GridSettingsModel& m) { m.setBadge(TileDetails::clockBadge, false, false); },
            0x80001 },
        // Six lines: the first four stay.
        { "six lines", 0x8003F,
            [](GridSettingsModel& m) { m.setBadge(TileDetails::locationBadge, false, true); }, 0x9000F },
        { "catalog only off", 0xC0001,
            [](GridSettingsModel& m) { m.setBadge(TileDetails::hideCatalogOnlyBadge, true, false); },
            0xE0001 },
        { "catalog only on", 0xE0001,
            [](GridSettingsModel& m) { m.setBadge(TileDetails::hideCatalogOnlyBadge, true, true); },
            0xC0001 },
    };
    for (const Case& c : cases) {
        test::Defaults defaults;
        // Stored before the model is built, so the model starts from the value in need of repair.
        defaults->set(kDetails, c.stored);
        GridSettingsModel model(*defaults);
        c.change(model);
        EXPECT_EQ(defaults->integer(kDetails), c.expected) << c.name;
    }
}

TEST(GridSettingsTest, TheTextSizeIsStoredByItsRawText)
{
    test::Defaults defaults;
    // An unknown text reads as Small.
    defaults->set("VT.grid.newCatalogTileTextSize", "huge");
    GridPane pane(*defaults);
    EXPECT_EQ(pane.textSizeMenu()->currentText(), QString("Small"));
    pane.textSizeMenu()->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it to act as one.
    Q_EMIT pane.textSizeMenu()->activated(3);
    EXPECT_EQ(defaults->string("VT.grid.newCatalogTileTextSize"), QString("extraLarge"));
    // Reads the value back through TileDetailPrefs, so the stored text must be one that the other
    // reader understands.
    EXPECT_EQ(TileDetailPrefs::newCatalogTextSize(*defaults), TileTextSize::extraLarge);
}

// --- Map

TEST(MapSettingsTest, MissingAndUnknownValuesReadAsTheirFallbacks)
{
    test::Defaults defaults;
    MapSettingsModel model(*defaults);
    EXPECT_EQ(model.choice(Choice::mapWindows), QString("each"));
    EXPECT_EQ(model.choice(Choice::style), QString("standardLight"));
    EXPECT_EQ(model.choice(Choice::manualTravel), QString("cut"));
    EXPECT_EQ(model.choice(Choice::slideshowTravel), QString("fly"));
    EXPECT_FALSE(model.isOn(Switch::thumbnailBelowPin));
    EXPECT_TRUE(model.isOn(Switch::showsScaleBar));
    EXPECT_FALSE(model.isOn(Switch::showLoupe));
    EXPECT_TRUE(model.isOn(Switch::showLoupeZoomPanel));

    // "one" and "hop" are known values and are used. The misspelled style, the number in place of
    // a text and the text in place of a switch each give their fallback; "no" therefore leaves the
    // scale bar on.
    defaults->set("VT.map.windows", "one");
    defaults->set("VT.map.style", "Satellite");
    defaults->set("VT.map.travelStyle.manual", "hop");
    defaults->set("VT.map.travelStyle.slideshow", 2);
    defaults->set("VT.map.showsScale", "no");
    EXPECT_EQ(model.choice(Choice::mapWindows), QString("one"));
    EXPECT_EQ(model.choice(Choice::style), QString("standardLight"));
    EXPECT_EQ(model.choice(Choice::manualTravel), QString("hop"));
    EXPECT_EQ(model.choice(Choice::slideshowTravel), QString("fly"));
    EXPECT_TRUE(model.isOn(Switch::showsScaleBar));
    defaults->set("VT.map.windows", "two");
    // An unknown value returns to the fallback "each", not to the "one" that was read before.
    EXPECT_EQ(model.choice(Choice::mapWindows), QString("each"));
}

TEST(MapSettingsTest, AChangeIsStoredAndPostedWithItsWhatOnlyWhenItDiffers)
{
    test::Defaults defaults;
    MapSettingsModel model(*defaults);
    test::Posts posts(MapSettingsModel::kChanged);
    // Both calls repeat what is already in effect, so they are written but not posted.
    model.setChoice(Choice::style, "standardLight");
    model.setOn(Switch::showsScaleBar, true);
    EXPECT_EQ(posts.count(), 0);
    // Stored even when it equals the fallback.
    EXPECT_EQ(defaults->string("VT.map.style"), QString("standardLight"));

    // Each of the eight changes differs from the value in effect, so each posts once, and the
    // order of the calls is the order expected below.
    model.setChoice(Choice::style, "hybrid");
    model.setChoice(Choice::mapWindows, "one");
    model.setChoice(Choice::slideshowTravel, "ballistic");
    model.setChoice(Choice::manualTravel, "fly");
    model.setOn(Switch::thumbnailBelowPin, true);
    model.setOn(Switch::showsScaleBar, false);
    model.setOn(Switch::showLoupe, true);
    model.setOn(Switch::showLoupeZoomPanel, false);
    // The posted names are those of the settings, not the stored keys: "mapWindows" is kept under
    // VT.map.windows.
    EXPECT_EQ(posts.whats,
        QStringList({ "style", "mapWindows", "slideshowTravel", "manualTravel", "thumbnailBelowPin",
            "showsScaleBar", "showLoupe", "showLoupeZoomPanel" }));
    EXPECT_EQ(defaults->string("VT.map.windows"), QString("one"));
    EXPECT_EQ(defaults->string("VT.map.travelStyle.slideshow"), QString("ballistic"));
    EXPECT_EQ(defaults->object("VT.map.loupeZoomPanel"), PlistValue(false));

    // An unknown style is dropped: "hybrid" stays stored and the count remains at 8.
    model.setChoice(Choice::style, "sepia");
    EXPECT_EQ(defaults->string("VT.map.style"), QString("hybrid"));
    EXPECT_EQ(posts.count(), 8);
}

TEST(MapSettingsTest, ThePaneShowsTheFallbacksAndFollowsChangesMadeElsewhere)
{
    test::Defaults defaults;
    MapPane pane(*defaults);
    EXPECT_EQ(pane.mapWindows()->checkedButton()->text(), QString("A map for each catalog"));
    EXPECT_EQ(pane.style()->currentText(), QString("Standard (Light)"));
    // The switch is stored as "below the pin", so its fallback of off appears as the other button.
    EXPECT_EQ(pane.pinThumbnails()->checkedButton()->text(), QString("Above the pin"));
    EXPECT_TRUE(pane.scaleBar()->isChecked());
    EXPECT_EQ(pane.manualTravel()->currentText(), QString("Cut (instant)"));
    EXPECT_EQ(pane.slideshowTravel()->currentText(), QString("Fly (pan across)"));
    EXPECT_FALSE(pane.loupe()->isChecked());
    EXPECT_TRUE(pane.zoomPanel()->isChecked());
    // Ticked but disabled: the zoom panel's own setting is on, while the loupe it depends on is
    // off.
    EXPECT_FALSE(pane.zoomPanel()->isEnabled());

    pane.loupe()->click();
    EXPECT_TRUE(pane.zoomPanel()->isEnabled());
    // Has to happen while the loupe is on, since a disabled box takes no click.
    pane.zoomPanel()->click();
    pane.loupe()->click();
    EXPECT_FALSE(pane.zoomPanel()->isEnabled());
    // Turning the loupe off only disables the box; the choice made for the zoom panel stays
    // stored.
    EXPECT_EQ(defaults->object("VT.map.loupeZoomPanel"), PlistValue(false));

    // The View menu chose a style through the same settings.
    MapSettingsModel elsewhere(*defaults);
    // A second model on the same defaults makes the change, and the open pane must show it without
    // being rebuilt.
    elsewhere.setChoice(Choice::style, "standardDark");
    EXPECT_EQ(pane.style()->currentText(), QString("Standard (Dark)"));
}
