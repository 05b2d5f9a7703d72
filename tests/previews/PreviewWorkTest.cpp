/*
 * Tests two small accounts of preview work: which kind of work took the most time, and how a first
 * pass over photos on network drives turned out. The time account reads a clock that the test sets
 * by hand, so the expected seconds are exact enough to reason about. takeSecond() also starts a
 * new period, so each step of that test builds on the one before it.
 */
#include "previews/PreviewSource.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Moves only when a test assigns it. It is a global because the clock is handed over as a plain
// function, which cannot capture anything.
double fakeNow = 0;
double fakeClock()
{
    return fakeNow;
}

TEST(PreviewWorkTest, TheKindThatTookTheMostTimeWins)
{
    fakeNow = 100;
    PreviewWork work(&fakeClock);
    EXPECT_FALSE(work.takeSecond());

    const int a = work.begin();
    work.kind(a, PreviewKind::creating);
    // a has run from 100 to 101. Its second counts although the job has not ended.
    fakeNow = 101;
    EXPECT_EQ(work.takeSecond(), PreviewKind::creating);

    // 0.6 s of creating and 0.6 s of loading: the lower raw value wins.
    const int b = work.begin();
    work.kind(b, PreviewKind::loading);
    work.kind(b, PreviewKind::enlarging); // keeps its first kind
    // The earlier takeSecond() used up a's time until 101, so a adds just 0.6 s here, the same as
    // b.
    fakeNow = 101.6;
    work.end(a);
    work.end(b);
    EXPECT_EQ(work.takeSecond(), PreviewKind::loading);

    // A job ended without a kind adds nothing.
    const int c = work.begin();
    fakeNow = 103;
    work.end(c);
    EXPECT_FALSE(work.takeSecond());

    // A reset drops the time before it.
    const int d = work.begin();
    work.kind(d, PreviewKind::enlarging);
    fakeNow = 110;
    work.reset();
    const int e = work.begin();
    work.kind(e, PreviewKind::creating);
    fakeNow = 110.5;
    // Without the reset d would count from 103, which is 7.5 s of enlarging, and would beat e.
    work.end(d);
    fakeNow = 111;
    work.end(e);
    // d ran 0.5 s after the reset, e 1 s.
    EXPECT_EQ(work.takeSecond(), PreviewKind::creating);
    // An unknown job number must be ignored. Nothing is expected here but a normal return.
    work.kind(999, PreviewKind::loading);
    work.end(999);
}

PreviewSource refused(PreviewRefusal reason, const QString& detail)
{
    PreviewSource s { PreviewKind::creating, PreviewSource::Outcome::refused, reason, detail };
    return s;
}

TEST(FirstPassTallyTest, CountsSamplesSizesAndLines)
{
    FirstPassTally tally;
    // Twelve photos with one outcome: the count goes on to 12 while only the first 10 names are
    // kept.
    for (int i = 0; i < 12; ++i)
        tally.note(QStringLiteral("IMG_%1.JPG").arg(i),
            { PreviewKind::creating, PreviewSource::Outcome::noneStored, {}, {} });
    EXPECT_EQ(tally.counts.value("none stored"), 12);
    EXPECT_EQ(tally.names.value("none stored").size(), 10);
    const QStringList only = tally.lines();
    ASSERT_EQ(only.size(), 2);
    EXPECT_EQ(only[0], QStringLiteral("VT-FIRSTPASS 12 photo(s) on network drives: none stored 12"));
    EXPECT_TRUE(
        only[1].startsWith(QStringLiteral("VT-FIRSTPASS none stored, first 10: IMG_0.JPG; IMG_1.JPG")));

    // A photo that was not tried is left out of the counts, so there is still a single outcome.
    tally.note(QStringLiteral("a.jpg"), { PreviewKind::creating, PreviewSource::Outcome::notTried, {}, {} });
    EXPECT_EQ(tally.counts.size(), 1);
    tally.note(QStringLiteral("b.jpg"),
        { PreviewKind::enlarging, PreviewSource::Outcome::enlarged, {},
            QStringLiteral("MPF large thumbnail 1600×1200 for 4000×3000") });
    // Counts as enlarged, but its detail has no size to take, so enlargedSizes keeps one entry.
    tally.note(QStringLiteral("c.jpg"),
        { PreviewKind::enlarging, PreviewSource::Outcome::enlarged, {}, QStringLiteral("no size here") });
    tally.note(
        QStringLiteral("d.jpg"), refused(PreviewRefusal::crop, QStringLiteral("EXIF thumbnail 160×120")));
    EXPECT_EQ(tally.enlargedSizes.size(), 1);
    EXPECT_EQ(tally.enlargedSizes.value(QStringLiteral("1600×1200 for 4000×3000")), 1);
    const QStringList lines = tally.lines();
    // 12 + 2 + 1 = 15 photos, without the one that was not tried.
    EXPECT_EQ(lines[0],
        QStringLiteral(
            "VT-FIRSTPASS 15 photo(s) on network drives: enlarged 2, none stored 12, refused (crop) 1"));
    // The size is cut out of the detail text, and the ×1 at the end is how often it occurred.
    EXPECT_EQ(lines[1], QStringLiteral("VT-FIRSTPASS enlarged sizes: 1600×1200 for 4000×3000 ×1"));
    EXPECT_EQ(lines[2],
        QStringLiteral(
            "VT-FIRSTPASS enlarged, first 2: b.jpg (MPF large thumbnail 1600×1200 for 4000×3000); c.jpg "
            "(no size here)"));
    EXPECT_EQ(
        lines.last(), QStringLiteral("VT-FIRSTPASS refused (crop), first 1: d.jpg (EXIF thumbnail 160×120)"));
}

} // namespace
} // namespace vt
