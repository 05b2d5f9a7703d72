#include "library/AddPhaseRecord.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Phase = AddPhaseRecord::Phase;

struct AddPhaseRecordTest : ::testing::Test {
    AddPhaseRecordTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~AddPhaseRecordTest() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(AddPhaseRecordTest, ANormalAddWithoutSharpening)
{
    AddPhaseRecord record(1000);
    record.began.insert(Phase::finding, 1000);
    record.end(Phase::finding, 1204, 1002.4);
    record.began.insert(Phase::previews, 1002.4);
    record.end(Phase::previews, 1204, 1010);
    record.began.insert(Phase::details, 1010);
    record.end(Phase::details, 12345, 1030.1);
    EXPECT_EQ(record.line(12345, false, 1031),
        "VT-PHASES add (12,345 item(s) in the catalog): finding 2.4 s (1,204 found) · previews 7.6 s (1,204 "
        "previews) · details 20.1 s (12,345 read) · sharpening none — 31.0 s in all");
}

TEST_F(AddPhaseRecordTest, EndingsAndPhasesStillRunning)
{
    AddPhaseRecord record(0);
    record.end(Phase::finding, 3, 1, QStringLiteral("2 folders refused"));
    record.began.insert(Phase::details, 2);
    const QString stopped = record.line(3, false, 4.5);
    EXPECT_TRUE(stopped.contains("finding 0.0 s (3 found; 2 folders refused)")) << stopped.toStdString();
    EXPECT_TRUE(stopped.contains("previews none · details 2.5 s (stopped) · sharpening none"));
    EXPECT_TRUE(stopped.endsWith("4.5 s in all"));

    EXPECT_TRUE(record.line(3, true, 5).endsWith(" (closed before the end)"));
    // The user's stop wins over closing.
    record.stoppedByUser = true;
    EXPECT_TRUE(record.line(3, true, 5).endsWith(" (stopped by the user — Stop / Ctrl+.)"));
}

TEST_F(AddPhaseRecordTest, EndingTwiceKeepsTheLaterEndAndPhasesFromRawValues)
{
    AddPhaseRecord record(0);
    record.end(Phase::previews, 5, 2);
    record.end(Phase::previews, 9, 3);
    EXPECT_EQ(record.began.value(Phase::previews), 2);
    EXPECT_EQ(record.ended.value(Phase::previews), 3);
    EXPECT_EQ(record.counts.value(Phase::previews), 9);
    EXPECT_EQ(AddPhaseRecord::phase(3), Phase::sharpening);
    EXPECT_FALSE(AddPhaseRecord::phase(4));
    EXPECT_FALSE(AddPhaseRecord::phase(-1));
}

} // namespace
} // namespace vt
