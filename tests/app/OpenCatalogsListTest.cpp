/*
 * Checks how the list of open catalogs is stored, read back at launch and worked through when
 * catalogs are reopened. SetUp replaces the list's surroundings with hooks into the fixture:
 * settings live in a temporary folder, drives come from a text mount table, and requests to open a
 * catalog or run work later are queued. A typical test writes a list with store(), calls
 * captureAtLaunch(), inspects list.state, then calls reopenMissing() and settles the queues with
 * answerOpen() and runScheduled(). Because nothing queued runs by itself, a test can look at the
 * state between any two steps.
 */
#include "app/OpenCatalogsList.h"

#include "library/ImageLibrary.h"
#include "platform/Bookmark.h"
#include "platform/Document.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vt {
namespace {

using List = OpenCatalogsList;
using W = ReopenModel::Whereabouts;

// A catalog list against a temporary home, settings file and mount table; the
// document controller is a fake that records what it is asked.
class OpenCatalogsListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_defaults = std::make_unique<UserDefaults>(m_home.file(QStringLiteral("Defaults.json")));
        List::Hooks& h = list.hooks;
        h.defaults = m_defaults.get();
        // The hooks read the fixture's fields when they are called, so a test can change shift,
        // mounts, unreachable or frontWindow after SetUp and the list sees the new value.
        h.shiftHeld = [this] { return shift; };
        h.mountTable = [this] { return MountTable::fromText(mounts); };
        h.knownUnreachable = [this](const QString& path) { return unreachable.contains(path); };
        // Work is queued with its delay and not run, which lets a test check the delay without
        // waiting for it.
        h.after = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            scheduled.push_back({ delay, std::move(work) });
        };
        // The request is recorded in asked, and its completion is kept until answerOpen() decides
        // how the open ended.
        h.openCatalog = [this](const QString& path, List::Hooks::OpenCompletion completion) {
            asked.append(path);
            pendingOpens.push_back({ path, std::move(completion) });
        };
        h.openDocumentPaths = [this] { return openPaths; };
        h.openCatalogCount = [this] { return int(openPaths.size()); };
        h.openUntitled = [this] { ++untitledOpened; };
        h.frontCatalogLibrary = [this] { return frontWindow ? &library : nullptr; };
    }

    // A package folder under the temporary home.
    QString package(const QString& relative)
    {
        const QString path = m_home.path() + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Writes the paths through the list's own write() and then clears its state, so
    // captureAtLaunch() has to get everything from the settings, as in a new run. A test that
    // needs the model filled afterwards must set it again.
    void store(const QStringList& paths)
    {
        list.state.model.paths = paths;
        list.write();
        list.state = {};
    }

    // Reads the settings directly and not through the list, so it shows what was written even when
    // the list's state differs.
    QStringList storedPaths() const
    {
        QStringList paths;
        for (const PlistValue& value : m_defaults->object(List::pathsKey).toArray())
            paths.append(value.toString());
        return paths;
    }

    qsizetype storedBookmarkCount() const { return m_defaults->object(List::bookmarksKey).toArray().size(); }

    // Runs what was scheduled, in order, including what that schedules.
    void runScheduled()
    {
        // Each entry is taken off the queue before it runs, since the work may append more. Delays
        // are ignored, and the loop ends when nothing is left.
        while (!scheduled.empty()) {
            auto next = std::move(scheduled.front());
            scheduled.pop_front();
            next.second();
        }
    }

    // Settles the oldest pending open; at least one must be waiting. On success the path joins
    // openPaths before the completion runs, so code called from it already finds the catalog open.
    void answerOpen(bool ok)
    {
        auto open = std::move(pendingOpens.front());
        pendingOpens.pop_front();
        if (ok)
            openPaths.append(open.first);
        // A non-null marker for "a document was opened". There is no catalog behind the address,
        // so it must not be dereferenced.
        static Catalog* const fakeDocument = reinterpret_cast<Catalog*>(0x1);
        open.second(ok ? fakeDocument : nullptr, false, nullptr);
    }

    // Declared first because the environment settings below take their value from it. Members are
    // destroyed in reverse order, so HOME is put back before the folder goes.
    test::TempFolder m_home;
    test::ScopedEnv m_homeEnv { "HOME", m_home.path().toUtf8() };
    test::ScopedEnv m_dataEnv { "XDG_DATA_HOME", QByteArray() };
    std::unique_ptr<UserDefaults> m_defaults;
    // Declared after m_defaults and so destroyed before it, as the hooks hold a plain pointer to
    // those settings.
    OpenCatalogsList list;

    bool shift = false;
    // One mountinfo line: mount 22 with parent 1, device 8:1, mounted at / as ext4. Tests append
    // further lines to plug in a drive or a share.
    QByteArray mounts = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    QSet<QString> unreachable;
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
    QStringList asked;
    std::deque<std::pair<QString, List::Hooks::OpenCompletion>> pendingOpens;
    QStringList openPaths;
    int untitledOpened = 0;
    bool frontWindow = true;
    ImageLibrary library;
};

