#include "fileops/DropWords.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

class DropWordsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(DropWordsTest, ProgressAndStopTexts)
{
    EXPECT_EQ(DropWords::progress(true, 3, 12), QStringLiteral("Moving 3 of 12\u2026"));
    EXPECT_EQ(DropWords::progress(false, 1200, 2000), QStringLiteral("Copying 1,200 of 2,000\u2026"));

    struct Case {
        bool moving;
        qint64 done;
        qint64 total;
        const char* text;
    };
    const Case cases[] = {
        { true, 1, 1, "The file was moved." },
        { false, 0, 1, "The file was not copied." },
        { true, 0, 5, "None of the 5 files were moved." },
        { true, 3, 10, "3 of 10 files moved. The other 7 were not moved." },
        { false, 9, 10, "9 of 10 files copied. The other file was not copied." },
        { true, 12, 10, "12 of 10 files moved." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropWords::stopped(c.moving, c.done, c.total), QString::fromUtf8(c.text)) << c.text;
}

TEST_F(DropWordsTest, ClosingNoticesCountOneOrMany)
{
    EXPECT_EQ(DropWords::filesMoved(1), QStringLiteral("1 file moved."));
    EXPECT_EQ(DropWords::filesMoved(1200), QStringLiteral("1,200 files moved."));
    // The lost count is plain digits.
    QStringList many;
    for (int i = 0; i < 1200; ++i)
        many << QStringLiteral("f");
    EXPECT_TRUE(DropWords::lost(many).startsWith(QStringLiteral("1200 files were moved, but Vantorelle")));
    EXPECT_EQ(DropWords::lost({ QStringLiteral("a.jpg") }),
        QStringLiteral(
            "\u201ca.jpg\u201d was moved, but Vantorelle could not find where. Use Find \u25b8 Locate "
            "Missing\u2026 to find it."));
}

TEST_F(DropWordsTest, MovedToAnotherDriveNamesFileAndDrives)
{
    EXPECT_EQ(DropWords::movedToDrive({ QStringLiteral("a.jpg") }, 1, { QStringLiteral("Photos") }),
        QStringLiteral("You moved \u201ca.jpg\u201d to a different drive, and the original was deleted from "
                       "\u201cPhotos\u201d. Press Ctrl+Z to undo."));
    EXPECT_EQ(DropWords::movedToDrive({ QStringLiteral("a"), QStringLiteral("b") }, 2,
                  { QStringLiteral("One"), QStringLiteral("Two") }),
        QStringLiteral(
            "You moved 2 items to a different drive, and the originals were deleted from their drives. "
            "Press Ctrl+Z to undo."));
    EXPECT_EQ(DropWords::movedToDrive({}, 1, {}),
        QStringLiteral(
            "You moved \u201c1 item\u201d to a different drive, and the original was deleted from their "
            "drive. Press Ctrl+Z to undo."));
}

} // namespace
} // namespace vt
