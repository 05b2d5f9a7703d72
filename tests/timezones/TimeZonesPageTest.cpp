/*
 * Checks which time zone alerts fall due and what the page's rows and status lines say, for given
 * check dates and rule folders. The tests build a TimeZoneData over temporary folders and a
 * preferences store, load it, put dates into the store and then ask for the result at a fixed
 * present. The order matters: loading records dates of its own, so test dates are written after
 * it. The texts are computed afresh on each request, which lets one loaded object serve several
 * checks while the store changes beneath it.
 */
#include "timezones/TimeZonesPage.h"

#include "TimeZoneDataFixtures.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneData.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Alert = TimeZoneData::Alert;

// Passed in as the present, so that ages come out exact to the second. At noon UTC the calendar
// day is June 1 in zones from UTC-12 to just short of UTC+12.
const QDateTime kNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
// 30 days of 86400 seconds, the age at which a check counts as too old. The tests use it on the
// exact boundary: this age is expired, one second less is not.
constexpr qint64 kMonth = 2592000;

class TimeZonesPageTest : public ::testing::Test {
protected:
    // The expected texts contain English month names and US date order, so the default locale is
    // fixed here. It is shared by the whole process, hence the saved copy that TearDown puts back.
    void SetUp() override
    {
        Log::setEchoToStderr(false);
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        Log::setEchoToStderr(true);
    }

    // Must stay declared above the store: members are initialized in order of declaration, and the
    // store's path comes from this folder.
    test::TempFolder folder;
    UserDefaults defaults { folder.file("defaults.json") };

    void setDate(const QString& key, const QDateTime& date)
    {
        defaults.set(key, PlistValue(PlistDate::fromDateTime(date)));
    }

    // Only hands over paths and creates nothing, so a test that wants built-in or system rules
    // must make those folders before loading. Dates set on the fixture's store later are still
    // seen by the object returned.
    std::unique_ptr<TimeZoneData> make(const QString& system, bool builtIn = true)
    {
        return std::make_unique<TimeZoneData>(
            builtIn ? std::optional<QString>(folder.file("builtin")) : std::nullopt, system,
            folder.file("support"), defaults);
    }

private:
    QLocale m_locale;
};

TEST_F(TimeZonesPageTest, AlertsDue)
{
    struct Case {
        const char* name;
        QMap<QString, qint64> agesInSeconds; // dates this long before now
        std::optional<QString> lastFailure;
        // When false, the system folder is left without rules, so reading them fails.
        bool systemReadable;
        std::int64_t osMajor;
        // When false, the location given for the system's rules is a path that does not exist,
        // rather than a folder without rules.
        bool latestExists;
        QList<Alert> due;
    };
    // An absent date falls back on the first check: with no success recorded, a first check 31
    // days ago is enough for an alert. With no first check either, as in the fresh installation,
    // nothing is due although everything fails. The last failure selects between the two
    // connection alerts, so an old map date next to "offline" yields cantCheck alone.
    const QList<Case> cases = {
        { "offline for 30 days", { { "VT.tz.firstCheck", 99 * 86400 }, { "VT.tz.internetOK", kMonth } },
            "offline", true, 0, true, { Alert::cantCheck } },
        { "offline for a second less",
            { { "VT.tz.firstCheck", 99 * 86400 }, { "VT.tz.internetOK", kMonth - 1 } }, "offline", true, 0,
            true, {} },
        { "never online since the first check", { { "VT.tz.firstCheck", 31 * 86400 } }, "offline", true, 0,
            true, { Alert::cantCheck } },
        { "map failing long", { { "VT.tz.firstCheck", 99 * 86400 }, { "VT.tz.mapCheckOK", 40 * 86400 } },
            "map", true, 0, true, { Alert::cantCheckMap } },
        { "map failing briefly", { { "VT.tz.firstCheck", 99 * 86400 }, { "VT.tz.mapCheckOK", 86400 } }, "map",
            true, 0, true, {} },
        { "system rules unreadable", { { "VT.tz.firstCheck", 31 * 86400 } }, std::nullopt, false, 13, false,
            { Alert::cantReadMacOS } },
        { "unreadable on 12 without the folder", { { "VT.tz.firstCheck", 31 * 86400 } }, std::nullopt, false,
            12, false, {} },
        { "unreadable on 12 with the folder", { { "VT.tz.firstCheck", 31 * 86400 } }, std::nullopt, false, 12,
            true, { Alert::cantReadMacOS } },
        { "all three in order",
            { { "VT.tz.firstCheck", 99 * 86400 }, { "VT.tz.internetOK", 50 * 86400 },
                { "VT.tz.mapCheckOK", 40 * 86400 } },
            "offline", false, 0, true, { Alert::cantCheck, Alert::cantReadMacOS } },
        { "fresh installation", {}, "offline", false, 0, true, {} },
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and store, so dates or copies from one case cannot reach
        // the next.
        test::TempFolder system;
        if (c.systemReadable) {
            ASSERT_TRUE(test::makeRules(system.path(), "2024a"));
        }
        const QString location = c.latestExists ? system.path() : system.file("missing");
        UserDefaults store(system.file("defaults.json"));
        TimeZoneData data(std::nullopt, location, system.file("support"), store);
        data.setOSMajorVersion(c.osMajor);
        // Loading records the first check and the reading of the system's rules now; the ages are set after
        // it.
        data.loadIfNeeded();
        // Left in place, these would carry the real time of the test run. The first check must be
        // gone for the fresh installation, and the unreadable cases need the reading date gone so
        // that their 31 days are counted from the first check.
        store.remove("VT.tz.firstCheck");
        store.remove("VT.tz.macOSReadOK");
        for (auto it = c.agesInSeconds.constBegin(); it != c.agesInSeconds.constEnd(); ++it)
            store.set(it.key(), PlistValue(PlistDate::fromDateTime(kNow.addSecs(-it.value()))));
        if (c.lastFailure)
            store.set("VT.tz.lastFailure", PlistValue(*c.lastFailure));
        EXPECT_EQ(data.alertsDue(kNow), c.due) << c.name;
    }
}

