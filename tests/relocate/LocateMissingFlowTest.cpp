/*
 * Runs the locate flow end to end over real files in a temporary folder, with the dialogs replaced
 * by canned answers. Each test writes files, records them as catalogued and missing, then moves,
 * copies or deletes them before the run. The run looks for the items by file identity, then in a
 * chosen folder, and ends in a reconnect, a summary or a review. Tests read the result from the
 * library's paths and missing marks and from what the fake dialogs recorded. The order matters: an
 * item must be recorded while its file is still in place.
 */
#include "relocate/ui/LocateMissingFlow.h"
#include "edits/UndoRunner.h"
#include "library/ImageLibrary.h"
#include "library/LibraryRoots.h"
#include "library/ThumbnailStore.h"
#include "platform/Bookmark.h"
#include "platform/PathText.h"
#include "relocate/LocateProgress.h"
#include "relocate/LocateReviewModel.h"
#include "relocate/Relocation.h"
#include "relocate/ui/LocateProgressSheet.h"
#include "relocate/ui/LocateReviewSheet.h"
#include "support/OrdinaryUser.h"
#include "support/RecordingChecks.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// A catalog over a folder tree made by the test, its relocation, and the
// answers the user gives to the run's panel, alert and review.
struct Scene {
    Scene()
    {
        // Summaries and button texts are compared word for word, so the locale is pinned for the
        // whole process. The destructor sets the system locale again.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_TRUE(dir.isValid());
        photos = dir.path() + QStringLiteral("/Photos");
        QDir().mkpath(photos);
        library.setFileChecks(&checks);
        QObject::connect(&library, &ImageLibrary::beepWanted, [this] { ++beeps; });
        // Starts from the real prompts and replaces the four set below.
        prompts = LocateMissingFlow::Prompts::system();
        // Answers at once with the next queued folder. An empty queue hands on no folder, so a
        // test must queue one for each panel it expects to go on from.
        prompts.chooseFolder = [this](QWidget*, std::function<void(std::optional<QString>)> done) {
            ++panels;
            std::optional<QString> folder;
            if (!folders.empty()) {
                folder = folders.front();
                folders.pop_front();
            }
            done(folder);
        };
        // The text is recorded before the answer is handed on, so a waiting test can see a summary
        // whose consequences are still to come. The same answer goes to every summary of a run.
        prompts.ask = [this](QWidget*, const QString& informative, const QStringList& buttons,
                          std::function<void(int)> done) {
            summaries.append(informative);
            shownButtons = buttons;
            done(answer);
        };
        // With pressStop the sheet is rejected as soon as it is shown, before the flow has got its
        // closing function back. The flow owns the sheet's end: it is deleted when the returned
        // function is called.
        prompts.showProgress = [this](QWidget* on, LocateProgress& progress) -> std::function<void()> {
            auto* sheet = new LocateProgressSheet(progress, on);
            sheet->show();
            if (pressStop)
                sheet->reject();
            ++progressSheets;
            return [sheet] { delete sheet; };
        };
        prompts.showReview
            = [this](QWidget*, std::shared_ptr<LocateReviewModel> model, LocateReviewSheet::Done done) {
                  // The model is kept as well as the sheet, so a test can read the rows themselves
                  // and not only the widgets.
                  reviewed = model;
                  review = std::make_unique<LocateReviewSheet>(model, &window, std::move(done));
                  review->show();
              };
    }
    ~Scene() { QLocale::setDefault(QLocale::system()); }

