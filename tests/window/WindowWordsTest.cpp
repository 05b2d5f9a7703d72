/*
 * Holds WindowWords to the exact wording it returns for messages, buttons and status lines. The
 * tests pass counts, paths or names straight in and compare the returned text with literals, so a
 * changed word, plural or digit grouping has to be changed here as well. They share no state and
 * need no window, so they can run in any order.
 */
#include "window/WindowWords.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using WindowWords::OutsideCounts;

TEST(WindowWordsTest, OutsideChangesMakeOneSentenceOrLabelledLines)
{
    // Only the fields that matter are set; the expected text relies on every other count starting
    // at zero.
    OutsideCounts mixed;
    mixed.renamed = 2;
    mixed.moved = 1;
    mixed.trashed = 1;
    // Renamed and moved files share one labelled line, while the trashed file gets its own, split
    // off by a newline. "It" follows from the trashed count of 1.
    EXPECT_EQ(WindowWords::outsideSentences(mixed),
        QStringLiteral(
            "Renamed and moved: Vantorelle updated the catalog to match.\nMoved to the Trash: It is still "
            "in the catalog. Put it back from the Trash, or remove it from the catalog."));

    // A single kind of change gives a bare sentence with no label in front.
    OutsideCounts changed;
    changed.changedByApp = 3;
    EXPECT_EQ(WindowWords::outsideSentences(changed),
        QString::fromUtf8("Use Action \u25B8 Read Changes from Files to update their details."));

    // Files that were put back need no words. An empty string and a null one compare equal here,
    // so either passes.
    OutsideCounts putBack;
    putBack.putBack = 4;
    EXPECT_EQ(WindowWords::outsideSentences(putBack), QString());

    // With two kinds present the labels return, and each line takes its own number: "its new name"
    // for 1 renamed, "they are" for 2 deleted.
    OutsideCounts renamedOne;
    renamedOne.renamed = 1;
    renamedOne.deleted = 2;
    EXPECT_EQ(WindowWords::outsideSentences(renamedOne),
        QString::fromUtf8(
            "Renamed: Vantorelle updated the catalog with its new name.\nCannot be found: If they are "
            "on another drive now, choose Find \u25B8 Locate Missing\u2026"));
}

TEST(WindowWordsTest, NotLocatedCountsThePlainAndGroupedWays)
{
    // The total comes first, then how many were not located. When both are 1 the sentence drops
    // the numbers.
    EXPECT_EQ(WindowWords::notLocatedMessage(1, 1), QStringLiteral("The file could not be located."));
    // If none was located the total stays plain, 1500; the partial form below groups the same
    // total as 1,500.
    EXPECT_EQ(WindowWords::notLocatedMessage(1500, 1500),
        QStringLiteral("None of the 1500 files could be located."));
    EXPECT_EQ(WindowWords::notLocatedMessage(3, 1), QStringLiteral("1 of 3 files could not be located."));
    EXPECT_EQ(
        WindowWords::notLocatedMessage(1500, 2), QStringLiteral("2 of 1,500 files could not be located."));
    EXPECT_TRUE(WindowWords::notLocatedInformative(1).startsWith(QStringLiteral("It was moved")));
}