// With nothing stored, readAtLaunch and launchDecision hold no value at all, which differs from
// holding an empty list: restoration is not restricted and an untitled document is not refused.
TEST_F(OpenCatalogsListTest, FirstLaunchLeavesRestorationAloneAndFirstOpenWritesBothKeys)
{
    const QString trips = package(QStringLiteral("Trips.vantorelle"));
    list.captureAtLaunch();
    EXPECT_FALSE(list.state.readAtLaunch);
    EXPECT_FALSE(list.state.launchDecision);
    EXPECT_TRUE(list.mayRestore(trips));
    EXPECT_FALSE(list.refuseUntitledWhileReopening());
    EXPECT_FALSE(m_defaults->hasStoredValue(List::bookmarksKey));

    Document untitled;
    // A document without a file has no path to remember, so not even an empty list is written.
    list.opened(untitled);
    EXPECT_FALSE(m_defaults->hasStoredValue(List::bookmarksKey));

    Document document;
    // The trailing slash is dropped on the way to the list: the stored path equals the one without
    // it.
    document.setFileURL(trips + QStringLiteral("/"));
    list.opened(document);
    EXPECT_EQ(storedPaths(), (QStringList { trips }));
    EXPECT_EQ(storedBookmarkCount(), 1);
}

TEST_F(OpenCatalogsListTest, StoredListRoundTripsAndIsReopened)
{
    const QString a = package(QStringLiteral("A.vantorelle"));
    const QString b = package(QStringLiteral("Sub/B.vantorelle"));
    store({ a, b });
    EXPECT_EQ(storedPaths(), (QStringList { a, b }));
    // Bookmarks and paths are parallel arrays, so the second bookmark has to lead to the second
    // path.
    EXPECT_EQ(Bookmark::resolve(m_defaults->object(List::bookmarksKey).toArray()[1].toData())->path, b);

    list.captureAtLaunch();
    EXPECT_EQ(list.state.readAtLaunch, (QStringList { a, b }));
    EXPECT_EQ(list.state.model.paths, (QStringList { a, b }));
    EXPECT_EQ(list.state.launchDecision, (QStringList { a, b }));
    EXPECT_TRUE(list.mayRestore(a));
    // Once a decision exists, a catalog outside it may not be restored, even though its package is
    // on disk.
    EXPECT_FALSE(list.mayRestore(package(QStringLiteral("Other.vantorelle"))));

    // The restoration brought back A; B is opened by the reopen.
    openPaths = { a };
    EXPECT_TRUE(list.refuseUntitledWhileReopening());
    list.reopenMissing();
    EXPECT_EQ(asked, (QStringList { b }));
    // Asking for B is not enough to lift the refusal; it lasts until the open has been answered.
    EXPECT_TRUE(list.refuseUntitledWhileReopening());
    answerOpen(true);
    EXPECT_EQ(list.state.reopening->reopened, (QStringList { b }));
    EXPECT_FALSE(list.refuseUntitledWhileReopening());
    runScheduled();
    EXPECT_EQ(untitledOpened, 0); // a catalog opened, so none is needed
}

TEST_F(OpenCatalogsListTest, MovedCatalogIsFollowedByItsBookmark)
{
    const QString old = package(QStringLiteral("Old/Trips.vantorelle"));
    // The list has to be stored before the move, while the bookmark can still be made from the
    // package at its old place.
    store({ old });
    package(QStringLiteral("New"));
    const QString moved = m_home.path() + QStringLiteral("/New/Trips.vantorelle");
    ASSERT_TRUE(QDir().rename(old, moved));

    list.captureAtLaunch();
    EXPECT_EQ(list.state.model.paths, (QStringList { moved }));
    EXPECT_EQ(list.state.launchDecision, (QStringList { moved }));
    // Writing again replaces the old path, so the settings now hold the place the bookmark led to.
    list.write();
    EXPECT_EQ(storedPaths(), (QStringList { moved }));
}

