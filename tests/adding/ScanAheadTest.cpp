/*
 * Checks how verdicts prepared before a folder is walked are handed out in place of fresh ones. A
 * hundred photo files are listed through an open descriptor, and a batch of verdicts with
 * recognisable paths is given to ScanAhead::begin. Calling take() for the entries in order then
 * shows, by the path in each answer, whether it was prepared or judged now. The last test checks
 * the arithmetic that splits a listing into runs.
 */
#include "adding/ScanAhead.h"

#include "metadata/MediaFormats.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

struct ScanAheadTest : ::testing::Test {
    test::TempFolder temp;
    // Built from `temp`, which must therefore be declared first.
    QString folder = temp.file(QStringLiteral("Trip"));
    MediaFormats::Extensions allowed = MediaFormats::extensions(MediaFormats::AddGroup::photos);
    int fd = -1;
    FolderReader::Listing listing;
    struct stat info { };

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(temp.write(QStringLiteral("Trip/p%1.jpg").arg(i), "x"));
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fstat(fd, &info), 0);
        listing = FolderReader::system().list(fd);
        ASSERT_EQ(listing.names.size(), 100u);
    }
    void TearDown() override { ::close(fd); }

    ScanAhead::MakeJudge makeJudge()
    {
        return [this] { return std::make_unique<EntryJudge>(allowed, FolderReader::system()); };
    }

    // Verdicts that could never come of the folder: notes under names of their own.
    ScanAhead::Inside judgedElsewhere(size_t count, ino_t inode) const
    {
        // The device and inode numbers say which folder the verdicts belong to. Passing a
        // different inode makes the same batch look like that of another folder.
        ScanAhead::Inside inside { info.st_dev, inode, {} };
        for (size_t i = 0; i < count; ++i) {
            EntryJudge::Verdict verdict;
            verdict.act = EntryJudge::Verdict::Act::note;
            verdict.path = QStringLiteral("/judged/ahead/%1").arg(i);
            inside.first.push_back(std::move(verdict));
        }
        return inside;
    }

    // Which entries were served from what was judged ahead, the rest checked
    // as judged now.
    std::vector<size_t> servedAhead(ScanAhead::Inside inside)
    {
        ScanAhead ahead(0, makeJudge());
        const std::unique_ptr<ScanAhead::Folder> walked
            = ahead.begin(folder, fd, std::make_shared<const ScanAhead::Names>(listing.names), std::move(inside));
        std::vector<size_t> served;
        for (size_t i = 0; i < listing.names.size(); ++i) {
            const EntryJudge::Verdict verdict = ahead.take(*walked, i, fd);
            // The number in the path must equal the index asked for. A prepared verdict served for
            // the wrong entry would fall through to the checks below and fail, since it is a note
            // and not an add.
            if (verdict.path == QStringLiteral("/judged/ahead/%1").arg(i)) {
                served.push_back(i);
                continue;
            }
            EXPECT_EQ(verdict.act, EntryJudge::Verdict::Act::add) << i;
            EXPECT_TRUE(verdict.item) << i;
            EXPECT_EQ(verdict.item ? verdict.item->path() : QString(), folder + QLatin1Char('/') + QString::fromUtf8(listing.names[i].bytes))
                << i;
        }
        return served;
    }
};

std::vector<size_t> upTo(size_t count)
{
    std::vector<size_t> all(count);
    for (size_t i = 0; i < count; ++i)
        all[i] = i;
    return all;
}

TEST_F(ScanAheadTest, VerdictsJudgedAheadServeTheFolderTheyWereJudgedOfInWholeRuns)
{
    // Whole runs from the first: entries 0 to 14 are the runs of 1, 2, 4 and 8.
    EXPECT_EQ(servedAhead(judgedElsewhere(15, info.st_ino)), upTo(15));
    // The fifth run covers entries 15 to 30, but only 15 to 19 were judged. An incomplete run is
    // not used, so the last five verdicts are dropped and those entries are judged now.
    EXPECT_EQ(servedAhead(judgedElsewhere(20, info.st_ino)), upTo(15));
    // These verdicts reach the end of the listing, so the run in which it ends is served as well.
    EXPECT_EQ(servedAhead(judgedElsewhere(100, info.st_ino)), upTo(100));
    // Nothing of another folder, nor more than the folder lists.
    EXPECT_TRUE(servedAhead(judgedElsewhere(15, info.st_ino + 1)).empty());
    // One verdict more than the 100 names discards the whole batch, not just the surplus one.
    EXPECT_TRUE(servedAhead(judgedElsewhere(101, info.st_ino)).empty());
}

TEST_F(ScanAheadTest, RunsCoverTheListingOnceInOrder)
{
    // Growing runs of 1, 2, 4, 8 and 16 entries, then runs of kRun.
    size_t expected = 0;
    // The first entries of the runs are 0, 1, 3, 7, 15 and 31, and from there each start lies kRun
    // further on.
    for (size_t run = 0; run < 12; ++run) {
        ASSERT_EQ(ScanAhead::firstOf(run), expected) << run;
        const size_t length = run < 5 ? size_t(1) << run : ScanAhead::kRun;
        // Every index in the run must lead back to it, which keeps firstOf() and runOf() in
        // agreement. Entries 3 to 6, for example, all belong to run 2.
        for (size_t i = expected; i < expected + length; ++i)
            ASSERT_EQ(ScanAhead::runOf(i), run) << i;
        expected += length;
    }
}

} // namespace
} // namespace vt