    // Makes the parent folders too. The length of the bytes matters: the tests tell files apart by
    // size as well as by name.
    QString make(const QString& relative, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + relative;
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A catalogued item of the file, missing from now on.
    ImageAsset item(const QString& path)
    {
        ImageAsset asset(QUuid::createUuid(), path, QStringLiteral("jpg"));
        // Identity, size and time are read from the disk here, so the file must exist when this is
        // called and may be moved only afterwards.
        asset.setIdentity(FileIdentity::of(path));
        AssetMetadata metadata;
        metadata.sizeBytes = QFileInfo(path).size();
        metadata.modified = PlistDate::fromDateTime(QFileInfo(path).lastModified());
        asset.setMetadata(metadata);
        return asset;
    }

    // Makes the items missing and selected at once, so a run without an explicit set has them all
    // as targets. Call it before the Photos folder is renamed, as the root's bookmark is made from
    // it here.
    void catalog(const QList<ImageAsset>& items)
    {
        library.assets.set(items);
        ImageLibrary::IDSet ids;
        for (const ImageAsset& asset : items)
            ids.insert(asset.id());
        library.missingIDs.set(ids);
        library.selectedIDs.set(ids);
        library.setAccessRoots({ AccessRoot { Bookmark::make(photos), PathText::canonical(photos) } });
    }

    // Gives the path the library has now; the test's own copy of the item keeps the old one. The
    // item must be in the library, as the lookup is dereferenced unchecked.
    QString pathOf(const ImageAsset& asset) const { return library.item(asset.id())->path(); }

    // Runs the flow until it has reconnected or shown what it shows.
    void locate(const std::optional<QSet<QUuid>>& only = std::nullopt)
    {
        // Taken before the run, so that any reconnect shows as a change. A summary or review left
        // from an earlier run ends the wait at once: clear it before calling again. The wait's
        // result is dropped, so the checks that follow must notice a run that did nothing.
        const std::uint64_t undo = library.undoGeneration;
        LocateMissingFlow::run(library, &window, only, prompts);
        test::waitUntil([&] { return library.undoGeneration != undo || !summaries.isEmpty() || review; });
        QCoreApplication::processEvents();
    }

    // Declared first and so destroyed last: the files outlive the library and the sheets.
    QTemporaryDir dir;
    QString photos;
    ImageLibrary library;
    test::RecordingChecks checks;
    Relocation relocation { library };
    QWidget window;
    LocateMissingFlow::Prompts prompts;
    std::deque<QString> folders;
    // Index into the buttons of the summary shown. What an index means depends on the summary:
    // Cancel is 2 when there is something to reconnect, 1 when there is not.
    int answer = 0;
    bool pressStop = false;
    int panels = 0;
    int progressSheets = 0;
    int beeps = 0;
    QStringList summaries;
    QStringList shownButtons;
    std::shared_ptr<LocateReviewModel> reviewed;
    // Declared after the window it is given, so it is destroyed while that window still exists.
    std::unique_ptr<LocateReviewSheet> review;
};

// A rename within one file system keeps the file's identity, so both files are found although one
// changed its name and the other its folder.
TEST(LocateMissingFlow, RenamedAndMovedInsideTheRootsReconnectWithoutAPanel)
{
    Scene s;
    const ImageAsset renamed = s.item(s.make("Photos/a.jpg", "aaaa"));
    const ImageAsset moved = s.item(s.make("Photos/b.jpg", "bbbbbb"));
    s.catalog({ renamed, moved });
    ASSERT_TRUE(QFile::rename(renamed.path(), s.photos + "/a renamed.jpg"));
    QDir().mkpath(s.photos + "/deeper");
    ASSERT_TRUE(QFile::rename(moved.path(), s.photos + "/deeper/b.jpg"));

    s.locate();
    EXPECT_EQ(s.panels, 0);
    EXPECT_EQ(s.pathOf(renamed), s.photos + "/a renamed.jpg");
    EXPECT_EQ(s.pathOf(moved), s.photos + "/deeper/b.jpg");
    EXPECT_TRUE(s.library.missingIDs->isEmpty());
    EXPECT_EQ(s.library.transientStatus.get(), QStringLiteral("2 items reconnected."));

    // One undo takes back both items, their missing marks included, though the files stay at their
    // new places.
    UndoRunner::performUndo(s.library);
    EXPECT_EQ(s.pathOf(renamed), renamed.path());
    EXPECT_EQ(s.pathOf(moved), moved.path());
    EXPECT_EQ(s.library.missingIDs.get(), (QSet<QUuid> { renamed.id(), moved.id() }));
}

TEST(LocateMissingFlow, AMovedRootIsFoundInTheChosenFolderAndALookAlikeIsNot)
{
    Scene s;
    const ImageAsset a = s.item(s.make("Photos/a.jpg", "aaaa"));
    const ImageAsset look = s.item(s.make("Photos/look.jpg", "lllll"));
    s.catalog({ a, look });
    const QString pictures = s.dir.path() + "/Pictures";
    ASSERT_TRUE(QDir().rename(s.photos, pictures));
    // Same name, another size: another file.
    QFile::remove(pictures + "/look.jpg");
    // Made anew after the removal: writing into the old file would have kept its identity. It has
    // 12 bytes where the catalog recorded 5, so the name alone must not match.
    s.make("Pictures/look.jpg", "another look");
    s.folders.push_back(pictures);

    s.locate();
    ASSERT_EQ(s.summaries.size(), 1);
    EXPECT_EQ(s.summaries.first(),
        QStringLiteral(
            "Found 1 of 2 items in \u201CPictures\u201D. 1 is ready to reconnect. 1 was not found."));
    EXPECT_EQ(s.shownButtons, (QStringList { "Reconnect 1", "Review All\u2026", "Cancel" }));
    EXPECT_EQ(s.progressSheets, 1);
    EXPECT_EQ(s.pathOf(a), pictures + "/a.jpg");
    EXPECT_EQ(s.pathOf(look), look.path());
    EXPECT_EQ(s.library.missingIDs.get(), QSet<QUuid> { look.id() });
    // The item now lies outside the old root path, so reconnecting must leave its new folder
    // covered.
    EXPECT_TRUE(LibraryRoots::isCovered(s.library, pictures + "/a.jpg"));
}

// Takes two rounds with the same answer, 0. In Elsewhere the file has 16 bytes instead of 4, so
// the first button offers another folder; in Other name and size agree, and the first button
// reconnects.
TEST(LocateMissingFlow, NothingToOfferSaysNothingChangedAndOffersAnotherFolder)
{
    Scene s;
    const ImageAsset look = s.item(s.make("Photos/look.jpg", "llll"));
    s.catalog({ look });
    QFile::remove(look.path());
    s.make("Elsewhere/look.jpg", "a different file");
    s.make("Other/look.jpg", "llll");
    s.folders = { s.dir.path() + "/Elsewhere", s.dir.path() + "/Other" };
    s.answer = 0; // Choose Another Folder…, then Reconnect 1
    s.locate();
    // The wait in locate ends at the first summary, while the second folder may still be searched.
    test::waitUntil([&] { return s.summaries.size() == 2; });
    ASSERT_EQ(s.summaries.size(), 2);
    EXPECT_EQ(s.summaries.first(),
        QStringLiteral(
            "Found 0 of 1 item in \u201CElsewhere\u201D. 1 was not found.\n\nNothing was changed."));
    EXPECT_EQ(s.panels, 2);
    test::waitUntil([&] { return s.pathOf(look) != look.path(); });
    EXPECT_EQ(s.pathOf(look), s.dir.path() + "/Other/look.jpg");
}

// Root reads every folder: run as an ordinary user by the test below.
TEST(LocateMissingFlow, TheSummaryTellsTheFoldersThatCouldNotBeRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    Scene s;
    const ImageAsset look = s.item(s.make("Photos/look.jpg", "llll"));
    s.catalog({ look });
    QFile::remove(look.path());
    const QString locked = QFileInfo(s.make("Elsewhere/Locked/look.jpg", "llll")).path();
    // With no permissions left, the matching file inside cannot be seen and the folder is counted
    // as unread.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    s.folders.push_back(s.dir.path() + "/Elsewhere");
    s.answer = 1; // Cancel
    s.locate();
    ::chmod(QFile::encodeName(locked).constData(), 0700);
    // The permissions are put back before this check, which can leave the test: the temporary
    // folder could not be cleared otherwise.
    ASSERT_EQ(s.summaries.size(), 1);
    EXPECT_EQ(s.summaries.first(),
        QStringLiteral("Found 0 of 1 item in \u201CElsewhere\u201D. 1 was not found. 1 folder could not be "
                       "read.\n\nNothing was changed."));
}

TEST(LocateMissingFlowAsUserTest, TheSummaryTellsTheFoldersThatCouldNotBeReadForAnOrdinaryUser)
{
    const test::OrdinaryUser user;
    if (!user.unavailable().isEmpty())
        GTEST_SKIP() << user.unavailable().toStdString();
    // The test above is named by a string, so renaming it means changing this too.
    EXPECT_TRUE(
        user.run({ QStringLiteral("LocateMissingFlow.TheSummaryTellsTheFoldersThatCouldNotBeRead") }));
}

TEST(LocateMissingFlow, CancelKeepsEverythingAndStopStillReconnectsWhatIdentityFound)
{
    Scene s;
    const ImageAsset moved = s.item(s.make("Photos/m.jpg", "mmmm"));
    const ImageAsset gone = s.item(s.make("Photos/g.jpg", "gggg"));
    s.catalog({ moved, gone });
    ASSERT_TRUE(QFile::rename(moved.path(), s.photos + "/m2.jpg"));
    QFile::remove(gone.path());
    s.make("Found/g.jpg", "gggg");
    s.folders.push_back(s.dir.path() + "/Found");

    // Cancel in the summary: nothing at all, not even the identity match.
    s.answer = 2;
    s.locate();
    ASSERT_EQ(s.summaries.size(), 1);
    // Two are on offer: m.jpg by identity under its new name, g.jpg by name and size in Found.
    EXPECT_EQ(s.shownButtons.first(), QStringLiteral("Reconnect 2"));
    EXPECT_EQ(s.pathOf(moved), moved.path());
    EXPECT_FALSE(s.library.undoAction.get());

    // Stop in the progress sheet: the identity match only, no summary.
    s.summaries.clear();
    // The earlier summary had to be cleared, or locate would not wait for this run. The folder is
    // queued again because the first run used it up.
    s.pressStop = true;
    s.folders.push_back(s.dir.path() + "/Found");
    s.locate();
    EXPECT_TRUE(s.summaries.isEmpty());
    EXPECT_EQ(s.pathOf(moved), s.photos + "/m2.jpg");
    EXPECT_EQ(s.pathOf(gone), gone.path());
    EXPECT_EQ(s.library.transientStatus.get(), QStringLiteral("1 item reconnected."));
}

// The copy with the same name and size starts ticked; the one with another name, matched by size
// and time, is only proposed. The button counts the ticks: 1, then 2 after ticking the first row,
// then 1 again once the second is unticked.
TEST(LocateMissingFlow, TheReviewReconnectsTheTickedRowsOnly)
{
    Scene s;
    const ImageAsset renamed = s.item(s.make("Photos/r.jpg", "rrrr"));
    const ImageAsset byName = s.item(s.make("Photos/n.jpg", "nnnnn"));
    s.catalog({ renamed, byName });
    const QString folder = s.dir.path() + "/Card";
    QDir().mkpath(folder);
    // Copies, so identity finds nothing; the renamed one keeps its time.
    ASSERT_TRUE(QFile::copy(renamed.path(), folder + "/r-new.jpg"));
    QFile(folder + "/r-new.jpg")
        .setFileTime(QFileInfo(renamed.path()).lastModified(), QFileDevice::FileModificationTime);
    ASSERT_TRUE(QFile::copy(byName.path(), folder + "/n.jpg"));
    QFile::remove(renamed.path());
    QFile::remove(byName.path());
    s.folders.push_back(folder);
    s.answer = 1; // Review All…

    s.locate();
    ASSERT_TRUE(test::waitUntil([&] { return bool(s.review); }));
    auto* reconnect = s.review->findChild<QPushButton*>(QStringLiteral("reconnect"));
    ASSERT_TRUE(reconnect);
    EXPECT_EQ(reconnect->text(), QStringLiteral("Reconnect 1"));
    const QList<QCheckBox*> boxes = s.review->findChildren<QCheckBox*>(QStringLiteral("tick"));
    ASSERT_EQ(boxes.size(), 2);
    // The renamed row has its file chosen but starts unticked.
    EXPECT_FALSE(boxes.at(0)->isChecked());
    EXPECT_TRUE(boxes.at(0)->isEnabled());
    boxes.at(0)->click();
    EXPECT_EQ(reconnect->text(), QStringLiteral("Reconnect 2"));
    boxes.at(1)->click();
    reconnect->click();
    EXPECT_EQ(s.pathOf(renamed), PathText::canonical(folder + "/r-new.jpg"));
    EXPECT_EQ(s.pathOf(byName), byName.path());
    EXPECT_TRUE(LibraryRoots::isCovered(s.library, folder));
}

// The review shows each item's own stored picture, read from the catalog's
// package and decoded off the main thread, which the package's drive could
// otherwise hold.
TEST(LocateMissingFlow, TheReviewShowsEachItemsPictureReadOffTheMainThread)
{
    Scene s;
    const ImageAsset pictured = s.item(s.make("Photos/p.jpg", "pppp"));
    const ImageAsset bare = s.item(s.make("Photos/b.jpg", "bbbbb"));
    s.catalog({ pictured, bare });
    const QString folder = s.dir.path() + "/Card";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(pictured.path(), folder + "/p.jpg"));
    ASSERT_TRUE(QFile::copy(bare.path(), folder + "/b.jpg"));
    QFile::remove(pictured.path());
    QFile::remove(bare.path());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    ThumbnailStore& store = s.library.thumbnailStore;
    // The store is told of a picture that is not on disk, so the bytes can come only from the
    // reader below. The other item has no entry and must show an empty picture, 0 by 0.
    store.onDisk.insert(ThumbnailStore::fileName(pictured.id(), ThumbnailStore::jpg()));
    // Shared and atomic, since the reader may write it on another thread.
    auto readOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    store.packageReader = [readOn, bytes](const QString&) -> ThumbnailStore::Fetch {
        return [readOn, bytes] {
            *readOn = QThread::currentThread();
            return std::optional<QByteArray>(bytes);
        };
    };
    s.folders.push_back(folder);
    s.answer = 1; // Review All…

