/*
 * Gives AddReport hand-made outcomes and checks what the library then publishes: a status text
 * built from the counts that are set, the files left out, and an alert when a folder was refused.
 */
#include "adding/AddReport.h"
#include "adding/FilesNotAdded.h"
#include "library/ImageLibrary.h"
#include "metadata/MediaFormatsWords.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>

namespace vt {
namespace {

struct AddReportTest : ::testing::Test {
    ImageLibrary library;
    FilesNotAdded notAdded { library };
    AddReport report { library, notAdded };
    // The expected texts are English, and the default locale belongs to the whole process, so it
    // is fixed here and set to the system's again at the end.
    AddReportTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~AddReportTest() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(AddReportTest, ResultNoticeJoinsItsSentences)
{
    AddReport::Outcome onlyLeftOut;
    onlyLeftOut.leftOut = { "/p/a.mov" };
    report.report(onlyLeftOut);
    EXPECT_EQ(library.transientStatus.get(), "No items added. " + MediaFormats::leftOutWords({ "/p/a.mov" }));
    EXPECT_EQ(library.leftOutFiles.get(), QStringList { "/p/a.mov" });

    AddReport::Outcome added;
    added.added = 3;
    added.sidecarsNowRead = 2;
    report.report(added);
    EXPECT_EQ(library.transientStatus.get(), "3 items added. Tags read from 2 sidecar files.");

    AddReport::Outcome moved;
    moved.relocated = 2;
    report.report(moved);
    EXPECT_EQ(
        library.transientStatus.get(), "2 files were already in the catalog; their locations were updated.");
    // None of the outcomes so far refused a folder.
    EXPECT_FALSE(library.accessAlert.get());

    AddReport::Outcome refused;
    refused.added = 1;
    // The folder comes with its errno; the alert's title names only the last part of the path.
    refused.refusedFolders = { { "/home/ann/Private", EACCES } };
    report.report(refused);
    ASSERT_TRUE(library.accessAlert.get());
    EXPECT_EQ(library.accessAlert.get()->title, "Vantorelle could not add the folder “Private”.");
}

} // namespace
} // namespace vt
