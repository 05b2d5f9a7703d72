/*
 * Checks how the results for two permission files combine into one yes or no, and what result a
 * real file on disk gives. The decision is driven through a Probe whose paths, examiner and log
 * are replaced, while the file check runs against a temporary folder.
 */
#include "filestate/FullDiskAccess.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using R = FullDiskAccess::ProbeResult;

TEST(FullDiskAccessTest, ThePermissionFilesDecideAndAnUnreadableOneNeverBlocks)
{
    struct Case {
        R user;
        R system;
        bool granted;
        bool logged;
    };
    // One granted file is enough, whatever the other says. A refusal needs a denied file and no
    // granted one, so denied with inconclusive is refused without a log line, while two
    // inconclusive results pass and log one.
    const QList<Case> cases {
        { R::granted, R::denied, true, false },
        { R::denied, R::granted, true, false },
        { R::inconclusive, R::inconclusive, true, true },
        { R::denied, R::denied, false, false },
        { R::denied, R::inconclusive, false, false },
    };
    for (const Case& c : cases) {
        QStringList logged;
        FullDiskAccess::Probe probe;
        probe.paths = { QStringLiteral("user.db"), QStringLiteral("system.db") };
        probe.examine
            = [&c](const QString& path) { return path == QLatin1String("user.db") ? c.user : c.system; };
        probe.log = [&logged](const QString& line) { logged << line; };
        EXPECT_EQ(FullDiskAccess::isGranted(probe), c.granted)
            << qPrintable(FullDiskAccess::text(c.user) + u' ' + FullDiskAccess::text(c.system));
        EXPECT_EQ(logged, c.logged ? QStringList { FullDiskAccess::inconclusiveLine() } : QStringList());
    }
    // This system has no such permission.
    EXPECT_TRUE(FullDiskAccess::isGranted());
}

TEST(FullDiskAccessTest, AFileThatOpensAndReadsGrantsEvenWhenEmpty)
{
    test::TempFolder folder;
    ASSERT_TRUE(folder.write(QStringLiteral("empty.db"), ""));
    EXPECT_EQ(FullDiskAccess::examineFile(folder.file(QStringLiteral("empty.db"))), R::granted);
    // Not there: cannot tell.
    EXPECT_EQ(FullDiskAccess::examineFile(folder.file(QStringLiteral("absent.db"))), R::inconclusive);
}

} // namespace
} // namespace vt
