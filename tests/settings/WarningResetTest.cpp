/*
 * Checks that a reset of the silenced warnings removes a fixed list of stored keys, runs the
 * callbacks that clear what is remembered for this run, and stores the time of the reset. Silenced
 * fills a store with the listed keys and ties four flags to the callbacks, so a flag that has
 * turned false shows that its callback ran. The reset is called directly, then with no callbacks,
 * and at last through the pane's button, where the answer of confirmReset decides.
 */
#include "settings/WarningReset.h"

#include "settings/UpdateChecker.h"
#include "settings/ui/GeneralPane.h"

#include "SettingsFixtures.h"

#include <QPushButton>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Spelled out here instead of read from WarningReset::keys(), so that a key dropped, added or
// moved there fails the comparison, which covers order too.
const QStringList kAll {
    "RenameFileWarningSuppressed",
    "suppressReaddNotice",
    "VT.rebuild.suppressCaseAConfirm",
    "VT.suppressNothingToEmbedNotice",
    "VT.suppressRotationCatalogOnlyNotice",
    "VT.suppressUnembeddedDragNotice",
    "VT.nameClash.remembered",
    "SharpenReadyAlertSuppressed",
    "VT.suppressRefusedDragMissing",
    "VT.suppressRefusedDragReplaced",
    "VT.suppressRefusedDragMixed",
    "VT.suppressRefusedDragSeveral",
    "VT.suppressRefusalResult.embed",
    "VT.suppressRefusalResult.rebuild",
    "VT.suppressRefusalResult.outside",
    "VT.suppressRefusalResult.movedToDrive",
    "VT.suppressRefusalResult.tzCantCheck",
    "VT.suppressRefusalResult.tzCantReadMacOS",
    "VT.suppressRefusalResult.tzCantCheckMap",
};

// Every choice silenced, for good and for this run, with a few keys that are no warnings.
struct Silenced {
    test::Defaults defaults;
    bool rotationShown = true;
    bool refusalsSilenced = true;
    bool nameClashKept = true;
    bool timeZoneAlertsMuted = true;
    WarningReset::ThisRun thisRun;

    // The callbacks hold this object's address. A copy of thisRun still changes the flags of the
    // original, which therefore has to outlive it.
    Silenced()
    {
        for (const QString& key : kAll)
            defaults->set(key, true);
        // Replaces the true from the loop with a string, so the reset also meets a value that is
        // not a boolean.
        defaults->set("VT.nameClash.remembered", "keepBoth");
        // Shares its prefix with listed keys but is not one of them: a reset that removed by
        // prefix would fail.
        defaults->set("VT.suppressRefusalResult.addedLater", true);
        defaults->set("VT.reopenCatalogsAtLaunch", false);
        thisRun.showRotationNoticeAgain = [this] { rotationShown = false; };
        thisRun.forgetSilencedRefusals = [this] { refusalsSilenced = false; };
        thisRun.forgetNameClashAnswer = [this] { nameClashKept = false; };
        thisRun.unmuteTimeZoneAlerts = [this] { timeZoneAlertsMuted = false; };
    }
};

} // namespace

TEST(WarningResetTest, TheListHoldsTheNineteenKeysInOrder)
{
    EXPECT_EQ(WarningReset::keys(), kAll);
}

TEST(WarningResetTest, ResetRemovesExactlyTheListedKeysAndForgetsThisRun)
{
    Silenced s;
    const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(10, 30), Qt::UTC);
    WarningReset::resetAll(s.thisRun, *s.defaults, now);
    for (const QString& key : kAll)
        EXPECT_FALSE(s.defaults->hasStoredValue(key)) << key.toStdString();
    // A silenced kind that the list does not name stays silenced, and other settings stay.
    EXPECT_TRUE(s.defaults->boolValue("VT.suppressRefusalResult.addedLater"));
    EXPECT_EQ(s.defaults->object("VT.reopenCatalogsAtLaunch"), PlistValue(false));
    EXPECT_FALSE(s.rotationShown);
    EXPECT_FALSE(s.refusalsSilenced);
    EXPECT_FALSE(s.nameClashKept);
    EXPECT_FALSE(s.timeZoneAlertsMuted);
    const auto resetAt = s.defaults->date(WarningReset::kUnreadDetailsResetAtKey);
    ASSERT_TRUE(resetAt);
    EXPECT_EQ(resetAt->toDateTime(), now);
}

TEST(WarningResetTest, ResetWithNothingSilencedOnlyStoresTheResetTime)
{
    test::Defaults defaults;
    defaults->set("VT.units.speed", "kmh");
    // An empty ThisRun sets none of the four callbacks, and the reset must still get through to
    // storing its time.
    WarningReset::resetAll({}, *defaults, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(defaults->date(WarningReset::kUnreadDetailsResetAtKey));
    EXPECT_EQ(defaults->string("VT.units.speed"), QString("kmh"));
}

TEST(WarningResetTest, TheGeneralPaneResetsOnlyWhenTheUserSaysReset)
{
    for (const bool answer : { false, true }) {
        Silenced s;
        UpdateChecker checker(*s.defaults);
        SettingsServices services;
        // The services borrow the store and the checker as plain pointers, so both are declared
        // before the pane and destroyed after it.
        services.defaults = s.defaults.store.get();
        services.updates = &checker;
        services.thisRun = s.thisRun;
        int asked = 0;
        services.confirmReset = [&](QWidget*) {
            ++asked;
            return answer;
        };
        GeneralPane pane(services);
        pane.resetButton()->click();
        EXPECT_EQ(asked, 1);
        // Answer false leaves the key stored, answer true removes it, hence the negation; the
        // reset time follows the answer itself.
        EXPECT_EQ(s.defaults->hasStoredValue("RenameFileWarningSuppressed"), !answer);
        EXPECT_EQ(s.defaults->hasStoredValue("VT.nameClash.remembered"), !answer);
        EXPECT_EQ(s.defaults->hasStoredValue(WarningReset::kUnreadDetailsResetAtKey), answer);
        EXPECT_EQ(s.rotationShown, !answer);
        EXPECT_EQ(s.refusalsSilenced, !answer);
    }
}
