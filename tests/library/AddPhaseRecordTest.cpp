/*
 * Checks how the start, end and count of each phase of an add become one diagnostic line, first on
 * a bare record fed with explicit times and then through ImageLibrary. The bare tests write a
 * start into began, call end with a count and a time, and read the line. The library tests move a
 * fake clock between the stage calls and collect what is logged through a sink. Times are read
 * when a call is made, so a test sets the clock before the call it is meant for.
 */
#include "library/AddPhaseRecord.h"

#include "FakePictures.h"
#include "library/ImageLibrary.h"
#include "platform/Log.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Phase = AddPhaseRecord::Phase;

// The expected lines group digits, as in 12,345, so the default locale is fixed to US English
// while a test runs and the system's is put back afterwards.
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
    // The total runs from the 1000 given to the constructor to the 1031 given here, hence 31.0 s.
    // It includes the 0.9 s after the details ended at 1030.1.
    EXPECT_EQ(record.line(12345, false, 1031),
        "VT-PHASES add (12,345 item(s) in the catalog): finding 2.4 s (1,204 found) · previews 7.6 s (1,204 "
        "previews) · details 20.1 s (12,345 read) · sharpening none — 31.0 s in all");
}

TEST_F(AddPhaseRecordTest, EndingsAndPhasesStillRunning)
{
    AddPhaseRecord record(0);
    // No start was put into began, so the end serves as the start too and the phase lasts 0.0 s.
    record.end(Phase::finding, 3, 1, QStringLiteral("2 folders refused"));
    record.began.insert(Phase::details, 2);
    const QString stopped = record.line(3, false, 4.5);
    EXPECT_TRUE(stopped.contains("finding 0.0 s (3 found; 2 folders refused)")) << stopped.toStdString();
    // The details began at 2 and have no end, so they are counted up to the 4.5 passed in: 2.5 s.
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
    // The first end, at 2, filled in the missing start. The second replaces the end and the count
    // but leaves that start alone.
    EXPECT_EQ(record.began.value(Phase::previews), 2);
    EXPECT_EQ(record.ended.value(Phase::previews), 3);
    EXPECT_EQ(record.counts.value(Phase::previews), 9);
    EXPECT_EQ(AddPhaseRecord::phase(3), Phase::sharpening);
    EXPECT_FALSE(AddPhaseRecord::phase(4));
    EXPECT_FALSE(AddPhaseRecord::phase(-1));
}

// The library's side of the phases: the pictures' first-pass lines go out
// when the previews phase ends, and the details' end counts the pictures.
struct AddPhasesOfTheLibrary : AddPhaseRecordTest {
    ImageLibrary library;
    test::FakePictures pictures;
    double now = 500;
    QStringList logged;

    AddPhasesOfTheLibrary()
    {
        library.clock.uptime = [this] { return now; };
        library.setPictures(&pictures);
        Log::setDiagnosticSink([this](const QString& line) { logged << line; });
    }
    ~AddPhasesOfTheLibrary() override
    {
        // The sink captures this, and pictures, declared after library, is destroyed before it.
        // Both ties are therefore cut here, while the members still exist.
        Log::setDiagnosticSink({});
        library.setPictures(nullptr);
    }
};

TEST_F(AddPhasesOfTheLibrary, TheFirstPassTallyIsEmptiedAtTheStartAndLoggedAtTheEndOfThePreviews)
{
    library.beginAddStage();
    EXPECT_EQ(pictures.tallyClears, 1);
    library.setAddStage(AddStage::previews);
    pictures.firstPassLines = { "VT-FIRSTPASS 3 photo(s) on network drives: none stored 3",
        "VT-FIRSTPASS none stored, first 3: a.jpg; b.jpg; c.jpg" };
    now = 502;
    library.previewsEnded(3);
    EXPECT_EQ(logged,
        (QStringList { "VT-FIRSTPASS 3 photo(s) on network drives: none stored 3",
            "VT-FIRSTPASS none stored, first 3: a.jpg; b.jpg; c.jpg" }));
    EXPECT_TRUE(pictures.firstPassLines.isEmpty());

    // Without an add under way nothing is taken.
    logged.clear();
    // Ends the add. This logs the summary line, which is not under test here, hence the second
    // clear.
    library.emitPhases(false);
    logged.clear();
    pictures.firstPassLines = { "VT-FIRSTPASS left" };
    library.previewsEnded(1);
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(pictures.firstPassLines, QStringList { "VT-FIRSTPASS left" });
}

TEST_F(AddPhasesOfTheLibrary, DetailsEndingThePreviewsCountTheirTotal)
{
    library.beginAddStage();
    library.setAddStage(AddStage::previews);
    library.thumbnailProgress->begin(40);
    now = 504;
    // The previews are still the running stage, so this ends them as well, after 504 - 500 = 4.0
    // s. Their count is the 40 their progress began with, not the 12 passed for the details.
    library.detailsEnded(12);
    library.emitPhases(false);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QString::fromUtf8("previews 4.0 s (40 previews)")))
        << logged[0].toStdString();
    library.thumbnailProgress->finish(0);
}

} // namespace
} // namespace vt
