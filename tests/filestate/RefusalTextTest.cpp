/*
 * Fixes the exact wording users see after embedding changes into files or rebuilding items from
 * them. Failures travel as text codes: a Refusal gives its code, and RefusalText groups the codes
 * it is handed and words each group, with a general sentence for codes that are no refusal. The
 * tables run from whole results, stopped runs and questions down to the single clauses and lines
 * that the longer texts are built from. The expected texts contain grouped numbers, so each test
 * runs in the fixture that sets the locale.
 */
#include "filestate/RefusalText.h"
#include "filestate/Refusal.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using RefusalText::Action;
using Noun = RefusalText::CatalogOnlyNoun;

// For kinds that need no further detail, since the second field stays empty. A drive refusal
// carries the drive's name and is made with driveNotConnected instead.
QString code(Refusal::Kind kind)
{
    return Refusal { kind, {} }.code();
}

// English numbers with grouping separators, whatever the machine's locale.
class RefusalWordsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process, so it is put back for other tests in the
    // same program.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(RefusalWordsTest, Results)
{
    const QString locked = code(Refusal::Kind::locked);
    // The name travels inside the code, which is how the texts below can mention “N”.
    const QString drive = Refusal::driveNotConnected(QStringLiteral("N")).code();
    struct Case {
        Action action;
        qint64 done;
        // One code for each failed file. Repeats are counted, so 1,234 copies of the drive's code
        // become "1,234 changes are waiting".
        QStringList failures;
        QString text;
        // True when there is at least one failure and every one of them is a refusal. An empty
        // list gives false, and so does a single other code such as "boom" next to a refusal.
        bool onlyRefusals;
    };
    // A run with nothing done and no failures still reports its zero, but with failures the zero
    // sentence is left out. One kind of refusal is worded within the sentence; two or more kinds
    // become a list with a count for each. A drive that is not connected is a failure for a
    // rebuild but only a wait for an embed: three done with two locked files and one on the drive
    // gives "Could not embed 2 files" and, apart from it, "1 change is waiting". The code
    // drive-stopped-responding adds no text at all.
    const std::vector<Case> cases {
        { Action::embed, 0, {}, "0 files embedded.", false },
        { Action::rebuild, 0, {}, "0 items rebuilt.", false },
        { Action::embed, 1, {}, "1 file embedded.", false },
        { Action::embed, 1234, {}, "1,234 files embedded.", false },
        { Action::embed, 0, { locked },
            "Could not embed 1 file: it is locked in the file manager. Its changes are kept in the catalog.",
            true },
        { Action::rebuild, 0, { locked },
            "Could not rebuild 1 file: it is locked in the file manager. Nothing was changed.", true },
        { Action::embed, 3, { locked, locked, drive },
            "3 files embedded.\n\nCould not embed 2 files: they are locked in the file manager. Their "
            "changes are kept "
            "in the catalog.\n\n1 change is waiting until “N” is reconnected.",
            true },
        { Action::rebuild, 0, { drive },
            "Could not rebuild 1 file: its drive “N” is not connected. Nothing was changed.", true },
        { Action::rebuild, 0, { drive, code(Refusal::Kind::inTrash), drive },
            "Could not rebuild 3 files. Nothing was changed.\n• 2 files are on a drive that is not connected "
            "(N)\n• 1 "
            "file is in the Trash",
            true },
        // Lines follow the order in which each refusal was first met.
        { Action::embed, 0, { code(Refusal::Kind::diskFull), code(Refusal::Kind::readOnlyDrive) },
            "Could not embed 2 files. Their changes are kept in the catalog.\n• 1 file needs more free disk "
            "space\n• 1 "
            "file is on a read-only drive",
            true },
        { Action::embed, 0, { QStringLiteral("drive-stopped-responding:D") }, "", false },
        { Action::embed, 0, { locked, QStringLiteral("boom") },
            "Could not embed 1 file: it is locked in the file manager. Its changes are kept in the "
            "catalog.\n\n1 file "
            "could not be written.",
            false },
        { Action::rebuild, 2, { QStringLiteral("boom"), QStringLiteral("bang") },
            "2 items rebuilt.\n\n2 files could not be read; they show as File not found.", false },
        { Action::rebuild, 0, { QStringLiteral("changed-during-rebuild") },
            "1 item was not rebuilt because you changed it during Rebuild. Your change is kept.", false },
        { Action::embed, 0, QStringList(1234, drive), "1,234 changes are waiting until “N” is reconnected.",
            true },
    };
    for (const Case& c : cases) {
        const RefusalText::Result result = RefusalText::result(c.action, c.done, c.failures);
        EXPECT_EQ(result.text, c.text) << c.failures.join(u',').toStdString();
        EXPECT_EQ(result.onlyRefusals, c.onlyRefusals) << c.text.toStdString();
    }
}

