/*
 * Checks the wording that BusyWords builds for work still running in catalogs: grouped numbers,
 * progress counts, and the question shown before closing or quitting. The number and count tests
 * call their helpers directly, while the question test runs a table of catalogs and their work
 * through BusyWords::question and compares each part of the result. The same number format and
 * count rules show up again inside the expected questions, so a change to either helper can fail
 * the table as well. Expected strings are written out in full, down to curly quotes and line
 * breaks, so a change of wording has to be made here too.
 */
#include "app/BusyWords.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace vt;
using BusyWords::Question;

namespace {

const QString trips = QStringLiteral("Trips");
const QString work = QStringLiteral("Work");

// The three texts below are whole info paragraphs. With a single run a text stands alone as the
// info; with several runs it follows a heading such as "Adding: " or "Rebuilding: ", and a blank
// line separates the paragraphs.
const QString addingRest = QStringLiteral(
    "If you stop now, Vantorelle remembers where it stopped, and you can finish adding the rest later.");
const QString rebuildingRest
    = QStringLiteral("If you stop now, the items not rebuilt yet keep what they have.");
const QString embeddingRest
    = QStringLiteral("If you stop now, the rest stay waiting and are written next time you choose Embed.");

// One row of the question table: the input for BusyWords::question and the result it must give.
struct QuestionCase {
    // Printed with a failed check, since the loop would otherwise not tell which row broke.
    const char* what;
    // Order matters: the message has one line per run, in the order of the catalogs and of the
    // runs within each.
    QList<BusyWords::CatalogWork> catalogs;
    // Chooses between "Stop and Quit" and "Stop and Close" on the stop button.
    bool quitting;
    // Empty when the work is no reason to ask, as with no catalogs or with only thumbnails and
    // saving.
    std::optional<Question> expected;
};

} // namespace

TEST(BusyWordsTest, CountsAreGroupedTheUSWayInEveryLocale)
{
    // A default-constructed QLocale takes the current default, which is kept here because
    // setDefault changes it for the whole process.
    const QLocale before;
    // German groups digits with dots, so 12345 would come out as "12.345" if the default locale
    // were used.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(BusyWords::n(0), QStringLiteral("0"));
    EXPECT_EQ(BusyWords::n(999), QStringLiteral("999"));
    EXPECT_EQ(BusyWords::n(12345), QStringLiteral("12,345"));
    EXPECT_EQ(BusyWords::n(1234567), QStringLiteral("1,234,567"));
    // The checks above are EXPECT, not ASSERT, so a failed one still gets here and later tests run
    // with the former locale.
    QLocale::setDefault(before);
}

TEST(BusyWordsTest, AddCounts)
{
    // Without a total there is nothing to count towards, so the words change to "so far".
    EXPECT_EQ(BusyWords::addCount(1234, std::nullopt), QStringLiteral("1,234 added so far"));
    EXPECT_EQ(BusyWords::addCount(120, 500), QStringLiteral("120 of 500 added"));
    // A total below the count added shows the count added.
    EXPECT_EQ(BusyWords::addCount(120, 100), QStringLiteral("120 of 120 added"));
}