TEST(WindowWordsTest, WithoutAFileManagerTheStatusSaysWhereTheFilesAre)
{
    // Each row pairs the paths with the full status text. In the last row three files lie in two
    // distinct folders, /p and /q, so only the first path is named as an example.
    const struct {
        QStringList paths;
        const char* text;
    } cases[] = {
        { { "/p/a.jpg" }, "No file manager answered. \u201Ca.jpg\u201D is in /p." },
        { { "/p/a.jpg", "/p/b.jpg" }, "No file manager answered. The 2 files are in /p." },
        { { "/p/a.jpg", "/q/b.jpg", "/p/c.jpg" },
            "No file manager answered. The 3 files are in 2 folders; \u201Ca.jpg\u201D is in /p." },
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the joined paths are printed to show
    // which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(WindowWords::notShownWhere(c.paths), QString::fromUtf8(c.text))
            << c.paths.join(u',').toStdString();
    // Here the path is itself the folder to name, so it appears whole instead of being cut to its
    // parent.
    const WindowWords::Texts backups = WindowWords::backupsNotShown(QStringLiteral("/d/Catalog Backups"));
    EXPECT_EQ(backups.informative, QStringLiteral("The backups are in /d/Catalog Backups."));
}

TEST(WindowWordsTest, ExtensionQuestionsKeepOrChangeTheExtension)
{
    // Extensions go in without their dot and the text adds it. An empty second argument means the
    // extension is removed, an empty first one that it is added.
    const auto removed = WindowWords::extensionQuestion(QStringLiteral("jpg"), QString());
    EXPECT_EQ(removed.message,
        QString::fromUtf8("Are you sure you want to remove the extension \u201C.jpg\u201D?"));
    EXPECT_EQ(removed.keepButton, QStringLiteral("Keep .jpg"));
    EXPECT_EQ(removed.changeButton, QStringLiteral("Remove"));
    const auto added = WindowWords::extensionQuestion(QString(), QStringLiteral("png"));
    EXPECT_EQ(added.keepButton, QString::fromUtf8("Don\u2019t Add"));
    const auto changed = WindowWords::extensionQuestion(QStringLiteral("jpg"), QStringLiteral("png"));
    EXPECT_EQ(changed.changeButton, QStringLiteral("Use .png"));
}

TEST(WindowWordsTest, EmbedAndRebuildTitlesCountTheirOwnWays)
{
    EXPECT_EQ(WindowWords::embedQuestionTitle(1), QStringLiteral("Embed changes in 1 photo?"));
    // The same 1500 is plain in the embed title and grouped in the rebuild title; the two must not
    // be made to share one number format.
    EXPECT_EQ(WindowWords::embedQuestionTitle(1500), QStringLiteral("Embed changes in 1500 photos?"));
    EXPECT_EQ(WindowWords::rebuildTitle(1500), QStringLiteral("Rebuild 1,500 items?"));
    // The 2 counts the videos whose changes stay in the catalog, not files that are written.
    EXPECT_EQ(WindowWords::embedQuestionText(2, true),
        QStringLiteral(
            "This writes your changes into the original files.\n\nChanges to 2 videos are stored only in "
            "the catalog."));
    EXPECT_EQ(WindowWords::catalogOnlySentence(1),
        QStringLiteral("Changes to 1 item are stored only in the catalog."));
}

TEST(WindowWordsTest, AStatusLineJoinsBulletLines)
{
    // A newline with its bullet turns into "; ", even after a full stop, which gives ".;". The
    // blank line before "Done." becomes two spaces, one for each newline.
    EXPECT_EQ(WindowWords::statusLine(
                  QString::fromUtf8("Could not rebuild 3 files. Nothing was changed.\n\u2022 two "
                                    "\u2026\n\u2022 one \u2026\n\nDone.")),
        QString::fromUtf8("Could not rebuild 3 files. Nothing was changed.; two \u2026; one \u2026  Done."));
}

TEST(WindowWordsTest, TheFinishAddingQuestionNamesTheCatalogAndCount)
{
    const auto texts
        = WindowWords::finishAddingQuestion(QStringLiteral("Trip"), QStringLiteral("3 of 10 added"));
    EXPECT_EQ(texts.message,
        QString::fromUtf8("Adding photos to \u201CTrip\u201D stopped before it finished (3 of 10 added)."));
    // The path is split: its last part, Shoot, goes into the message and its parent, /media/disk,
    // into the informative text.
    const auto missing = WindowWords::sourceNotFound(QStringLiteral("/media/disk/Shoot"), true);
    EXPECT_EQ(missing.message, QString::fromUtf8("The folder \u201CShoot\u201D cannot be found."));
    EXPECT_EQ(missing.informative,
        QStringLiteral("The folder (previously at /media/disk) may have been moved, renamed "
                       "or deleted, or its drive may not be connected."));
    EXPECT_EQ(WindowWords::notYetAddedTitle(1, QStringLiteral("Trip")),
        QString::fromUtf8("1 File Not Yet Added to \u201CTrip\u201D"));
}

} // namespace
} // namespace vt
