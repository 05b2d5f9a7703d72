/*
 * Pins the exact English wording for a finished add, for a stopped add and for saves that failed
 * because a drive stopped responding. The checks pass plain counts, paths or strings to the
 * wording functions and compare whole texts, so a changed comma or plural fails here. The fixture
 * sets the default locale before each test, because grouped numbers in the expected texts depend
 * on it. The last test also covers how a drive is worked out from a file's path.
 */
#include "adding/AddWords.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

struct AddWordsTest : ::testing::Test {
    // The expected texts hold numbers such as 1,500; under a German default locale, for instance,
    // QLocale would write 1.500.
    AddWordsTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale is shared by the whole process, so it is put back for tests that run
    // later.
    ~AddWordsTest() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(AddWordsTest, ResultNotices)
{
    struct Case {
        qint64 added, alreadyIn, relocated;
        bool finishing;
        const char* expected;
    };
    // Zero already in takes the plural form, "all 0 files". With nothing added but one file moved,
    // "Nothing new to add" gives way to the moved-file sentence, and the already-in count leaves
    // its brackets to become a sentence of its own.
    const Case cases[] = {
        { 0, 1, 0, false, "Nothing new to add: the file is already in the catalog." },
        { 0, 1500, 0, false, "Nothing new to add: all 1,500 files are already in the catalog." },
        { 0, 0, 0, false, "Nothing new to add: all 0 files are already in the catalog." },
        { 1, 0, 0, true, "1 remaining item added." },
        { 12, 3, 0, false, "12 items added (3 were already in the catalog)." },
        { 2, 1, 0, false, "2 items added (1 was already in the catalog)." },
        { 0, 2, 1, false, "1 moved file found; its location was updated. 2 were already in the catalog." },
        { 1234, 1, 5, false,
            "1,234 items added. 5 moved files found; their locations were updated. 1 was already in the catalog." },
    };
    // The rows share one check, so the expected text is streamed to show which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(AddWords::result(c.added, c.alreadyIn, c.relocated, c.finishing), c.expected) << c.expected;
}

TEST_F(AddWordsTest, StoppedWords)
{
    EXPECT_EQ(AddWords::stopped(1), "Adding stopped: 1 item added.");
    EXPECT_EQ(AddWords::stopped(7, 0, 0, 0, 0), "Adding stopped: 7 items added.");
    // Once something is left unfinished, the nine added items are no longer mentioned.
    EXPECT_EQ(AddWords::stopped(9, 1, 0, 0, 1),
        "Adding stopped: 1 preview not made. Select it and choose Rebuild to make it.");
    EXPECT_EQ(AddWords::stopped(9, 3, 2, 0, 5),
        "Adding stopped: 3 previews not made and details of 2 items not read. Select them and choose Rebuild to "
        "finish them.");
    // The last argument need not be the sum of the others: 1 and 2,000 come with 2 here.
    EXPECT_EQ(AddWords::stopped(9, 0, 1, 2000, 2),
        "Adding stopped: details of 1 item not read and 2,000 previews not sharpened. Select them and choose "
        "Rebuild to finish them.");
    // One kind of leftover work names its own verb, "sharpen"; the two mixed cases above end in
    // "finish".
    EXPECT_EQ(AddWords::stopped(9, 0, 0, 4, 4),
        "Adding stopped: 4 previews not sharpened. Select them and choose Rebuild to sharpen them.");
    EXPECT_EQ(StopWords::detailsNotRead(3, 1200), "3 of 1,200 selected items: details not read yet. Choose Rebuild.");
}

TEST_F(AddWordsTest, StallMessagesAndDrives)
{
    EXPECT_EQ(EmbedStall::listed({}), "");
    EXPECT_EQ(EmbedStall::listed({ "a" }), "a");
    EXPECT_EQ(EmbedStall::listed({ "a", "b", "c" }), "a, b and c");
    EXPECT_EQ(EmbedStall::message({ "a.jpg" }, { "Archive" }),
        "Could not save the changes to “a.jpg”: the drive “Archive” has stopped responding. The file was not "
        "changed.");
    // A single file is named, several are only counted, and this count has no grouping comma.
    EXPECT_EQ(EmbedStall::message(QStringList(1234, "x.jpg"), { "A", "B" }),
        "Could not save the changes to 1234 files: the drives “A” and “B” have stopped responding. The files were "
        "not changed.");

    EXPECT_FALSE(EmbedStall::summary({ { "/a.jpg", "File not found" } }));
    // The failure with reason "other" is dropped, the remaining files keep their order, and drive
    // A is listed once although two files name it.
    const auto summary = EmbedStall::summary({ { "/m/A/1.jpg", "drive-stopped-responding:A" },
        { "/x.jpg", "other" }, { "/m/B/2.jpg", "drive-stopped-responding:B" },
        { "/m/A/3.jpg", "drive-stopped-responding:A" } });
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->files, (QStringList { "/m/A/1.jpg", "/m/B/2.jpg", "/m/A/3.jpg" }));
    EXPECT_EQ(summary->message,
        "Could not save the changes to 3 files: the drives “A” and “B” have stopped responding. The files were not "
        "changed.");

    const EmbedStall::Drive external = EmbedStall::drive("/media/ann/Archive/Photos/a.jpg", "Computer");
    EXPECT_EQ(external.root, "/media/ann/Archive");
    EXPECT_EQ(external.name, "Archive");
    // These paths have no folder below /media and a user name, so they fall back to the root and
    // the name passed in.
    for (const char* path : { "/home/ann/a.jpg", "/media", "/media/ann" }) {
        const EmbedStall::Drive startup = EmbedStall::drive(path, "Computer");
        EXPECT_EQ(startup.root, "/") << path;
        EXPECT_EQ(startup.name, "Computer") << path;
    }
}

} // namespace
} // namespace vt
