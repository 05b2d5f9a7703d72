/*
 * Checks the rules for the list of catalogs to reopen at the next launch, mostly as tables of a
 * starting state, an operation and the expected result. While the application runs, opening,
 * closing and saving edit the list; during a quit, closed catalogs are noted aside and leave the
 * list only if that quit is cancelled. At launch the list is filtered by where each path is now,
 * and what was left out is put into words for the user. LaunchReopen then follows the paths still
 * waiting for an answer. Apart from temporary folders used as home and data folder, the paths are
 * plain strings with no file behind them.
 */
#include "app/ReopenModel.h"
#include "app/LaunchReopen.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using W = ReopenModel::Whereabouts;

// No file exists at these paths; tests that need a state on disk pass it in as an argument.
const QString a = QStringLiteral("/home/u/A.vantorelle");
const QString b = QStringLiteral("/home/u/B.vantorelle");
const QString c = QStringLiteral("/home/u/C.vantorelle");

// Leaves closedDuringQuit at its default, which is empty, so a test fills it only through
// closed().
ReopenModel listOf(QStringList paths, bool quitting = false)
{
    ReopenModel model;
    model.paths = std::move(paths);
    model.quitting = quitting;
    return model;
}

// One row per rule of opening, closing and saving.
TEST(ReopenModelTest, NotingTable)
{
    struct Case {
        const char* name;
        ReopenModel before;
        std::function<bool(ReopenModel&)> op;
        // Not the same as "the list changed": "first save already listed" expects true although
        // paths stays { a, b }.
        bool answer;
        QStringList paths;
        // Filled only by closing a listed file while quitting; paths then keeps that file, so that
        // a quit which goes through still reopens it.
        QStringList closedDuringQuit;
    };
    // Quitting does not block every save: a save from a to b is ignored, but a first save, with no
    // old path, still adds b. Closing removes one occurrence, the first, so { a, b, a } becomes {
    // b, a }. Save As puts the new path at the old one's index, { a, b } becoming { c, b }; from
    // an unlisted path it is appended, unless it is listed already.
    const Case cases[] = {
        { "open without file", listOf({ a }), [](ReopenModel& m) { return m.opened(std::nullopt); }, false,
            { a }, {} },
        { "open while quitting", listOf({ a }, true), [](ReopenModel& m) { return m.opened(b); }, false,
            { a }, {} },
        { "open listed", listOf({ a }), [](ReopenModel& m) { return m.opened(a); }, false, { a }, {} },
        { "open new", listOf({ a }), [](ReopenModel& m) { return m.opened(b); }, true, { a, b }, {} },
        { "close without file", listOf({ a }, true), [](ReopenModel& m) { return m.closed(std::nullopt); },
            false, { a }, {} },
        { "close while quitting", listOf({ a, b }, true), [](ReopenModel& m) { return m.closed(a); }, false,
            { a, b }, { a } },
        { "close listed twice", listOf({ a, b, a }), [](ReopenModel& m) { return m.closed(a); }, true,
            { b, a }, {} },
        { "close unlisted", listOf({ a }), [](ReopenModel& m) { return m.closed(b); }, false, { a }, {} },
        { "save while quitting", listOf({ a }, true), [](ReopenModel& m) { return m.saved(a, b); }, false,
            { a }, {} },
        { "first save", listOf({ a }), [](ReopenModel& m) { return m.saved(std::nullopt, b); }, true,
            { a, b }, {} },
        { "first save while quitting", listOf({ a }, true),
            [](ReopenModel& m) { return m.saved(std::nullopt, b); }, true, { a, b }, {} },
        { "first save already listed", listOf({ a, b }),
            [](ReopenModel& m) { return m.saved(std::nullopt, b); }, true, { a, b }, {} },
        { "save as takes the old place", listOf({ a, b }), [](ReopenModel& m) { return m.saved(a, c); }, true,
            { c, b }, {} },
        { "save as from unlisted", listOf({ a }), [](ReopenModel& m) { return m.saved(b, c); }, true,
            { a, c }, {} },
        { "save as from unlisted onto listed", listOf({ a, c }), [](ReopenModel& m) { return m.saved(b, c); },
            true, { a, c }, {} },
        { "save in place", listOf({ a }), [](ReopenModel& m) { return m.saved(a, a); }, false, { a }, {} },
    };
    for (const Case& k : cases) {
        // Works on a copy so that k.before keeps the starting value of `quitting` for the last
        // check.
        ReopenModel model = k.before;
        EXPECT_EQ(k.op(model), k.answer) << k.name;
        EXPECT_EQ(model.paths, k.paths) << k.name;
        EXPECT_EQ(model.closedDuringQuit, k.closedDuringQuit) << k.name;
        // None of these operations starts or ends a quit.
        EXPECT_EQ(model.quitting, k.before.quitting) << k.name;
    }
}