TEST_F(OpenCatalogsListTest, UnresolvableBookmarkFallsBackToItsStoredPath)
{
    const QString gone = m_home.path() + QStringLiteral("/Gone.vantorelle");
    const QString here = package(QStringLiteral("Here.vantorelle"));
    list.state.model.paths = { gone, here };
    list.write();
    // The bookmark of the missing catalog could not be made: it keeps its place.
    const PlistValue::Array bookmarks = m_defaults->object(List::bookmarksKey).toArray();
    ASSERT_EQ(bookmarks.size(), 2);
    // An entry is stored even for a catalog that does not exist. Leaving it out would shift the
    // later bookmarks against their paths.
    EXPECT_TRUE(bookmarks[0].isData());
    EXPECT_FALSE(Bookmark::resolve(bookmarks[0].toData()));

    // Paths beyond the bookmarks are ignored; a bookmark without path and
    // without resolving is dropped.
    m_defaults->set(List::bookmarksKey, PlistValue(PlistValue::Array { QByteArray("x"), QByteArray("y") }));
    m_defaults->set(List::pathsKey, PlistValue(PlistValue::Array { here }));
    list.state = {};
    list.captureAtLaunch();
    EXPECT_EQ(list.state.readAtLaunch, (QStringList { here }));
}

// The first entry is a valid bookmark and the second a plain string. That one wrong element makes
// the whole list count as absent, and the good entry is not kept either.
TEST_F(OpenCatalogsListTest, ListWithSomethingElseThanBookmarksCountsAsNoList)
{
    const QString a = package(QStringLiteral("A.vantorelle"));
    m_defaults->set(List::bookmarksKey, PlistValue(PlistValue::Array { Bookmark::make(a), PlistValue(a) }));
    m_defaults->set(List::pathsKey, PlistValue(PlistValue::Array { a, a }));
    list.captureAtLaunch();
    EXPECT_FALSE(list.state.readAtLaunch);
    EXPECT_FALSE(list.state.launchDecision);
    EXPECT_TRUE(list.state.model.paths.isEmpty());
}

TEST_F(OpenCatalogsListTest, TrashedCatalogLeavesTheListAndIsNamed)
{
    const QString kept = package(QStringLiteral("Kept.vantorelle"));
    const QString trashed = package(QStringLiteral(".local/share/Trash/files/Trips.vantorelle"));
    store({ trashed, kept });

    list.captureAtLaunch();
    // The stored list is already rewritten during captureAtLaunch(), before anything is reopened.
    EXPECT_EQ(storedPaths(), (QStringList { kept }));
    EXPECT_EQ(list.state.launchDecision, (QStringList { kept }));
    EXPECT_FALSE(list.mayRestore(trashed));
    EXPECT_EQ(list.state.notReopened, (QList<ReopenModel::NotReopened> { { trashed, W::inTrash } }));

    openPaths = { kept };
    list.reopenMissing();
    runScheduled();
    // The message uses the file name without its extension, and once it has been shown the notes
    // are cleared, so the same catalog is not named twice.
    EXPECT_EQ(library.transientStatus.get(), QStringLiteral("Not reopened: “Trips” is in the Trash"));
    EXPECT_TRUE(list.state.notReopened.isEmpty());
}

TEST_F(OpenCatalogsListTest, CatalogOnUnpluggedDriveStaysListedAndIsNamed)
{
    const QString local = package(QStringLiteral("Local.vantorelle"));
    const QString away = QStringLiteral("/media/u/Photos/Work.vantorelle");
    const QString lost = QStringLiteral("/media/u/Stick/Lost.vantorelle");
    // Puts a drive at /media/u/Stick but none at /media/u/Photos. Work is therefore on a drive
    // that is not connected and stays listed, while Lost is missing from a drive that is present
    // and leaves the list.
    mounts += "40 22 8:33 / /media/u/Stick rw - vfat /dev/sdc1 rw\n";
    store({ away, local, lost });

    list.captureAtLaunch();
    EXPECT_EQ(list.state.model.paths, (QStringList { away, local }));
    EXPECT_EQ(storedPaths(), (QStringList { away, local }));
    EXPECT_EQ(list.state.launchDecision, (QStringList { local }));
    EXPECT_EQ(list.state.notReopened,
        (QList<ReopenModel::NotReopened> { { away, W::driveNotConnected }, { lost, W::notFound } }));
}

