/*
 * Checks that a change of the watched localtime path is reported as a time zone change, whether
 * the name is replaced by a rename or the file is rewritten in place. The signals arrive some time
 * after the change on disk, so the tests count them and wait for the count.
 */
#include "platform/SystemEvents.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace vt {
namespace {

// Replaces the link the way the system's tools do: a new link renamed over the old one.
bool relink(const test::TempFolder& folder, const QString& target)
{
    const QString fresh = folder.file("localtime.new");
    // QFile::link fails on a name that exists, hence the detour over a new name. The rename
    // replaces the old link in one step, so "localtime" is not missing in between.
    return QFile::link(target, fresh)
        && std::rename(
               QFile::encodeName(fresh).constData(), QFile::encodeName(folder.file("localtime")).constData())
        == 0;
}

TEST(SystemEventsTest, FollowsTheSystemTimeZoneFile)
{
    test::TempFolder folder;
    folder.write("Paris", "zone one");
    folder.write("Tokyo", "zone two");
    ASSERT_TRUE(QFile::link(folder.file("Paris"), folder.file("localtime")));
    SystemEvents events(folder.file("localtime"));
    int changes = 0;
    QObject::connect(&events, &SystemEvents::timeZoneChanged, [&] { ++changes; });

    // Other files of the folder change nothing.
    folder.write("unrelated", "x");
    // Waits until the path has been checked at least once. Without this the zero below could pass
    // just because nothing had been looked at yet.
    ASSERT_TRUE(test::waitUntil([&] { return events.localtimeChecks() >= 1; }));
    EXPECT_EQ(changes, 0);

    // Each relink is awaited before the next one, so that two quick renames cannot be reported as
    // one change.
    ASSERT_TRUE(relink(folder, folder.file("Tokyo")));
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    ASSERT_TRUE(relink(folder, folder.file("Paris")));
    ASSERT_TRUE(test::waitUntil([&] { return changes == 2; }));
}

TEST(SystemEventsTest, AFileRewrittenInPlace)
{
    test::TempFolder folder;
    folder.write("localtime", "zone one");
    SystemEvents events(folder.file("localtime"));
    int changes = 0;
    QObject::connect(&events, &SystemEvents::timeZoneChanged, [&] { ++changes; });
    QFile file(folder.file("localtime"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("zone three, longer");
    file.close();
    // Truncating and writing can be noticed as separate changes, so more than one signal is
    // accepted.
    ASSERT_TRUE(test::waitUntil([&] { return changes >= 1; }));
}

} // namespace
} // namespace vt