TEST(ReopenModelTest, CatalogWithoutFileNeverChangesTheList)
{
    for (bool quitting : { false, true }) {
        ReopenModel model = listOf({ a }, quitting);
        EXPECT_FALSE(model.opened(std::nullopt));
        EXPECT_FALSE(model.closed(std::nullopt));
        // Compares with a freshly built model, so a change to any part that takes part in the
        // comparison shows up, not only one to paths.
        EXPECT_EQ(model, listOf({ a }, quitting));
    }
}

TEST(ReopenModelTest, CancelledQuitTakesClosedCatalogsOffOnce)
{
    ReopenModel model = listOf({ a, b, c }, true);
    model.closed(a);
    // A repeated close of the same catalog must not be noted twice, as the list checked below
    // shows.
    model.closed(a);
    model.closed(b);
    EXPECT_EQ(model.closedDuringQuit, (QStringList { a, b }));
    // Cancelling takes the noted paths off the list, { a, b, c } minus { a, b } leaving { c }, and
    // answers true because something was removed. It also clears the notes, so a later quit does
    // not remove them again.
    EXPECT_TRUE(model.quitCancelled());
    EXPECT_EQ(model.paths, (QStringList { c }));
    EXPECT_FALSE(model.quitting);
    EXPECT_TRUE(model.closedDuringQuit.isEmpty());
}

TEST(ReopenModelTest, CancelledQuitWithNothingListedAnswersFalse)
{
    ReopenModel model = listOf({ a }, true);
    model.closed(b); // never listed
    // False says only that no path was removed; the quit is over all the same, as `quitting` shows
    // below.
    EXPECT_FALSE(model.quitCancelled());
    EXPECT_EQ(model.paths, (QStringList { a }));
    EXPECT_FALSE(model.quitting);
}

TEST(ReopenModelTest, DropUnreachableKeepsDisconnectedDrivesInOrder)
{
    ReopenModel model = listOf({ a, b, c, QStringLiteral("/d") });
    // QHash has no defined order, so the order of the result can come only from paths.
    const QHash<QString, W> where { { a, W::inTrash }, { b, W::driveNotConnected }, { c, W::here },
        { QStringLiteral("/d"), W::notFound } };
    int asked = 0;
    model.dropUnreachable([&](const QString& p) {
        ++asked;
        return where.value(p);
    });
    EXPECT_EQ(model.paths, (QStringList { b, c }));
    // Each path is looked up exactly once, whether it is kept or dropped.
    EXPECT_EQ(asked, 4);
}

TEST(ReopenModelTest, LaunchDecisionTable)
{
    const QStringList list { a, b };
    struct Case {
        // A missing list and an empty one differ: nullopt comes back as nullopt whatever the flags
        // are, while an empty list stays an empty list.
        std::optional<QStringList> list;
        bool shift;
        bool settingOn;
        std::optional<QStringList> expected;
    };
    // Holding Shift wins over the setting: with both true the result is empty. The list comes back
    // unchanged only with Shift up and the setting on.
    const Case cases[] = {
        { std::nullopt, true, false, std::nullopt },
        { std::nullopt, false, true, std::nullopt },
        { list, false, false, QStringList {} },
        { list, true, false, QStringList {} },
        { list, true, true, QStringList {} },
        { list, false, true, list },
        { QStringList {}, false, true, QStringList {} },
    };
    for (const Case& k : cases)
        EXPECT_EQ(ReopenModel::launch(k.list, k.shift, k.settingOn), k.expected)
            << k.shift << " " << k.settingOn;
}