TEST_F(TimeZonesPageTest, AlertTexts)
{
    EXPECT_EQ(TimeZoneData::text(Alert::cantCheck, std::nullopt),
        "An internet connection is needed to keep the time zone rules up to date.");
    // Only the text about the system's rules uses the date; here one is passed and does not show.
    EXPECT_EQ(TimeZoneData::text(Alert::cantCheckMap, kNow),
        "An internet connection is needed to keep the time zone map up to date.");
    EXPECT_EQ(TimeZoneData::text(Alert::cantReadMacOS, std::nullopt),
        "Vantorelle will keep using its time zone data. Updating Vantorelle installs newer data.");
    EXPECT_EQ(TimeZoneData::text(Alert::cantReadMacOS, kNow),
        "Vantorelle will keep using its time zone data from June 1, 2026. Updating Vantorelle installs newer "
        "data.");
    EXPECT_EQ(TimeZoneData::rawValue(Alert::cantCheck), "a");
    EXPECT_EQ(TimeZoneData::rawValue(Alert::cantCheckMap), "c");
}

TEST_F(TimeZonesPageTest, NothingRecorded)
{
    // Neither built-in data nor a system folder exists, so no row has a date to show.
    auto data = make(folder.file("no-system"), false);
    data->loadIfNeeded();
    // Loading has just recorded a first check; without this removal something would be recorded
    // after all.
    defaults.remove("VT.tz.firstCheck");
    const TimeZonesPage::Text page = TimeZonesPage::text(*data, kNow);
    const QList<TimeZonesPage::Row> never
        = { { "In use", "Never" }, { "Latest available", "Never" }, { "Last checked", "Never" } };
    EXPECT_EQ(page.rulesRows, never);
    EXPECT_EQ(page.mapRows, never);
    // Never checked is not said to be up to date.
    EXPECT_EQ(page.rulesStatus, "Time zone rules have not been checked yet.");
    EXPECT_EQ(page.mapStatus, "The Time Zone Regions Map has not been checked yet.");

    // A first check a month ago and none since: expired, as before.
    setDate("VT.tz.firstCheck", kNow.addSecs(-kMonth));
    EXPECT_EQ(TimeZonesPage::text(*data, kNow).rulesStatus, "Time zone rules have expired.");
    EXPECT_EQ(TimeZonesPage::text(*data, kNow).mapStatus, "The Time Zone Regions Map has expired.");
    // One check of the rules a day ago: they are up to date, the map still unchecked.
    setDate("VT.tz.firstCheck", kNow.addDays(-1));
    // The first check had to move as well: the map has no check of its own, so it is still judged
    // by that date and would otherwise stay expired.
    setDate("VT.tz.rulesCheckOK", kNow.addDays(-1));
    EXPECT_EQ(TimeZonesPage::text(*data, kNow).rulesStatus, "Time zone rules are up to date.");
    EXPECT_EQ(
        TimeZonesPage::text(*data, kNow).mapStatus, "The Time Zone Regions Map has not been checked yet.");
}