    s.locate();
    ASSERT_TRUE(test::waitUntil([&] { return bool(s.reviewed); }));
    ASSERT_EQ(s.reviewed->rows().size(), 2);
    for (const LocateRow& row : s.reviewed->rows()) {
        SCOPED_TRACE(row.asset.path().toStdString());
        EXPECT_EQ(row.thumbnail.size(), row.asset.id() == pictured.id() ? QSize(24, 16) : QSize(0, 0));
    }
    // Shows that the reader ran at all; without this the next check would pass on a null pointer.
    EXPECT_NE(readOn->load(), nullptr);
    EXPECT_NE(readOn->load(), QThread::currentThread());
}

TEST(LocateMissingFlow, NoTargetsBeepsAndSaysWhatToSelect)
{
    Scene s;
    const ImageAsset present = s.item(s.make("Photos/p.jpg", "pppp"));
    s.catalog({ present });
    s.library.missingIDs.set({});
    // Calls the flow directly: with no targets nothing happens that locate waits for.
    LocateMissingFlow::run(s.library, &s.window, std::nullopt, s.prompts);
    EXPECT_EQ(s.beeps, 1);
    EXPECT_EQ(s.library.transientStatus.get(),
        QStringLiteral(
            "Select the items that show \u201CFile not found\u201D or \u201CDrive not connected\u201D, then "
            "choose Find \u25B8 Locate Missing\u2026"));
    s.library.missingIDs.set({ present.id() });
    // The item is missing and selected again, but the explicit set holds only an unknown id, so
    // there is still no target.
    LocateMissingFlow::run(s.library, &s.window, QSet<QUuid> { QUuid::createUuid() }, s.prompts);
    EXPECT_EQ(s.beeps, 2);
    EXPECT_EQ(s.panels, 0);
}

} // namespace
} // namespace vt