TEST(ReopenModelTest, WhereaboutsTable)
{
    test::TempFolder home;
    // The trash lookup reads the environment. The row under home.path() needs HOME to point here
    // and XDG_DATA_HOME to be blank, so that the trash is sought in .local/share/Trash; a value
    // inherited from the session would move it elsewhere.
    test::ScopedEnv homeEnv("HOME", home.path().toUtf8());
    test::ScopedEnv dataEnv("XDG_DATA_HOME", QByteArray());
    const QSet<QString> photosMounted { QStringLiteral("Photos") };
    struct Case {
        QString path;
        bool exists;
        // Holds drive names such as "Photos", not mount paths.
        QSet<QString> mounted;
        W expected;
    };
    // The trash is tested first: a path under .Trash counts as inTrash even when it does not exist
    // and its drive is not mounted. The suffix after ".Trash-" must look like a user number, so
    // .Trash-x is an ordinary folder. After that an existing path is here, mounted set or not, as
    // the /mnt row shows. Only a missing path on a named drive outside the set is
    // driveNotConnected; /media/u names no drive, so it is notFound.
    const Case cases[] = {
        { QStringLiteral("/media/u/Photos/.Trashes/501/T.vantorelle"), true, photosMounted, W::inTrash },
        { QStringLiteral("/media/u/Photos/.Trash-1000/files/T.vantorelle"), true, photosMounted, W::inTrash },
        { QStringLiteral("/media/u/Photos/.Trash/1000/files/T.vantorelle"), false, {}, W::inTrash },
        { home.path() + QStringLiteral("/.local/share/Trash/files/T.vantorelle"), true, {}, W::inTrash },
        { QStringLiteral("/home/u/.Trash-x/T.vantorelle"), true, {}, W::here },
        { QStringLiteral("/home/u/Trips.vantorelle"), true, {}, W::here },
        { QStringLiteral("/home/u/Trips.vantorelle"), false, photosMounted, W::notFound },
        { QStringLiteral("/media/u/Photos/Trips.vantorelle"), false, photosMounted, W::notFound },
        { QStringLiteral("/media/u/Photos/Trips.vantorelle"), false, {}, W::driveNotConnected },
        { QStringLiteral("/run/media/u/Photos/Trips.vantorelle"), false, {}, W::driveNotConnected },
        { QStringLiteral("/mnt/Photos/Trips.vantorelle"), false, photosMounted, W::notFound },
        { QStringLiteral("/mnt/Photos/Trips.vantorelle"), true, {}, W::here },
        { QStringLiteral("/media/u"), false, {}, W::notFound },
    };
    for (const Case& k : cases)
        EXPECT_EQ(ReopenModel::whereabouts(k.path, k.exists, k.mounted), k.expected) << k.path.toStdString();
}

TEST(ReopenModelTest, UserTrashFollowsXdgDataHome)
{
    test::TempFolder data;
    test::ScopedEnv dataEnv("XDG_DATA_HOME", data.path().toUtf8());
    EXPECT_EQ(ReopenModel::whereabouts(data.path() + QStringLiteral("/Trash/files/T.vantorelle"), true, {}),
        W::inTrash);
    // "Trashy" merely begins with the trash folder's name; the match has to end at a folder
    // boundary.
    EXPECT_EQ(
        ReopenModel::whereabouts(data.path() + QStringLiteral("/Trashy/T.vantorelle"), true, {}), W::here);
}

TEST(ReopenModelTest, DriveNames)
{
    // The drive is the folder after the user name under /media and /run/media, but the first
    // folder under /mnt, which has no user level.
    EXPECT_EQ(
        ReopenModel::driveName(QStringLiteral("/media/u/Photos/x/T.vantorelle")), QStringLiteral("Photos"));
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/media/u/Photos")), QStringLiteral("Photos"));
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/run/media/u/Big Disk/T")), QStringLiteral("Big Disk"));
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/mnt/nas/T.vantorelle")), QStringLiteral("nas"));
    // With no folder at the drive's level there is no name, rather than the user name "u" being
    // taken for one.
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/media/u")), std::nullopt);
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/run/media/u")), std::nullopt);
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/mnt")), std::nullopt);
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/home/u/T.vantorelle")), std::nullopt);
    // The mount root must match as a whole folder name, so /mediax is not /media.
    EXPECT_EQ(ReopenModel::driveName(QStringLiteral("/mediax/u/P/T")), std::nullopt);
}

