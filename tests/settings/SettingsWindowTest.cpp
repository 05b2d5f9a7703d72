/*
 * Runs the settings window against throwaway user defaults and checks both what it reads from them
 * (the stored tab) and what it writes back (the chosen tab, its frame). A Window bundle owns the
 * services, and its services() hands pointers to them to a SettingsWindow, so the bundle has to
 * outlive the window. Some tests make the window directly, while others go through
 * SettingsWindow::show(), whose window survives close() and is deleted at the end of the test.
 */
#include "settings/ui/SettingsWindow.h"

#include "capture/GPSTrust.h"
#include "library/Vocabulary.h"
#include "settings/UpdateChecker.h"
#include "settings/ui/AddingPane.h"
#include "settings/ui/GeneralPane.h"
#include "settings/ui/UnitsPane.h"
#include "timezones/TimeZoneChecks.h"
#include "timezones/TimeZoneData.h"

#include "SettingsFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Member order matters: checker and trust are built from *defaults, so defaults comes first and is
// destroyed last.
struct Window {
    test::Defaults defaults;
    UpdateChecker checker { *defaults };
    GPSTrust trust { *defaults };
    Vocabulary vocabulary { [] { return std::optional<QString>(); } };
    TimeZoneChecks timeZoneChecks { TimeZoneData::shared() };

    // The result holds plain pointers into this object and owns nothing.
    SettingsServices services()
    {
        SettingsServices s;
        s.defaults = defaults.store.get();
        s.updates = &checker;
        s.trust = &trust;
        s.vocabulary = &vocabulary;
        s.timeZoneChecks = &timeZoneChecks;
        return s;
    }
};

} // namespace

TEST(SettingsWindowTest, TheTabsAreTheEightTitlesInOrder)
{
    QStringList titles;
    for (PrefTab tab : PrefTabs::allCases())
        titles << PrefTabs::rawValue(tab);
    EXPECT_EQ(titles,
        QStringList(
            { "General", "File Types", "Units", "Grid", "Map", "GPS Devices", "Time Zones", "Vocabulary" }));
    // Titles go back to their tabs only on an exact match: another case or a trailing space gives
    // no tab.
    for (PrefTab tab : PrefTabs::allCases())
        EXPECT_EQ(PrefTabs::fromRawValue(PrefTabs::rawValue(tab)), tab);
    EXPECT_FALSE(PrefTabs::fromRawValue("general"));
    EXPECT_FALSE(PrefTabs::fromRawValue("Units "));
}

TEST(SettingsWindowTest, OpensOnTheStoredTabAndOnGeneralOtherwise)
{
    struct Case {
        PlistValue stored;
        int index;
    };
    // "Units" is the third title, hence index 2. A title in the wrong case, an unknown one, a
    // number and no value at all fall back to index 0, General.
    const Case cases[] = {
        { PlistValue(), 0 },
        { PlistValue("Units"), 2 },
        { PlistValue("units"), 0 },
        { PlistValue("Something"), 0 },
        { PlistValue(3), 0 },
        { PlistValue("Vocabulary"), 7 },
    };
    for (const Case& c : cases) {
        Window w;
        // Stored before the window is made, because the opening tab is checked right after
        // construction.
        w.defaults->set(PrefTabs::kLastTabKey, c.stored);
        SettingsWindow window(w.services());
        EXPECT_EQ(window.strip()->currentIndex(), c.index);
        // Showing a tab stores nothing; only the user's choice does.
        EXPECT_EQ(w.defaults->object(PrefTabs::kLastTabKey), c.stored);
        EXPECT_EQ(window.strip()->count(), 8);
    }
}

TEST(SettingsWindowTest, ChoosingATabStoresItAndMakesItsPaneAnew)
{
    Window w;
    SettingsWindow window(w.services());
    EXPECT_TRUE(qobject_cast<GeneralPane*>(window.pane()));
    // Changing the strip's index counts as the user's choice, and the title is stored, not the
    // index.
    window.strip()->setCurrentIndex(1);
    EXPECT_EQ(w.defaults->string(PrefTabs::kLastTabKey), QString("File Types"));
    auto* adding = qobject_cast<AddingPane*>(window.pane());
    ASSERT_TRUE(adding);
    EXPECT_FALSE(adding->box(MediaFormats::AddGroup::documents)->isChecked());

    // Stored while another tab shows: the File Types pane made again shows it.
    window.strip()->setCurrentIndex(2);
    EXPECT_TRUE(qobject_cast<UnitsPane*>(window.pane()));
    w.defaults->set("VT.adding.documents", true);
    window.strip()->setCurrentIndex(1);
    // Looked up again, since leaving the tab replaced the pane that the earlier pointer named.
    adding = qobject_cast<AddingPane*>(window.pane());
    ASSERT_TRUE(adding);
    EXPECT_TRUE(adding->box(MediaFormats::AddGroup::documents)->isChecked());

    // Every tab can be made.
    for (int i = 0; i < 8; ++i) {
        window.strip()->setCurrentIndex(i);
        EXPECT_EQ(window.tab(), PrefTabs::allCases()[i]);
        EXPECT_TRUE(window.pane());
    }
}

TEST(SettingsWindowTest, TheWindowIsOneForTheRunAndNotSmallerThanItsMinimum)
{
    Window w;
    SettingsWindow& first = SettingsWindow::show(w.services());
    first.close();
    EXPECT_FALSE(first.isVisible());
    SettingsWindow& again = SettingsWindow::show(w.services());
    EXPECT_EQ(&first, &again);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.windowTitle(), QString("Settings"));
    again.resize(300, 200);
    EXPECT_GE(again.width(), SettingsWindow::kMinimumWidth);
    EXPECT_GE(again.height(), SettingsWindow::kMinimumHeight);
    // Closing stores the frame as four numbers, the third of them the width.
    again.close();
    // Its frame was kept.
    const auto frame = w.defaults->array(SettingsWindow::kFrameKey);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), 4);
    EXPECT_GE(frame->at(2).toInt64(), SettingsWindow::kMinimumWidth);
    // The services point into w, so the window must go before w does.
    delete &again;
}

// Escape closes the window, from its tabs and from any pane that leaves the key
// alone; Shift+Escape is no Escape.
TEST(SettingsWindowTest, EscapeClosesTheWindow)
{
    Window w;
    for (PrefTab tab : { PrefTab::general, PrefTab::vocabulary, PrefTab::gpsDevices }) {
        SettingsWindow& window = SettingsWindow::show(w.services());
        window.choose(tab);
        // Keys sent to the window handle reach the focused widget only once the window is exposed
        // and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window; }));
        SCOPED_TRACE(PrefTabs::rawValue(tab).toStdString());
        // A pane with a line edit is tried with the focus in it, another one with the focus on the
        // tabs.
        if (QLineEdit* field = window.pane()->findChild<QLineEdit*>())
            field->setFocus();
        else
            window.strip()->setFocus();
        // Shift+Escape goes first, while the window is still open to show that it was ignored.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(window.isVisible());
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    // The last Escape only closed the window; existing() finds it for deletion while w still
    // lives.
    delete SettingsWindow::existing();
}
