#include "filecheck/OutsideNotice.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Outside = FileStateMerge::Outside;
using OutsideNotice::Presentation;

Outside counted(qint64 Outside::*kind, qint64 count = 1)
{
    Outside outside;
    outside.*kind = count;
    return outside;
}

TEST(OutsideNoticeTest, EachKindOfOutsideChangeIsToldTheWayItsWindowTellsIt)
{
    Outside drivesBack;
    drivesBack.connected.insert(QStringLiteral("CARD"), 2);
    Outside driveGone;
    driveGone.disconnected.insert(QStringLiteral("CARD"), 2);
    Outside putBackWithDrive = counted(&Outside::putBack, 3);
    putBackWithDrive.connected.insert(QStringLiteral("CARD"), 1);
    Outside putBackAndTouched = counted(&Outside::putBack, 3);
    putBackAndTouched.changedByApp = 1;
    Outside movedWithDriveGone = counted(&Outside::moved);
    movedWithDriveGone.disconnected.insert(QStringLiteral("CARD"), 4);

    const struct {
        const char* what;
        Outside outside;
        Presentation shown;
        qint64 alertCount;
    } cases[] = {
        // A file touched, or saved again with a new rating, by another program.
        { "changed by another app", counted(&Outside::changedByApp), Presentation::alert, 1 },
        { "renamed", counted(&Outside::renamed), Presentation::alert, 1 },
        { "moved", counted(&Outside::moved, 2), Presentation::alert, 2 },
        { "moved to the Trash", counted(&Outside::trashed), Presentation::alert, 1 },
        { "replaced", counted(&Outside::replaced), Presentation::alert, 1 },
        { "not found", counted(&Outside::deleted), Presentation::alert, 1 },
        { "put back and changed", putBackAndTouched, Presentation::alert, 1 },
        { "moved, a drive gone", movedWithDriveGone, Presentation::alert, 1 },
        // Files only put back, and drives: the status line alone.
        { "put back", counted(&Outside::putBack, 3), Presentation::statusLine, 0 },
        { "a card mounted again", drivesBack, Presentation::statusLine, 0 },
        { "a card taken out", driveGone, Presentation::statusLine, 0 },
        { "put back, a drive back", putBackWithDrive, Presentation::statusLine, 0 },
        // The application's own moves and their undos are counted nowhere.
        { "nothing counted", Outside {}, Presentation::nothing, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OutsideNotice::of(c.outside), c.shown);
        EXPECT_EQ(OutsideNotice::alertCount(c.outside), c.alertCount);
        // What the status line says goes with it: a status line has words.
        EXPECT_EQ(c.outside.message().isEmpty(), c.shown == Presentation::nothing);
    }
}

} // namespace
} // namespace vt
