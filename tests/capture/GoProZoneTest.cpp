/*
 * Checks that a UTC date from the header of a GoPro movie gives way to the camera's own local
 * clock and zone when ExifTool supplies both. GoProZone::apply changes the given dates in place
 * and asks through a ReadingPool. That pool runs a fake tool which replies with FAKE_ANSWER and
 * logs its commands, so the tests see both the resulting dates and whether the tool was asked at
 * all.
 */
#include "capture/GoProZone.h"

#include "metadata/FakeExifTool.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace vt {
namespace {

using test::ScopedEnv;

class GoProZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool = std::make_unique<ScopedEnv>("VT_EXIFTOOL", test::writeFakeExifTool(folder).toUtf8());
        log = std::make_unique<ScopedEnv>("FAKE_EXIFTOOL_LOG", folder.file(QStringLiteral("log")).toUtf8());
        file = folder.file(QStringLiteral("GX010001.MP4"));
        folder.write(QStringLiteral("GX010001.MP4"), QByteArray(16, '\0'));
        // Without this mark apply does not ask the tool, as the second test shows.
        goPro.goProSettings = true;
        header.clock = QStringLiteral("2023:05:06 05:08:09");
        header.source = CaptureDates::kQuickTimeUTC;
        header.clockIsUTC = true;
        header.raw.insert(QStringLiteral("QuickTime:CreateDate"), QStringLiteral("2023-05-06T05:08:09Z"));
        // Already filled in, so the test can tell a replaced value from one that was merely added.
        header.raw.insert(QStringLiteral("MakerNotes:TimeZone"), QStringLiteral("old"));
    }

    int asked() const { return int(test::fakeLogLines(folder, QStringLiteral("command")).size()); }

    test::TempFolder folder;
    QString file;
    std::unique_ptr<ScopedEnv> tool, log;
    QuickTimeDates::Found goPro;
    CaptureDates header;
};

TEST_F(GoProZoneTest, GoProClockAndZoneReplaceACandidateWithoutOffset)
{
    ScopedEnv answer("FAKE_ANSWER", "2023:05:06 07:08:09\t120");
    ReadingPool pool;
    CaptureDates dates = header;
    GoProZone::apply(dates, goPro, file, pool);
    // The answer is 07:08:09 with a zone of 120 minutes, which is the 05:08:09 UTC of the header
    // plus two hours.
    EXPECT_EQ(dates.clock, QStringLiteral("2023:05:06 07:08:09"));
    // The zone goes into makerOffset and offset stays empty, so the clock is now a local one whose
    // zone is known from the maker.
    EXPECT_EQ(dates.offset, std::nullopt);
    EXPECT_FALSE(dates.clockIsUTC);
    EXPECT_EQ(dates.makerOffset, QStringLiteral("+02:00"));
    EXPECT_EQ(dates.source, QStringLiteral("GoPro CreationDate (local clock)"));
    EXPECT_EQ(dates.raw.value("GoPro:CreationDate"), QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(dates.raw.value("MakerNotes:TimeZone"), QStringLiteral("+02:00"));
    EXPECT_EQ(dates.raw.value("QuickTime:CreateDate"), QStringLiteral("2023-05-06T05:08:09Z"));
}

TEST_F(GoProZoneTest, NothingChangesWithAnOffsetWithoutGPMFOrWithoutAnswer)
{
    ScopedEnv answer("FAKE_ANSWER", "2023:05:06 07:08:09\t120");
    ReadingPool pool;
    CaptureDates withOffset = header;
    withOffset.offset = QStringLiteral("+09:00");
    CaptureDates dates = withOffset;
    GoProZone::apply(dates, goPro, file, pool);
    EXPECT_EQ(dates, withOffset);

    dates = header;
    GoProZone::apply(dates, QuickTimeDates::Found(), file, pool);
    EXPECT_EQ(dates, header);
    // Both refusals come before the tool is asked, so neither costs a command.
    EXPECT_EQ(asked(), 0);

    // The dash stands for a missing zone. A clock without its zone is not used, so the dates stay
    // as they were although the tool was asked once.
    ScopedEnv bad("FAKE_ANSWER", "2023:05:06 07:08:09\t-");
    GoProZone::apply(dates, goPro, file, pool);
    EXPECT_EQ(dates, header);
    EXPECT_EQ(asked(), 1);
}

} // namespace
} // namespace vt