TEST_F(RefusalWordsTest, StoppedRuns)
{
    struct Case {
        Action action;
        // Three separate counts: files finished, files the run did not get to, and files whose
        // changes can live in the catalog only.
        qint64 done, leftOver, catalogOnly;
        QStringList failures;
        QString text;
    };
    // What is left over is worded against what was done: after 2 files the rest is "The other 3",
    // after none it is a plain count, and a single one is "The other file" without a number. The
    // sentence on catalog-only files follows in the same paragraph, and failures come after a
    // blank line, worded as in result. With every count at zero the text is empty, where result
    // would report "0 files embedded."
    const std::vector<Case> cases {
        { Action::embed, 2, 3, 0, {},
            "2 files embedded. The other 3 will be written the next time you embed." },
        { Action::embed, 1, 1, 0, {},
            "1 file embedded. The other file will be written the next time you embed." },
        { Action::embed, 0, 1, 0, {}, "1 file will be written the next time you embed." },
        { Action::embed, 0, 1500, 0, {}, "1,500 files will be written the next time you embed." },
        { Action::rebuild, 0, 2, 0, {}, "2 items were not rebuilt; choose Rebuild Item again to finish." },
        { Action::rebuild, 4, 1, 0, {},
            "4 items rebuilt. The other item was not rebuilt; choose Rebuild Item again to finish." },
        { Action::rebuild, 4, 2, 0, {},
            "4 items rebuilt. The other 2 were not rebuilt; choose Rebuild Item again to finish." },
        { Action::embed, 0, 0, 1, {},
            "1 file cannot hold annotations, so its changes are kept in the catalog only." },
        { Action::embed, 1, 0, 2, { code(Refusal::Kind::readOnlyFile) },
            "1 file embedded. 2 files cannot hold annotations, so their changes are kept in the catalog "
            "only.\n\nCould "
            "not embed 1 file: it is read-only. Its changes are kept in the catalog." },
        { Action::embed, 0, 0, 0, {}, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalText::stopped(c.action, c.done, c.leftOver, c.catalogOnly, c.failures), c.text);
}

TEST_F(RefusalWordsTest, RebuildQuestionsAndEmbedThenRebuild)
{
    using Question = RefusalText::Question;
    // With no changes at stake the question stands alone and its second text is empty.
    EXPECT_EQ(RefusalText::rebuildQuestion(2, 0, 0, Noun::mixed), (Question { "Rebuild 2 items?", "" }));
    // The arguments are the items to rebuild, the photos whose changes would be lost, the files
    // whose changes stay in the catalog, and the noun for those last files. The noun does not
    // affect the photo sentence, and each count picks its own singular or plural.
    EXPECT_EQ(RefusalText::rebuildQuestion(1, 1, 1, Noun::video),
        (Question { "Rebuild 1 item?",
            "1 photo has changes that are not yet embedded; rebuilding now would lose them. Changes to 1 "
            "video are kept "
            "in the catalog." }));
    EXPECT_EQ(RefusalText::rebuildQuestion(2000, 1200, 3, Noun::model3D),
        (Question { "Rebuild 2,000 items?",
            "1,200 photos have changes that are not yet embedded; rebuilding now would lose them. Changes to "
            "3 3D "
            "models are kept in the catalog." }));

    struct Case {
        // Items embedded first are counted within the rebuilt ones: 3 and 1 read as "1 of them",
        // not as four items.
        qint64 rebuilt, embeddedFirst, leftOver;
        QStringList failures;
        QString text;
    };
    // If nothing was rebuilt, the items embedded first are not mentioned, so 0 and 2 give an empty
    // text. When the only rebuilt item was also embedded, "It" replaces "1 of them". Failures use
    // the rebuild wording, "Nothing was changed", although an embed came first.
    const std::vector<Case> cases {
        { 0, 2, 0, {}, "" },
        { 1, 1, 0, {}, "1 item rebuilt. It had its changes embedded first." },
        { 3, 1, 0, {}, "3 items rebuilt. 1 of them had its changes embedded first." },
        { 3, 2, 1, {},
            "3 items rebuilt. 2 of them had their changes embedded first. 1 item was not updated from its "
            "file. Choose "
            "Rebuild Item to update it." },
        { 0, 0, 2, { code(Refusal::Kind::replaced) },
            "2 items were not updated from their files. Choose Rebuild Item to update them.\n\nCould not "
            "rebuild 1 file: a "
            "different file is now at its location. Nothing was changed." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalText::embedThenRebuild(c.rebuilt, c.embeddedFirst, c.leftOver, c.failures), c.text);

    for (const auto& [noun, one, many] : std::vector<std::tuple<Noun, QString, QString>> {
             { Noun::video, "video", "videos" }, { Noun::audio, "audio file", "audio files" },
             { Noun::document, "document", "documents" }, { Noun::model3D, "3D model", "3D models" },
             { Noun::image, "image file", "image files" }, { Noun::mixed, "item", "items" } }) {
        EXPECT_EQ(RefusalText::word(noun, 1), one);
        // Zero takes the plural, so only a count of exactly one gets the singular.
        EXPECT_EQ(RefusalText::word(noun, 0), many);
        EXPECT_EQ(RefusalText::word(noun, 2), many);
    }
}

TEST_F(RefusalWordsTest, EveryRefusalsClausesAndLines)
{
    struct Case {
        Refusal refusal;
        // The first two are clauses that follow the colon in "Could not embed 2 files: ...", for
        // one file and for several. The other two are the list lines used when a result mixes
        // kinds, and these carry their own count.
        QString oneFile, allFiles, lineOne, lineMany;
    };
    // Most clauses start with "it" or "they", but the drive, notFound, replaced and diskFull ones
    // bring their own subject, so a sentence around a clause must not add one. The drive name
    // contains a bar to show that punctuation in a name comes through unchanged.
    const std::vector<Case> cases {
        { { Refusal::Kind::readOnlyDrive, {} }, "it is on a read-only drive", "they are on a read-only drive",
            "1 file is on a read-only drive", "1,234 files are on a read-only drive" },
        { { Refusal::Kind::readOnlyFolder, {} }, "it is in a read-only folder",
            "they are in a read-only folder", "1 file is in a read-only folder",
            "1,234 files are in a read-only folder" },
        { { Refusal::Kind::locked, {} }, "it is locked in the file manager",
            "they are locked in the file manager", "1 file is locked in the file manager",
            "1,234 files are locked in the file manager" },
        { { Refusal::Kind::readOnlyFile, {} }, "it is read-only", "they are read-only", "1 file is read-only",
            "1,234 files are read-only" },
        { Refusal::driveNotConnected(QStringLiteral("A|B")), "its drive “A|B” is not connected",
            "their drive “A|B” is not connected", "1 file is on a drive that is not connected (A|B)",
            "1,234 files are on a drive that is not connected (A|B)" },
        { { Refusal::Kind::notFound, {} }, "the file cannot be found", "the files cannot be found",
            "1 file cannot be found", "1,234 files cannot be found" },
        { { Refusal::Kind::replaced, {} }, "a different file is now at its location",
            "different files are now at their locations", "1 file has a different file at its location",
            "1,234 files have a different file at their location" },
        { { Refusal::Kind::inTrash, {} }, "it is in the Trash", "they are in the Trash",
            "1 file is in the Trash", "1,234 files are in the Trash" },
        { { Refusal::Kind::diskFull, {} },
            "there is not enough free disk space to write it (free some space and embed again)",
            "there is not enough free disk space to write them (free some space and embed again)",
            "1 file needs more free disk space", "1,234 files need more free disk space" },
    };
    for (const Case& c : cases) {
        // Names the refusal in the message of whichever of the five checks fails.
        SCOPED_TRACE(c.refusal.caseName().toStdString());
        EXPECT_EQ(c.refusal.oneFile(), c.oneFile);
        EXPECT_EQ(c.refusal.allFiles(), c.allFiles);
        EXPECT_EQ(c.refusal.line(1), c.lineOne);
        // A count above 999 checks the plural and the grouping of digits at once.
        EXPECT_EQ(c.refusal.line(1234), c.lineMany);
        // Failure lists hold only codes, so a code must be enough to rebuild the refusal,
        // including the drive name "A|B".
        EXPECT_EQ(Refusal::fromCode(c.refusal.code()), c.refusal);
    }
}

} // namespace
} // namespace vt