// Runs the same launch twice, once with Shift held and once with the setting off. Both must reopen
// nothing, yet keep the list for a later launch.
TEST_F(OpenCatalogsListTest, ShiftOrSettingOffReopensNothingAndKeepsTheList)
{
    for (const bool viaShift : { true, false }) {
        SCOPED_TRACE(viaShift ? "Shift" : "setting");
        const QString local = package(QStringLiteral("Local.vantorelle"));
        const QString away = QStringLiteral("/media/u/Photos/Work.vantorelle");
        const QString trashed = package(QStringLiteral("Vol/.Trash-1000/files/T.vantorelle"));
        // Clears the setting first so that each pass has a single reason for not reopening;
        // store() likewise resets the state left by the pass before.
        m_defaults->remove(List::reopenSettingKey);
        store({ local, away, trashed });
        shift = viaShift;
        if (!viaShift)
            m_defaults->set(List::reopenSettingKey, PlistValue(false));

        list.captureAtLaunch();
        EXPECT_EQ(list.state.shiftAtLaunch, viaShift);
        // An empty list, not a missing value: a decision was made, and it is to restore nothing,
        // so mayRestore() refuses even a catalog that is present.
        EXPECT_EQ(list.state.launchDecision, QStringList {});
        EXPECT_FALSE(list.mayRestore(local));
        EXPECT_FALSE(list.refuseUntitledWhileReopening());
        // Only the trashed catalog left the stored list; it alone is named.
        EXPECT_EQ(storedPaths(), (QStringList { local, away }));
        EXPECT_EQ(list.state.notReopened, (QList<ReopenModel::NotReopened> { { trashed, W::inTrash } }));
    }
}

// Only a stored boolean false turns reopening off. A missing value, the string "NO" and the
// integer 0 all leave it on.
TEST_F(OpenCatalogsListTest, ReopenSettingIsTrueUnlessAFalseBoolean)
{
    EXPECT_TRUE(list.reopenSetting());
    m_defaults->set(List::reopenSettingKey, PlistValue(QStringLiteral("NO")));
    EXPECT_TRUE(list.reopenSetting());
    m_defaults->set(List::reopenSettingKey, PlistValue(qint64(0)));
    EXPECT_TRUE(list.reopenSetting());
    m_defaults->set(List::reopenSettingKey, PlistValue(false));
    EXPECT_FALSE(list.reopenSetting());
}

TEST_F(OpenCatalogsListTest, CatalogOnShareIsHandedToItsWaitingLoop)
{
    mounts += "41 22 0:51 / /mnt/nas rw - cifs //server/share rw\n";
    const QString onShare = QStringLiteral("/mnt/nas/Catalogs/Trips.vantorelle");
    const QString local = package(QStringLiteral("Local.vantorelle"));
    // The bookmark would lead elsewhere: for a share the stored path is used as it is.
    m_defaults->set(
        List::bookmarksKey, PlistValue(PlistValue::Array { Bookmark::make(local), Bookmark::make(local) }));
    m_defaults->set(List::pathsKey, PlistValue(PlistValue::Array { onShare, local }));

    list.captureAtLaunch();
    EXPECT_EQ(list.state.model.paths, (QStringList { onShare, local }));
    // No package was created at this path, yet a catalog on a mounted share counts as here. It is
    // left out of the launch decision and put in waitingForShare instead.
    EXPECT_EQ(list.whereabouts(onShare), W::here);
    EXPECT_EQ(list.state.launchDecision, (QStringList { local }));
    EXPECT_EQ(list.state.waitingForShare, (QStringList { onShare }));
    EXPECT_FALSE(list.mayRestore(onShare));
}

// The package exists in the temporary home, so the answer can come only from the hook, which takes
// precedence over what is on disk.
TEST_F(OpenCatalogsListTest, KnownUnreachableDriveWins)
{
    const QString local = package(QStringLiteral("Local.vantorelle"));
    unreachable.insert(local);
    EXPECT_EQ(list.whereabouts(local), W::driveNotConnected);
}

TEST_F(OpenCatalogsListTest, AllReopensFailWithoutWindowRetrySummaryOnceThenWait)
{
    const QString a = package(QStringLiteral("A.vantorelle"));
    const QString b = package(QStringLiteral("B.vantorelle"));
    const QString trashed = package(QStringLiteral(".Trash/T.vantorelle"));
    store({ a, b, trashed });
    list.captureAtLaunch();
    frontWindow = false;

    list.reopenMissing();
    answerOpen(false);
    // One failure out of two opens schedules nothing; the follow-up waits until the last open has
    // been answered.
    EXPECT_TRUE(scheduled.empty());
    answerOpen(false);
    EXPECT_EQ(list.state.reopening->failed, (QStringList { a, b }));
    ASSERT_EQ(scheduled.size(), 1u); // the next turn: summary and shares
    runScheduled();
    EXPECT_TRUE(scheduled.empty());
    // The one note left is the trashed catalog. With no catalog in front there was no library to
    // show it, so it is kept and not lost; the failed opens are recorded in reopening->failed
    // instead.
    EXPECT_EQ(list.state.notReopened.size(), 1); // waits for the next call
    EXPECT_FALSE(library.transientStatus.get());
}

