/*
 * Checks the mark that tells one process from a later one with the same id. The first test parses
 * made-up lines in the form of /proc/<pid>/stat; the second takes the marks of this process and of
 * a child, which share the part before the slash and differ as a whole.
 */
#include "platform/ProcessStart.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vt {
namespace {

TEST(ProcessStartTest, StartTicksAreTheTwentySecondField)
{
    // The last ")" closes field 2 and the state letter after it is field 3, so the start time,
    // field 22, is the 20th word after the bracket: 123456 in the first line. Without a bracket,
    // with too few words, or with "soon" in that place, there is no answer.
    const struct {
        const char* name;
        QByteArray stat;
        std::optional<quint64> ticks;
    } cases[] = {
        { "plain name", "812 (vantorelle) S 1 812 812 0 -1 4194560 9 0 0 0 3 1 0 0 20 0 4 0 123456 1 2 3\n",
            123456 },
        // A name may hold spaces and ")": the fields start after the last one.
        { "name with ') ('", "77 (a) (b c) R 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 98765 1 2\n", 98765 },
        { "cut short", "77 (a) R 1 77 77 0 -1", std::nullopt },
        { "no name", "77 a R 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 98765 1 2", std::nullopt },
        { "not a number", "77 (a) R 1 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 soon 1 2", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessStart::ticksFromStat(c.stat), c.ticks) << c.name;
}

TEST(ProcessStartTest, TellsThisProcessFromAnotherAndAnEndedOne)
{
    const std::optional<QString> mine = ProcessStart::of(qint32(::getpid()));
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(ProcessStart::of(qint32(::getpid())), mine);
    EXPECT_TRUE(mine->contains(QLatin1Char('/')));

    QProcess child;
    child.start(QStringLiteral("sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(child.waitForStarted());
    const qint32 pid = qint32(child.processId());
    // Taken while the child still runs, because its entry in /proc goes away with it.
    const std::optional<QString> theirs = ProcessStart::of(pid);
    child.kill();
    // Also collects the child's exit status. Until that is done an ended process remains as a
    // zombie, with its entry in /proc still there, and the check below that it is gone could fail.
    child.waitForFinished();
    ASSERT_TRUE(theirs.has_value());
    // The same boot, another start.
    EXPECT_EQ(theirs->section(QLatin1Char('/'), 0, 0), mine->section(QLatin1Char('/'), 0, 0));
    EXPECT_NE(*theirs, *mine);
    EXPECT_FALSE(ProcessStart::of(pid).has_value());
    // Neither 0 nor a negative number is the id of a single process.
    EXPECT_FALSE(ProcessStart::of(0).has_value());
    EXPECT_FALSE(ProcessStart::of(-1).has_value());
}

} // namespace
} // namespace vt
