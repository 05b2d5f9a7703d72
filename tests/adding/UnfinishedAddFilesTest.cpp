/*
 * Checks the walk that lists, from given folders and single files, the photos still to be added,
 * passing over hidden entries, packages, links, known files and missing paths.
 */
#include "adding/UnfinishedAddFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(UnfinishedAddFilesTest, NotYetAddedWalksOnlyWhatAddingWouldTake)
{
    test::TempFolder temp;
    QDir root(temp.path());
    for (const char* folderName : { "in/sub", "in/.hidden", "in/Report.pages", "in/.Trashes" })
        root.mkpath(folderName);
    for (const char* file : { "in/a.jpg", "in/sub/b.jpg", "in/sub/c.txt", "in/.hidden/d.jpg",
             "in/Report.pages/e.jpg", "in/.f.jpg", "in/known.jpg", "loose.jpg" })
        ASSERT_TRUE(temp.write(file, "x"));
    // The link's name would satisfy isPhoto, so its absence from the result shows that links
    // themselves are passed over.
    ASSERT_EQ(QFile::link(temp.file("in/a.jpg"), temp.file("in/link.jpg")), true);

    const auto isPhoto = [](const QString& path) { return path.endsWith(".jpg"); };
    const QStringList found
        = UnfinishedAddFiles::notYetAdded({ temp.file("in"), temp.file("loose.jpg"), temp.file("missing") },
            { temp.file("in/known.jpg") }, isPhoto);
    EXPECT_EQ(
        found, (QStringList { temp.file("in/a.jpg"), temp.file("in/sub/b.jpg"), temp.file("loose.jpg") }));

    // A stop ends the walk with what was found so far.
    int asked = 0;
    // Nothing is known here, so a full walk would find four files: a, b, known and loose. The
    // third question is the first to be answered with a stop, which must leave fewer than three.
    const QStringList stopped = UnfinishedAddFiles::notYetAdded(
        { temp.file("in"), temp.file("loose.jpg") }, {}, isPhoto, [&] { return ++asked > 2; });
    EXPECT_LT(stopped.size(), 3);
}

} // namespace
} // namespace vt