TEST_F(OpenCatalogsListTest, SummaryRetryAfterOneAndAHalfSeconds)
{
    list.note(QStringLiteral("/x/Gone.vantorelle"), W::notFound);
    // Of three notes one survives: the second reason for Gone is ignored, and a catalog that is
    // here has nothing to report. The text at the end confirms it by saying "cannot be found".
    list.note(QStringLiteral("/x/Gone.vantorelle"), W::inTrash); // the first reason stays
    list.note(QStringLiteral("/x/Here.vantorelle"), W::here);
    frontWindow = false;
    // With no catalog in front, the call schedules another attempt 1500 ms later. A front window
    // is supplied before that attempt runs, so it can show the message.
    list.showNotReopened(true);
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled.front().first, std::chrono::milliseconds(1500));
    frontWindow = true;
    runScheduled();
    EXPECT_EQ(library.transientStatus.get(), QStringLiteral("Not reopened: “Gone” cannot be found"));
}

TEST_F(OpenCatalogsListTest, HeldBackUntitledOpensOnlyWhenNoCatalogOpened)
{
    const QString a = package(QStringLiteral("A.vantorelle"));
    store({ a });
    list.captureAtLaunch();
    // Refusing also records that an untitled document was held back, so this check changes the
    // state the rest of the test depends on.
    EXPECT_TRUE(list.refuseUntitledWhileReopening());
    EXPECT_TRUE(list.state.untitledHeldBack);
    list.reopenMissing();
    answerOpen(false);
    // The untitled document is opened from within the failed completion; nothing scheduled has to
    // run first.
    EXPECT_EQ(untitledOpened, 1);
    EXPECT_FALSE(list.state.untitledHeldBack);
}

TEST_F(OpenCatalogsListTest, QuitKeepsClosedCatalogsUnlessCancelled)
{
    const QString a = package(QStringLiteral("A.vantorelle"));
    const QString b = package(QStringLiteral("B.vantorelle"));
    const QString c = package(QStringLiteral("C.vantorelle"));
    Document da, db;
    da.setFileURL(a);
    db.setFileURL(b);
    store({ a, b, c });
    // Filled again because store() clears the state, and this test does not go through
    // captureAtLaunch().
    list.state.model.paths = { a, b, c };

    list.quitStarted();
    list.closed(da);
    list.closed(db);
    EXPECT_EQ(storedPaths(), (QStringList { a, b, c })); // a completed quit keeps them
    // Closings during a quit are set aside and not written. Cancelling applies them: A and B leave
    // the list and C, which was not closed, remains.
    list.quitCancelled();
    EXPECT_EQ(storedPaths(), (QStringList { c }));
    EXPECT_FALSE(list.state.model.quitting);
}

TEST_F(OpenCatalogsListTest, SaveUnderNewNameIsWrittenSaveInPlaceIsNot)
{
    const QString a = package(QStringLiteral("A.vantorelle"));
    const QString b = package(QStringLiteral("B.vantorelle"));
    const QString renamed = package(QStringLiteral("Renamed.vantorelle"));
    store({ a, b });
    list.state.model.paths = { a, b };
    Document document;
    document.setFileURL(renamed);
    // The new path takes the place of the old one, so Renamed comes first and B keeps its
    // position.
    list.saved(document, a);
    EXPECT_EQ(storedPaths(), (QStringList { renamed, b }));

    // Removing the key turns it into a probe: a write by any of the calls below would bring it
    // back. Saving under the same path, or saving and closing a document without a file, must not.
    m_defaults->remove(List::pathsKey);
    list.saved(document, renamed);
    EXPECT_FALSE(m_defaults->hasStoredValue(List::pathsKey));
    Document untitled;
    list.saved(untitled, std::nullopt);
    list.closed(untitled);
    EXPECT_FALSE(m_defaults->hasStoredValue(List::pathsKey));
}

TEST_F(OpenCatalogsListTest, MissingCatalogFoundAfterLaunchLeavesTheList)
{
    const QString a = package(QStringLiteral("A.vantorelle"));
    const QString b = QStringLiteral("/mnt/nas/B.vantorelle");
    list.state.model.paths = { a, b };
    // Dropping does two things: the shortened list is written at once, and the catalog is noted as
    // not found so that it can be named later.
    list.dropMissing(b);
    EXPECT_EQ(storedPaths(), (QStringList { a }));
    EXPECT_EQ(list.state.notReopened, (QList<ReopenModel::NotReopened> { { b, W::notFound } }));
}

} // namespace
} // namespace vt
