#include "details/RebuildWords.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(RebuildWordsTest, FailureMessagesAreTheTextsCallersMatch)
{
    EXPECT_EQ(RebuildWords::couldNotRead(), QStringLiteral("File missing or unreadable at its known path"));
    EXPECT_EQ(RebuildWords::changedDuringRebuild(), QStringLiteral("changed-during-rebuild"));
    EXPECT_EQ(RebuildWords::beingWritten(),
        QStringLiteral("it is being written right now; try again when that has finished"));
}

TEST(RebuildWordsTest, SummaryCountsEachKindOfFailure)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString unread = QStringLiteral("File missing or unreadable at its known path");
    const QString changed = QStringLiteral("changed-during-rebuild");
    const QString refused = QChar(0x1F) + QStringLiteral("refused:inTrash");
    struct Case {
        int rebuilt;
        int leftOver;
        QStringList failures;
        QString words;
    };
    const QList<Case> cases {
        { 1, 0, {}, QStringLiteral("1 item rebuilt.") },
        { 1200, 0, {}, QStringLiteral("1,200 items rebuilt.") },
        { 0, 0, {}, QStringLiteral("0 items rebuilt.") },
        { 0, 0, { unread }, QStringLiteral("1 file could not be read; it shows as File not found.") },
        { 2, 0, { unread, unread },
            QStringLiteral("2 items rebuilt. 2 files could not be read; they show as File not found.") },
        { 0, 0, { changed },
            QStringLiteral(
                "1 item was not rebuilt because you changed it during Rebuild. Your change is kept.") },
        { 0, 0, { changed, changed },
            QStringLiteral(
                "2 items were not rebuilt because you changed them during Rebuild. Your changes are kept.") },
        { 0, 0, { refused, refused }, QStringLiteral("Could not rebuild 2 files. Nothing was changed.") },
        { 0, 3, {}, QStringLiteral("3 items were not rebuilt; choose Rebuild Item again to finish.") },
        { 2, 1, {},
            QStringLiteral(
                "2 items rebuilt. The other item was not rebuilt; choose Rebuild Item again to finish.") },
        { 1, 4, {},
            QStringLiteral(
                "1 item rebuilt. The other 4 items were not rebuilt; choose Rebuild Item again to finish.") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RebuildWords::summary(c.rebuilt, c.leftOver, c.failures), c.words) << c.words.toStdString();
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace vt
