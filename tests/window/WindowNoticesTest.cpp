#include "window/ui/WindowNotices.h"

#include "CatalogWindowFixture.h"
#include "platform/NotificationCenter.h"
#include "window/RefusalNotice.h"

namespace vt {
namespace {

class WindowNoticesTest : public windowtest::CatalogWindowFixture { };

TEST_F(WindowNoticesTest, OutsideChangesMakeOneAlertThatCanSelectTheChangedFiles)
{
    library().fileNotes.set({ { c.id(), FileNote::changed() } });
    answers = { 1 };
    NotificationCenter::shared().post(QStringLiteral("VT.outsideChanges"),
        { { QStringLiteral("changedByApp"), 1 }, { QStringLiteral("putBack"), 2 } }, &library());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(
        alerts.first().buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Select These Files") }));
    EXPECT_TRUE(alerts.first().refusalChoice);
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { c.id() });

    // Files only put back raise nothing; another library's batch is not ours.
    NotificationCenter::shared().post(
        QStringLiteral("VT.outsideChanges"), { { QStringLiteral("putBack"), 2 } }, &library());
    ImageLibrary other;
    NotificationCenter::shared().post(
        QStringLiteral("VT.outsideChanges"), { { QStringLiteral("renamed"), 2 } }, &other);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(controller().notices().pendingOutside().putBack, 2);
}

TEST_F(WindowNoticesTest, OneRelocationPromptAtATime)
{
    QList<WindowAlerts::Answered> waiting;
    WindowAlerts::asker() = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        waiting << answered;
    };
    QHash<QUuid, QString> applied;
    controller().hooks.applyRelocations
        = [&](ImageLibrary&, const QHash<QUuid, QString>& moved) { applied = moved; };
    QHash<QUuid, QString> moved;
    for (int i = 0; i < 1500; ++i)
        moved.insert(QUuid::createUuid(), QStringLiteral("/new/%1.jpg").arg(i));
    controller().notices().presentRelocationPrompt(moved);
    controller().notices().presentRelocationPrompt({ { a.id(), QStringLiteral("/new/a.jpg") } });
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Found 1500 moved files."));
    EXPECT_TRUE(alerts.first().informative.startsWith(QStringLiteral("1500 files in this catalog")));
    EXPECT_TRUE(alerts.first().modalOnly);
    WindowAlerts::Answer update;
    update.index = 0;
    waiting.first()(update);
    EXPECT_EQ(applied.size(), 1500);
    // A turn later the next prompt may come.
    QCoreApplication::processEvents();
    controller().notices().presentRelocationPrompt({ { a.id(), QStringLiteral("/new/a.jpg") } });
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.last().message, QStringLiteral("Found 1 moved file."));
}

TEST_F(WindowNoticesTest, AMovedToDriveNoticeSilencedForTheRunStaysAway)
{
    RefusalNotice::thisSession().clear();
    WindowAlerts::asker() = [&](const WindowAlerts::Alert& alert, WindowAlerts::Answered answered) {
        alerts << alert;
        WindowAlerts::Answer answer;
        answer.index = 0;
        answer.choice = { true, false };
        answered(answer);
    };
    controller().notices().presentMovedToDriveNotice(QStringLiteral("3 files were copied to another drive."));
    controller().notices().presentMovedToDriveNotice(QStringLiteral("2 files were copied to another drive."));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().refusalChoice);
    EXPECT_TRUE(RefusalNotice::isSuppressed(RefusalNotice::Kind::movedToDrive));
    RefusalNotice::thisSession().clear();
}

TEST_F(WindowNoticesTest, RotatingFilesThatCannotHoldItTellsOncePerRun)
{
    library().selectedIDs.set({ b.id(), c.id() });
    router.send(QStringLiteral("rotateClockwise:"));
    ASSERT_EQ(alerts.size(), 1);
    // The PNG can hold its rotation; the RAW file cannot.
    EXPECT_EQ(alerts.first().message, QStringLiteral("This rotation is stored only in the catalog."));
    EXPECT_EQ(library().editedOrientations->size(), 2);
    router.send(QStringLiteral("rotateCounterClockwise:"));
    EXPECT_EQ(alerts.size(), 1);
}

} // namespace
} // namespace vt
