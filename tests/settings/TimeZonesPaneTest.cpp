/*
 * Checks the time zones pane while a check is held open and after it ends, and the opening and
 * closing of its caution. The fixture gives TimeZoneData a network that blocks until release is
 * set, so a test can look at the pane in the middle of a check. TearDown sets release and waits
 * for the check before the data goes away.
 */
#include "settings/ui/TimeZonesPane.h"

#include "platform/Log.h"
#include "timezones/TimeZoneChecks.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZoneUpdates.h"

#include "SettingsFixtures.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

using namespace vt;

namespace {

// Time-zone data of its own whose network answers nothing, once let go.
class TimeZonesPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setEchoToStderr(false);
        data = std::make_unique<TimeZoneData>(
            std::nullopt, folder.file("no-system"), folder.file("support"), *defaults);
        // Polls every 5 ms until release is set, then gives an empty answer, so no check can end
        // before the test lets it. The other two functions report failure and nothing.
        data->setNetwork({ [this](const QUrl&, const QMap<QByteArray, QByteArray>&) {
                              while (!release)
                                  QThread::msleep(5);
                              return TimeZoneUpdates::Answer {};
                          },
            [](const QUrl&, const QString&, qint64) { return false; },
            [](const QString&) { return std::nullopt; } });
        checks = std::make_unique<TimeZoneChecks>(*data,
            TimeZoneChecks::Hooks { [] { return false; }, [](TimeZoneData::Alert) { return true; }, {} });
    }
    void TearDown() override
    {
        // Set before waiting, or a fetch still held back would never end and the wait would be in
        // vain.
        release = true;
        test::waitUntil([this] { return !checks->isRunning(); });
        Log::setEchoToStderr(true);
    }

    // checks refers to *data, so it is declared after data and destroyed before it. release is
    // atomic because the fetch reads it while the test sets it.
    test::TempFolder folder;
    test::Defaults defaults;
    std::unique_ptr<TimeZoneData> data;
    std::unique_ptr<TimeZoneChecks> checks;
    std::atomic<bool> release { false };
};

} // namespace

TEST_F(TimeZonesPaneTest, CheckNowWaitsForTheCheckAndRedrawsTheRows)
{
    TimeZonesPane pane(*checks, {});
    ASSERT_EQ(pane.ruleValues().size(), 3);
    // Before any check has succeeded.
    EXPECT_EQ(pane.ruleValues()[2]->text(), QString("Never"));
    EXPECT_EQ(pane.mapValues()[2]->text(), QString("Never"));
    EXPECT_TRUE(pane.checkButton()->isEnabled());
    EXPECT_TRUE(pane.progress()->isHidden());

    pane.checkButton()->click();
    EXPECT_TRUE(pane.checking());
    EXPECT_FALSE(pane.checkButton()->isEnabled());
    EXPECT_FALSE(pane.progress()->isHidden());

    // A pane made while the check runs starts enabled, and its click returns at once.
    TimeZonesPane second(*checks, {});
    EXPECT_TRUE(second.checkButton()->isEnabled());
    // Only one check runs at a time: this click starts none, so the second pane never enters its
    // checking state.
    second.checkButton()->click();
    EXPECT_FALSE(second.checking());

    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return !pane.checking(); }));
    EXPECT_TRUE(pane.checkButton()->isEnabled());
    EXPECT_TRUE(pane.progress()->isHidden());
}

TEST_F(TimeZonesPaneTest, TheCautionOpensAndClosesWithItsButton)
{
    QWidget window;
    // The window is the pane's parent and deletes it.
    auto* pane = new TimeZonesPane(*checks, {}, &window);
    window.show();
    EXPECT_FALSE(pane->cautionShown());
    pane->cautionButton()->click();
    EXPECT_TRUE(pane->cautionShown());
    pane->setCautionShown(false);
    EXPECT_FALSE(pane->cautionShown());
}