TEST_F(TimeZonesPageTest, RulesAndMapRows)
{
    // Rules and map get different releases, 2024a and 2024b, which show below as Feb 1 and Mar 1,
    // 2024. A mix-up of the two would therefore be visible.
    ASSERT_TRUE(test::makeBuiltIn(folder.file("builtin"), "2024a", "2024b", test::fixedZones()));
    // System rules of the same release, dated later: the tie keeps the built-in date.
    test::TempFolder system;
    ASSERT_TRUE(test::makeRules(system.path(), "2024a"));
    auto data = make(system.path());
    data->loadIfNeeded();
    setDate("VT.tz.firstCheck", kNow.addDays(-90));
    setDate("VT.tz.rulesCheckOK", kNow.addSecs(-kMonth));
    // Given in local time so that the row reads 15:30 on May 31 whatever the machine's zone. Its
    // age is between about 8 and 35 hours, far below a month.
    setDate("VT.tz.mapCheckOK", QDateTime(QDate(2026, 5, 31), QTime(15, 30), Qt::LocalTime));

    TimeZonesPage::Text page = TimeZonesPage::text(*data, kNow);
    EXPECT_EQ(page.rulesRows[0], (TimeZonesPage::Row { "In use", "Feb 1, 2024" }));
    EXPECT_EQ(page.rulesRows[1], (TimeZonesPage::Row { "Latest available", "Feb 1, 2024" }));
    EXPECT_EQ(page.rulesRows[2].label, "Last checked");
    // The stored instant is May 2, 12:00 UTC, but the row shows it in the machine's zone, so the
    // expected text is converted too. The time comes from QLocale because its short format depends
    // on Qt's locale data.
    EXPECT_EQ(page.rulesRows[2].value,
        QLocale().toString(kNow.addSecs(-kMonth).toLocalTime().date(), "MMM d, yyyy") + ", "
            + QLocale().toString(kNow.addSecs(-kMonth).toLocalTime().time(), QLocale::ShortFormat));
    EXPECT_EQ(page.rulesStatus, "Time zone rules have expired.");
    EXPECT_EQ(page.mapRows[0], (TimeZonesPage::Row { "In use", "Mar 1, 2024" }));
    EXPECT_EQ(page.mapRows[1], (TimeZonesPage::Row { "Latest available", "Mar 1, 2024" }));
    EXPECT_EQ(page.mapRows[2],
        (TimeZonesPage::Row {
            "Last checked", "May 31, 2026, " + QLocale().toString(QTime(15, 30), QLocale::ShortFormat) }));
    EXPECT_EQ(page.mapStatus, "The Time Zone Regions Map is up to date.");

    // A known release of the same version shows the map in use; a newer one its own date.
    TimeZoneUpdates::Release release { "2024b", "2026-04-05", QUrl("https://downloads.test/x"), 1,
        std::nullopt };
    defaults.set("VT.tz.mapLatest", PlistValue(release.encoded()));
    // The release says 2026-04-05, but its version equals that of the map in use, so the map's own
    // date wins.
    EXPECT_EQ(TimeZonesPage::text(*data, kNow).mapRows[1].value, "Mar 1, 2024");
    release.version = "2025a";
    defaults.set("VT.tz.mapLatest", PlistValue(release.encoded()));
    EXPECT_EQ(TimeZonesPage::text(*data, kNow).mapRows[1].value, "Apr 5, 2026");
    release.date = "5 April";
    defaults.set("VT.tz.mapLatest", PlistValue(release.encoded()));
    // A date that cannot be read as year, month and day is shown as it stands.
    EXPECT_EQ(TimeZonesPage::text(*data, kNow).mapRows[1].value, "5 April");
}

TEST_F(TimeZonesPageTest, LatestRulesDate)
{
    ASSERT_TRUE(test::makeBuiltIn(folder.file("builtin"), "2024a", "2024b", test::fixedZones()));
    test::TempFolder system;
    // Newer than the built-in 2024a, so the system's rules and their date are the ones to be used.
    ASSERT_TRUE(test::makeRules(system.path(), "2025c"));
    const QDateTime stamp(QDate(2025, 9, 9), QTime(9, 0), Qt::UTC);
    QFile zi(system.path() + "/zoneinfo/tzdata.zi");
    // ReadWrite keeps the contents, where WriteOnly alone would truncate the file. The file has to
    // be open for its time to be set, and this must happen before loading reads the date.
    ASSERT_TRUE(zi.open(QIODevice::ReadWrite));
    ASSERT_TRUE(zi.setFileTime(stamp, QFileDevice::FileModificationTime));
    zi.close();
    auto data = make(system.path());
    // Loading can leave a copy being saved, so the load is repeated until none is in progress.
    // Only then are the dates compared.
    ASSERT_TRUE(test::waitUntil([&] {
        data->loadIfNeeded();
        return !data->isSavingCopy();
    }));
    EXPECT_EQ(data->rulesLatestDate(), stamp);
    EXPECT_EQ(TimeZonesPage::text(*data, kNow).rulesRows[0].value, "Sep 9, 2025");
}

} // namespace
} // namespace vt