TEST(ReopenModelTest, WordsForOneCatalog)
{
    EXPECT_EQ(
        ReopenModel::notReopenedWords(QStringLiteral("/home/u/Trips.vantorelle"), W::here), std::nullopt);
    EXPECT_EQ(ReopenModel::notReopenedWords(QStringLiteral("/home/u/.Trash-1/Trips.vantorelle"), W::inTrash),
        QStringLiteral("Not reopened: “Trips” is in the Trash"));
    // Only the last extension is cut off, so a dot inside the catalog's name survives.
    EXPECT_EQ(ReopenModel::notReopenedWords(QStringLiteral("/home/u/My.Trips.vantorelle"), W::notFound),
        QStringLiteral("Not reopened: “My.Trips” cannot be found"));
    EXPECT_EQ(ReopenModel::notReopenedWords(
                  QStringLiteral("/media/u/Photos/Work.vantorelle"), W::driveNotConnected),
        QStringLiteral("Not reopened: “Work” is on a drive that is not connected (Photos)"));
    // A path that yields no drive name still gets a sentence, with "?" in the place of the name.
    EXPECT_EQ(ReopenModel::notReopenedWords(QStringLiteral("/home/u/Work.vantorelle"), W::driveNotConnected),
        QStringLiteral("Not reopened: “Work” is on a drive that is not connected (?)"));
}

TEST(ReopenModelTest, SummaryGroupsInOrderOfFirstOccurrence)
{
    // The three trashed catalogs form one group although others stand between them: the first is
    // named and the rest are counted, "Trips" and 2 others. The one that is here is left out and
    // not counted.
    const QList<ReopenModel::NotReopened> items {
        { QStringLiteral("/t/.Trash/Trips.vantorelle"), W::inTrash },
        { QStringLiteral("/home/u/Fine.vantorelle"), W::here },
        { QStringLiteral("/media/u/Photos/Work.vantorelle"), W::driveNotConnected },
        { QStringLiteral("/t/.Trash/Second.vantorelle"), W::inTrash },
        { QStringLiteral("/t/.Trash/Third.vantorelle"), W::inTrash },
    };
    EXPECT_EQ(ReopenModel::notReopenedSummary(items),
        QStringLiteral(
            "Not reopened: “Trips” and 2 other catalogs are in the Trash · “Work” is on a drive that "
            "is not connected (Photos)"));
}

TEST(ReopenModelTest, SummaryTable)
{
    using Items = QList<ReopenModel::NotReopened>;
    struct Case {
        Items items;
        std::optional<QString> expected;
    };
    // Catalogs on unconnected drives are grouped by drive as well: One and Three share P, while
    // Two on Q gets its own part. Those without a drive name fall together under "?". One other
    // catalog is written in the singular, but the verb is still "are". An empty list, or one with
    // nothing left out, gives nullopt and not an empty text.
    const Case cases[] = {
        { {}, std::nullopt },
        { { { QStringLiteral("/a/X.vantorelle"), W::here } }, std::nullopt },
        { { { QStringLiteral("/a/First.vantorelle"), W::notFound },
              { QStringLiteral("/a/Second.vantorelle"), W::notFound } },
            QStringLiteral("Not reopened: “First” and 1 other catalog cannot be found") },
        { { { QStringLiteral("/media/u/P/One.vantorelle"), W::driveNotConnected },
              { QStringLiteral("/media/u/Q/Two.vantorelle"), W::driveNotConnected },
              { QStringLiteral("/media/u/P/Three.vantorelle"), W::driveNotConnected } },
            QStringLiteral(
                "Not reopened: “One” and 1 other catalog are on a drive that is not connected (P) · "
                "“Two” is on a drive that is not connected (Q)") },
        { { { QStringLiteral("/home/A.vantorelle"), W::driveNotConnected },
              { QStringLiteral("/home/B.vantorelle"), W::driveNotConnected } },
            QStringLiteral(
                "Not reopened: “A” and 1 other catalog are on a drive that is not connected (?)") },
    };
    for (const Case& k : cases)
        EXPECT_EQ(ReopenModel::notReopenedSummary(k.items), k.expected);
}

TEST(LaunchReopenTest, FinishedMovesWaitingPaths)
{
    LaunchReopen tracker;
    tracker.waiting = { a, b };
    // A path that is not waiting changes nothing and answers false.
    EXPECT_FALSE(tracker.finished(c, true));
    EXPECT_EQ(tracker.waiting, (QStringList { a, b }));
    // False here means that b is still waiting, not that reopening a failed.
    EXPECT_FALSE(tracker.finished(a, true));
    EXPECT_FALSE(tracker.finished(a, false)); // a second answer changes nothing
    EXPECT_EQ(tracker.reopened, (QStringList { a }));
    EXPECT_TRUE(tracker.failed.isEmpty());
    // True comes with the answer that empties the waiting list, even when that answer is a
    // failure.
    EXPECT_TRUE(tracker.finished(b, false));
    EXPECT_EQ(tracker.failed, (QStringList { b }));
    EXPECT_TRUE(tracker.waiting.isEmpty());
}

} // namespace
} // namespace vt