TEST(BusyWordsTest, QuestionInEachForm)
{
    // Shared by the closing and the quitting row, which differ only in the stop button.
    const QString addLine = QStringLiteral("“Trips” is still adding photos (1,234 added so far).");
    // The keep button says "Keep Adding" when every run is adding, otherwise "Keep Working". A
    // save label appears only when one unsaved catalog is the sole work; with more runs the info
    // says that saving is asked next. In the row mixing a new and a saved catalog, the saved one's
    // paragraph comes first although the new one is listed first.
    const QList<QuestionCase> table = {
        { "nothing busy", {}, false, std::nullopt },
        { "only pictures and saving",
            { { trips, { BusyWork::thumbnails(), BusyWork::saving() } }, { work, {} } }, true, std::nullopt },
        { "one saved catalog adding, closing", { { trips, { BusyWork::adding(1234, std::nullopt) } } }, false,
            Question { addLine, addingRest, QStringLiteral("Keep Adding"), QStringLiteral("Stop and Close"),
                std::nullopt } },
        { "one saved catalog adding, quitting", { { trips, { BusyWork::adding(1234, std::nullopt) } } }, true,
            Question { addLine, addingRest, QStringLiteral("Keep Adding"), QStringLiteral("Stop and Quit"),
                std::nullopt } },
        { "one embedding while quitting", { { trips, { BusyWork::embedding(3, 10) } } }, true,
            Question { QStringLiteral("“Trips” is still saving changes into your files (3 of 10)."),
                embeddingRest, QStringLiteral("Keep Working"), QStringLiteral("Stop and Quit"),
                std::nullopt } },
        { "one rebuilding", { { trips, { BusyWork::rebuilding(1500, 2000) } } }, false,
            Question { QStringLiteral("“Trips” is still rebuilding items from their files (1,500 of 2,000)."),
                rebuildingRest, QStringLiteral("Keep Working"), QStringLiteral("Stop and Close"),
                std::nullopt } },
        { "one new catalog adding", { { trips, { BusyWork::addingUnsaved(120, 100) } } }, true,
            Question { QStringLiteral("Stop adding and save “Trips”?"),
                QStringLiteral("“Trips” is still adding photos (120 of 120 added). It has not been saved; if "
                               "you do not save it, the catalog is discarded. Your photo files are not "
                               "affected."),
                QStringLiteral("Keep Adding"), QStringLiteral("Don’t Save"), QStringLiteral("Save…") } },
        { "one adding, another embedding",
            { { trips, { BusyWork::adding(5, 9) } }, { work, { BusyWork::embedding(1, 2) } } }, true,
            Question {
                QStringLiteral("“Trips” is still adding photos (5 of 9 added).\n“Work” is still saving "
                               "changes into your files (1 of 2)."),
                QStringLiteral("Adding: ") + addingRest + QStringLiteral("\n\nSaving changes into files: ")
                    + embeddingRest,
                QStringLiteral("Keep Working"), QStringLiteral("Stop and Quit"), std::nullopt } },
        { "new catalog adding and another rebuilding",
            { { trips, { BusyWork::addingUnsaved(7, std::nullopt) } },
                { work, { BusyWork::rebuilding(1, 4) } } },
            false,
            Question { QStringLiteral("“Trips” is still adding photos (7 added so far).\n“Work” is still "
                                      "rebuilding items from their files (1 of 4)."),
                QStringLiteral("Adding: “Trips” has not been saved; Vantorelle asks next whether to save "
                               "it.\n\nRebuilding: ")
                    + rebuildingRest,
                QStringLiteral("Keep Working"), QStringLiteral("Stop and Close"), std::nullopt } },
        { "two new catalogs adding",
            { { trips, { BusyWork::addingUnsaved(1, std::nullopt) } },
                { work, { BusyWork::addingUnsaved(2, std::nullopt) } } },
            true,
            Question { QStringLiteral("“Trips” is still adding photos (1 added so far).\n“Work” is still "
                                      "adding photos (2 added so far)."),
                QStringLiteral("Adding: “Trips”, “Work” have not been saved; Vantorelle asks next whether "
                               "to save them."),
                QStringLiteral("Keep Adding"), QStringLiteral("Stop and Quit"), std::nullopt } },
        { "one new catalog adding while a saved one adds",
            { { trips, { BusyWork::addingUnsaved(1, std::nullopt) } }, { work, { BusyWork::adding(2, 3) } } },
            false,
            Question { QStringLiteral("“Trips” is still adding photos (1 added so far).\n“Work” is still "
                                      "adding photos (2 of 3 added)."),
                QStringLiteral("Adding: ") + addingRest
                    + QStringLiteral(
                        "\n\nAdding: “Trips” has not been saved; Vantorelle asks next whether to "
                        "save it."),
                QStringLiteral("Keep Adding"), QStringLiteral("Stop and Close"), std::nullopt } },
        { "one catalog, two runs",
            { { trips, { BusyWork::embedding(1000000, 2000000), BusyWork::rebuilding(0, 3) } } }, false,
            Question { QStringLiteral("“Trips” is still saving changes into your files (1,000,000 of "
                                      "2,000,000).\n“Trips” is still rebuilding items from their files (0 of "
                                      "3)."),
                QStringLiteral("Saving changes into files: ") + embeddingRest
                    + QStringLiteral("\n\nRebuilding: ") + rebuildingRest,
                QStringLiteral("Keep Working"), QStringLiteral("Stop and Close"), std::nullopt } },
    };
    for (const QuestionCase& row : table) {
        const std::optional<Question> got = BusyWords::question(row.catalogs, row.quitting);
        // ASSERT ends the test at the first mismatch, because the checks below read both optionals
        // and need them to be filled together.
        ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.what;
        // Both are empty here, so the row has passed and has no parts to compare.
        if (!got)
            continue;
        EXPECT_EQ(got->message, row.expected->message) << row.what;
        EXPECT_EQ(got->info, row.expected->info) << row.what;
        EXPECT_EQ(got->keep, row.expected->keep) << row.what;
        EXPECT_EQ(got->stop, row.expected->stop) << row.what;
        // Compares optionals, so a save label that is present on one side only fails as well.
        EXPECT_EQ(got->save, row.expected->save) << row.what;
    }
}
