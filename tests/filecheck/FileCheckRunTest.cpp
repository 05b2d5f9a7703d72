#include "filecheck/FileCheckRun.h"

#include "filestate/UnreachableFiles.h"
#include "library/DragOuts.h"
#include "library/ImageLibrary.h"
#include "platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <deque>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Mode = NetworkCheckRule::Mode;

const QString kShare = QStringLiteral("/mnt/nas");

// A catalog's check run over a fake disk: the verdict of each path is set by
// the test, the background jobs wait until the test runs them.
class FileCheckRunTest : public ::testing::Test {
protected:
    ImageLibrary library;
    std::deque<std::function<void()>> jobs;
    QHash<QString, FileState> verdicts; // by path; present when absent
    QStringList classified;
    QHash<QString, bool> followingAsked; // by path: whether the run asked to follow the file
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    bool shareAnswers = true;
    QList<double> pauses;
    QSet<QString> ownWrites;
    std::optional<PhotoFingerprint> fingerprintNow;
    QHash<QString, FileIdentity> identities; // of the files there now, by path
    QList<QSet<QString>> skipped;
    std::vector<std::function<void()>> walkNews; // waiting for news of a drive walk
    // Plain files on the disk by path: size and modification time.
    QHash<QString, QPair<qint64, double>> files;
    FileCheckRun::Seams made; // the run's, for a new run over the same fakes
    QList<QSet<QString>> volumesAsked; // the item roots of each drive table asked for
    std::function<void(const QString& path)> whileClassifying;
    std::unique_ptr<FileCheckRun> run;

    void SetUp() override
    {
        FileCheckRun::Seams seams;
        FileCheckRun::Disk& disk = seams.disk;
        disk.classify = [this](const QString& path, const std::optional<FileIdentity>&, const VolumeTable&,
                            bool following, const std::optional<FileStamp>&, CheckedFolders&) {
            classified << path;
            followingAsked.insert(path, following);
            if (whileClassifying)
                whileClassifying(path);
            const FileState state = verdicts.value(path, FileState::present());
            // As the classifier does: a file not followed is only missing.
            return state.kind == FileState::Kind::moved && !following ? FileState::missing() : state;
        };
        disk.volumes = [this](const QSet<QString>& itemRoots) {
            volumesAsked << itemRoots;
            return VolumeTable();
        };
        disk.mounts = [] {
            return MountTable::fromText("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                        "40 1 0:50 / /mnt/nas rw - cifs //server/photos rw\n"
                                        "41 1 0:51 / /mnt/hung rw - fuse.sshfs u@elsewhere: rw\n");
        };
        disk.answersNow = [this](const QString&) { return shareAnswers; };
        disk.exists = [](const QString&) { return false; };
        disk.pause = [this](double s) { pauses << s; };
        disk.stamp = [](const QString&) { return FileStamp { 1000.5, 42 }; };
        disk.ownWrite = [this](const QString& path, const FileStamp&) { return ownWrites.contains(path); };
        disk.fingerprint = [this](const QString&) { return fingerprintNow; };
        disk.sameFile = [this](const QString& path, qint64 size, double modified) {
            const auto file = files.constFind(path);
            return file != files.constEnd() && file->first == size && file->second == modified;
        };
        disk.identity = [this](const QString& path) -> std::optional<FileIdentity> {
            if (const auto found = identities.constFind(path); found != identities.constEnd())
                return *found;
            return std::nullopt;
        };
        disk.watchFolders
            = [](const QStringList&, const QStringList&) { return QStringList { QStringLiteral("/p") }; };
        disk.whenWalked = [this](std::function<void()> done) { walkNews.push_back(std::move(done)); };
        seams.now = [this] { return now; };
        seams.background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        made = seams;
        run = std::make_unique<FileCheckRun>(library, seams);
        run->sharesSkipped = [this](const QSet<QString>& s, const QHash<QString, QDateTime>&) {
            if (!s.isEmpty())
                skipped << s;
        };
    }

    void TearDown() override { run.reset(); }

    // Runs the background jobs and the main-thread hand-overs until the run
    // and its follow-ups are done.
    void settle()
    {
        for (int i = 0; i < 100 && (run->running() || !jobs.empty()); ++i) {
            while (!jobs.empty()) {
                std::function<void()> job = std::move(jobs.front());
                jobs.pop_front();
                job();
            }
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // A 4000 by 3000 photo at /p/photo.jpg with this capture clock.
    static ImageAsset photoTakenAt(const QString& clock)
    {
        ImageAsset photo(QUuid::createUuid(), QStringLiteral("/p/photo.jpg"), QStringLiteral("jpg"));
        AssetMetadata record;
        record.pixelWidth = 4000;
        record.pixelHeight = 3000;
        record.extendedMetadata.edit().setCaptureClock(clock);
        photo.setMetadata(record);
        return photo;
    }

    static FileIdentity identityAt(const QString& path)
    {
        return { QStringLiteral("vol-1"), quint64(qHash(path)) };
    }

    // An item whose file went from `from` to another drive, at `path`, which
    // is gone; a file like the one that left is at `from` again.
    ImageAsset movedAwayAndBack(const QString& from, const QString& path)
    {
        const ImageAsset item = add(path);
        verdicts.insert(path, FileState::missing());
        library.crossDiskTrails.insert(item.id(), { from, 42, 1000.5 });
        files.insert(from, { 42, 1000.5 });
        identities.insert(from, identityAt(from));
        return item;
    }

    ImageAsset add(const QString& path)
    {
        ImageAsset item(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
        library.assets.set(library.assets.get() + ImageLibrary::Items { item });
        return item;
    }
};

TEST_F(FileCheckRunTest, RequestsDuringARunFoldIntoOneFollowUpOfTheStrongestMode)
{
    const ImageAsset local = add(QStringLiteral("/p/a.jpg"));
    const ImageAsset shared = add(kShare + QStringLiteral("/b.jpg"));
    library.checkMissingFiles(std::nullopt, Mode::always);
    EXPECT_TRUE(run->running());
    // focus and dueOnly meet as focus; a scoped request is dropped for the full one.
    library.checkMissingFiles(std::nullopt, Mode::focus);
    library.checkMissingFiles(std::nullopt, Mode::dueOnly);
    library.checkMissingFiles(ImageLibrary::IDSet { local.id() }, Mode::always);
    settle();
    EXPECT_EQ(run->runsStarted(), 2);
    // The follow-up in focus mode left the share, checked a moment ago, alone.
    EXPECT_EQ(classified, (QStringList { local.path(), shared.path(), local.path() }));
    EXPECT_EQ(skipped, QList<QSet<QString>> { { kShare } });
    EXPECT_EQ(run->lastNetworkCheck().value(kShare), now);

    // An always request makes the follow-up look at the share too.
    classified.clear();
    library.checkMissingFiles(std::nullopt, Mode::dueOnly);
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    // The dueOnly request ran at once and found the share not due yet.
    EXPECT_EQ(run->runsStarted(), 4);
    EXPECT_EQ(classified, (QStringList { local.path(), shared.path() }));
}

TEST_F(FileCheckRunTest, OnlyTheSharesTheItemsLieOnAreAskedWhetherTheyAnswer)
{
    add(QStringLiteral("/p/a.jpg"));
    const ImageAsset shared = add(kShare + QStringLiteral("/b.jpg"));
    add(kShare + QStringLiteral("/c/d.jpg"));
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    // The hung share of another user holds no item: it is never named to the table.
    EXPECT_EQ(volumesAsked, QList<QSet<QString>> { { kShare } });

    // A scoped check names only the drives of its own items.
    volumesAsked.clear();
    const ImageAsset local = add(QStringLiteral("/p/e.jpg"));
    library.checkMissingFiles(ImageLibrary::IDSet { local.id() }, Mode::always);
    settle();
    EXPECT_EQ(volumesAsked, QList<QSet<QString>> { {} });
}

TEST_F(FileCheckRunTest, TheOpeningsCheckLooksAtEveryFileOnce)
{
    const ImageAsset local = add(QStringLiteral("/p/a.jpg"));
    const ImageAsset shared = add(kShare + QStringLiteral("/b.jpg"));
    const QStringList once { local.path(), shared.path() };
    run->checkAtOpening();
    EXPECT_TRUE(run->running());
    // The window becoming key as it first shows and the share catch-up ask
    // for nothing the opening's look does not answer.
    library.checkMissingFiles(std::nullopt, Mode::focus);
    library.checkMissingFiles(std::nullopt, Mode::dueOnly);
    settle();
    EXPECT_EQ(run->runsStarted(), 1);
    EXPECT_EQ(classified, once);

    // Once it is applied, the window becoming key looks again.
    classified.clear();
    library.checkMissingFiles(std::nullopt, Mode::focus);
    settle();
    EXPECT_EQ(run->runsStarted(), 2);
    EXPECT_EQ(classified, QStringList { local.path() }) << "the share was checked a moment ago";

    // Requests of every drive and scoped ones made during it still have their follow-up.
    const struct {
        const char* name;
        std::optional<QSet<QUuid>> only;
        Mode mode;
        QStringList second;
    } cases[] = {
        { "always", std::nullopt, Mode::always, once },
        { "scoped", QSet<QUuid> { shared.id() }, Mode::focus, { shared.path() } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run.reset();
        run = std::make_unique<FileCheckRun>(library, made);
        classified.clear();
        run->checkAtOpening();
        library.checkMissingFiles(c.only, c.mode);
        settle();
        EXPECT_EQ(run->runsStarted(), 2);
        EXPECT_EQ(classified, once + c.second);
    }
}

TEST_F(FileCheckRunTest, TheLookLetsGoOfEachItemOnceLookedAt)
{
    // The items the library replaces while the look goes on live only in
    // their new value once looked at: at a million items the look takes
    // seconds, and the catch-up after opening replaces half of the items meanwhile.
    const QString title = QStringLiteral("title of a.jpg ") + QUuid::createUuid().toString();
    const QUuid id = QUuid::createUuid();
    {
        ImageAsset first(id, QStringLiteral("/p/a.jpg"), QStringLiteral("jpg"));
        AssetMetadata record;
        ExtendedMetadata extended;
        extended.setTitle(title);
        record.extendedMetadata = extended;
        first.setMetadata(record);
        library.assets.set({ first });
    }
    const ImageAsset second = add(QStringLiteral("/p/b.jpg"));
    ASSERT_FALSE(title.isDetached());
    std::optional<bool> stillHeld;
    whileClassifying = [&](const QString& path) {
        if (path != second.path())
            return;
        // The first item replaced after it was looked at, as a catch-up slice does.
        library.assets.set({ ImageAsset(id, QStringLiteral("/p/a.jpg"), QStringLiteral("jpg")), second });
        stillHeld = !title.isDetached();
    };
    run->checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_EQ(classified, (QStringList { QStringLiteral("/p/a.jpg"), second.path() }));
    EXPECT_EQ(stillHeld, false);
}

TEST_F(FileCheckRunTest, ADueOnlyRunKeepsTheVerdictsOfLocalItems)
{
    const ImageAsset local = add(QStringLiteral("/p/a.jpg"));
    const ImageAsset shared = add(kShare + QStringLiteral("/b.jpg"));
    verdicts.insert(local.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    ASSERT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { local.id() });

    // A minute later only the share is due.
    now = now.addSecs(61);
    classified.clear();
    library.checkMissingFiles(std::nullopt, Mode::dueOnly);
    settle();
    EXPECT_EQ(classified, QStringList { shared.path() });
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { local.id() });

    // Within the minute a focus run skips the share and keeps its verdict.
    verdicts.insert(shared.path(), FileState::missing());
    now = now.addSecs(20);
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    ASSERT_TRUE(library.missingIDs->contains(shared.id()));
    verdicts.remove(shared.path());
    now = now.addSecs(20);
    classified.clear();
    library.checkMissingFiles(std::nullopt, Mode::focus);
    settle();
    EXPECT_EQ(classified, QStringList { local.path() });
    EXPECT_TRUE(library.missingIDs->contains(shared.id()));
    EXPECT_EQ(skipped.last(), QSet<QString> { kShare });
}

// The items checked so far gather over scoped runs. What the merge found the
// same holds only while the library's values stay those it was given: a value
// set meanwhile is compared again when the run is applied.
TEST_F(FileCheckRunTest, ARunAppliesWhatItFoundAgainstTheValuesOfTheLibraryThen)
{
    const ImageAsset a = add(QStringLiteral("/p/a.jpg"));
    const ImageAsset b = add(QStringLiteral("/p/b.jpg"));
    verdicts.insert(a.path(), FileState::missing());
    library.checkMissingFiles(QSet<QUuid> { a.id() }, Mode::always);
    settle();
    library.checkMissingFiles(QSet<QUuid> { b.id() }, Mode::always);
    settle();
    EXPECT_EQ(run->checkedOnce(), (QSet<QUuid> { a.id(), b.id() }));
    ASSERT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { a.id() });

    // The next run finds the same; before it is applied, the item is taken
    // for found.
    library.checkMissingFiles(std::nullopt, Mode::always);
    const auto runJobs = [this] {
        while (!jobs.empty()) {
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    };
    runJobs(); // the look
    QCoreApplication::sendPostedEvents(); // the merge begins
    runJobs(); // the merge
    library.missingIDs.set({});
    const quint64 notesRevision = library.fileNotes.revision();
    settle();
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { a.id() });
    // A value that stayed, found the same, is not set again.
    EXPECT_EQ(library.fileNotes.revision(), notesRevision);
}

TEST_F(FileCheckRunTest, OwnWritesAndPhotosSavedAnewAreNotReplacements)
{
    ImageAsset photo(QUuid::createUuid(), QStringLiteral("/p/photo.jpg"), QStringLiteral("jpg"));
    AssetMetadata record;
    record.pixelWidth = 4000;
    record.pixelHeight = 3000;
    record.extendedMetadata.edit().setCaptureClock(QStringLiteral("2024:05:01 10:20:30"));
    record.extendedMetadata.edit().setMake(QStringLiteral("Canon"));
    photo.setMetadata(record);
    ImageAsset written(QUuid::createUuid(), QStringLiteral("/p/written.jpg"), QStringLiteral("jpg"));
    written.setFileStamp(FileStamp { 10, 1 });
    library.assets.set({ photo, written });
    verdicts.insert(photo.path(), FileState::replaced());
    verdicts.insert(written.path(), FileState::changed());
    ownWrites.insert(written.path());
    const FileIdentity savedAnew { QStringLiteral("vol-1"), 7 };
    identities.insert(photo.path(), savedAnew);
    PhotoFingerprint print;
    print.captureClock = QStringLiteral("2024:05:01 10:20:30");
    print.make = QStringLiteral("canon ");
    print.width = 3000;
    print.height = 4000;
    fingerprintNow = print;

    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_TRUE(library.changedIDs->isEmpty());
    EXPECT_EQ(library.fileNotes->value(photo.id()), FileNote::changed());
    EXPECT_FALSE(library.fileNotes->contains(written.id()));
    // The application's own write is adopted; a changed photo gets no first
    // stamp until its changes are read.
    EXPECT_EQ(library.item(written.id())->fileStamp(), (FileStamp { 1000.5, 42 }));
    EXPECT_FALSE(library.item(photo.id())->fileStamp());
    EXPECT_EQ(library.sameFileVerdicts.value(photo.id()), (SameFileVerdict { 7, true }));
    // The photo saved anew is the item's file now, under its new identity.
    EXPECT_EQ(library.item(photo.id())->identity(), savedAnew);

    // Another picture at the path stays a replacement, and the item keeps the
    // identity it had; the cached answer is used while the file stays.
    const FileIdentity another { QStringLiteral("vol-1"), 8 };
    identities.insert(photo.path(), another);
    library.sameFileVerdicts.insert(photo.id(), SameFileVerdict { 8, false });
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_EQ(library.changedIDs.get(), ImageLibrary::IDSet { photo.id() });
    EXPECT_EQ(library.item(photo.id())->identity(), savedAnew);
}

// The cached answer belongs to the file it was computed for: another file
// (another number) now at the path is compared afresh, whatever was cached.
TEST_F(FileCheckRunTest, AnotherFileAtThePathIsComparedAgain)
{
    ImageAsset photo = photoTakenAt(QStringLiteral("2024:05:01 10:20:30"));
    library.assets.set({ photo });
    verdicts.insert(photo.path(), FileState::replaced());
    PhotoFingerprint same;
    same.captureClock = QStringLiteral("2024:05:01 10:20:30");
    same.width = 4000;
    same.height = 3000;
    PhotoFingerprint other = same;
    other.captureClock = QStringLiteral("2025:01:01 00:00:00");

    const std::optional<FileOrigin> born100 = FileOrigin { FileOrigin::Kind::birth, 100 };
    const std::optional<FileOrigin> born200 = FileOrigin { FileOrigin::Kind::birth, 200 };
    struct Case {
        bool cached;
        quint64 inode;
        std::optional<FileOrigin> origin;
        bool sameNow;
    };
    const Case cases[] = {
        { true, 8, std::nullopt, false },
        { false, 9, std::nullopt, true },
        // The cached file's number given to a new file.
        { true, 7, born200, false },
    };
    for (const Case& c : cases) {
        library.sameFileVerdicts.insert(photo.id(), SameFileVerdict { 7, c.cached, born100 });
        identities.insert(photo.path(), FileIdentity { QStringLiteral("vol-1"), c.inode, c.origin });
        fingerprintNow = c.sameNow ? same : other;
        library.checkMissingFiles(std::nullopt, Mode::always);
        settle();
        EXPECT_EQ(library.changedIDs->contains(photo.id()), !c.sameNow) << c.inode;
        EXPECT_EQ(
            library.sameFileVerdicts.value(photo.id()), (SameFileVerdict { c.inode, c.sameNow, c.origin }))
            << c.inode;
    }
}

// A picture written over in place keeps the item's file number: the same
// photo saved again, or a file that cannot be read yet, is changed; another
// picture copied over it is a replacement. The answer holds while the file
// keeps its stamp.
TEST_F(FileCheckRunTest, AnotherPictureWrittenOverThePhotoInPlaceIsAReplacement)
{
    ImageAsset photo = photoTakenAt(QStringLiteral("2024:05:01 10:20:30"));
    const FileIdentity file { QStringLiteral("vol-1"), 7 };
    photo.setIdentity(file);
    library.assets.set({ photo });
    verdicts.insert(photo.path(), FileState::changed());
    identities.insert(photo.path(), file);
    PhotoFingerprint same;
    same.captureClock = QStringLiteral("2024:05:01 10:20:30");
    same.width = 4000;
    same.height = 3000;
    PhotoFingerprint other = same;
    other.captureClock = QStringLiteral("2025:08:09 16:30:00");
    const struct {
        const char* name;
        std::optional<PhotoFingerprint> now;
        bool replaced;
    } cases[] = {
        { "the same photo", same, false },
        { "another picture", other, true },
        { "not readable", std::nullopt, false },
    };
    for (const auto& c : cases) {
        library.sameFileVerdicts.remove(photo.id());
        fingerprintNow = c.now;
        library.checkMissingFiles(std::nullopt, Mode::always);
        settle();
        EXPECT_EQ(library.changedIDs->contains(photo.id()), c.replaced) << c.name;
        EXPECT_EQ(library.fileNotes->contains(photo.id()), !c.replaced) << c.name;
        EXPECT_EQ(library.sameFileVerdicts.value(photo.id()),
            SameFileVerdict::of(file, !c.replaced, FileStamp { 1000.5, 42 }))
            << c.name;
    }
    // The same stamp: the answer is kept, the file is not read again.
    fingerprintNow = same;
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_FALSE(library.changedIDs->contains(photo.id()));
    library.sameFileVerdicts.insert(photo.id(), SameFileVerdict::of(file, false, FileStamp { 1000.5, 42 }));
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_TRUE(library.changedIDs->contains(photo.id()));
}

TEST_F(FileCheckRunTest, ChangesMadeOutsideAreToldOnceWithTheirFile)
{
    const ImageAsset a = add(QStringLiteral("/p/a.jpg"));
    const ImageAsset b = add(QStringLiteral("/p/b.jpg"));
    QList<FileStateMerge::Outside> told;
    const NotificationCenter::Token observer = NotificationCenter::shared().observe(
        QStringLiteral("VT.outsideChanges"), nullptr, [&](const Notification& n) {
            if (n.sender == &library)
                told << n.userInfo.value(QStringLiteral("outside")).value<FileStateMerge::Outside>();
        });

    // A first look counts nothing, even for a file that is missing then.
    verdicts.insert(b.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { b.id() });
    EXPECT_EQ(UnreachableFiles::shared().reason(b.path()), QStringLiteral("File not found"));

    // a deleted, b put back: one notice, one status line.
    verdicts.clear();
    verdicts.insert(a.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().deleted, 1);
    EXPECT_EQ(told.first().putBack, 1);
    EXPECT_TRUE(library.transientStatus->has_value());
    EXPECT_EQ(UnreachableFiles::shared().reason(a.path()), QStringLiteral("File not found"));
    EXPECT_FALSE(UnreachableFiles::shared().reason(b.path()));

    // A rename is followed, and told with both names.
    told.clear();
    verdicts.clear();
    verdicts.insert(a.path(), FileState::moved(QStringLiteral("/p/renamed.jpg")));
    library.checkMissingFiles(ImageLibrary::IDSet { a.id() }, Mode::always);
    settle();
    EXPECT_EQ(library.item(a.id())->path(), QStringLiteral("/p/renamed.jpg"));
    EXPECT_TRUE(library.followedSinceSave.contains(a.id()));
    EXPECT_EQ(
        library.transientStatus.get(), QStringLiteral("“a.jpg” renamed to “renamed.jpg” outside Vantorelle"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().renamed, 1);
    NotificationCenter::shared().removeObserver(observer);
}

// Where the watcher saw a file renamed to, the item follows only when the file
// there is its own and it may be followed; otherwise the file is judged as
// any other.
TEST_F(FileCheckRunTest, AFileSeenRenamedIsFollowedWhenItIsTheItemsOwn)
{
    const QString volume = QStringLiteral("vol-1");
    const FileOrigin born { FileOrigin::Kind::birth, 100 };
    const FileOrigin bornLater { FileOrigin::Kind::birth, 200 };
    // What the fake disk gives for every file, and another.
    const FileStamp seenStamp { 1000.5, 42 };
    const FileStamp otherStamp { 900.0, 42 };
    struct Case {
        const char* name;
        std::optional<FileIdentity> identity;
        std::optional<FileIdentity> atNewPath;
        bool declined;
        bool followed;
        std::optional<FileStamp> stamp = std::nullopt;
    };
    const std::vector<Case> cases {
        { "same", FileIdentity { volume, 1, born }, FileIdentity { volume, 1, born }, false, true },
        { "another file took the name", FileIdentity { volume, 2, born }, FileIdentity { volume, 99, born },
            false, false },
        { "gone again", FileIdentity { volume, 3, born }, std::nullopt, false, false },
        { "same number on another drive", FileIdentity { volume, 4, born }, FileIdentity { "vol-2", 4, born },
            false, false },
        { "no identity recorded", std::nullopt, FileIdentity { volume, 5, born }, false, false },
        { "relocation declined", FileIdentity { volume, 6, born }, FileIdentity { volume, 6, born }, true,
            false },
        { "a new file given the number", FileIdentity { volume, 7, born },
            FileIdentity { volume, 7, bornLater }, false, false, seenStamp },
        { "stored without origin, the recorded stamp", FileIdentity { volume, 8 },
            FileIdentity { volume, 8, born }, false, true, seenStamp },
        { "stored without origin, another stamp", FileIdentity { volume, 9 },
            FileIdentity { volume, 9, born }, false, false, otherStamp },
    };
    QList<ImageAsset> items;
    QHash<QUuid, QString> renamedTo;
    ImageLibrary::Items all;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(i);
        ImageAsset item(QUuid::createUuid(), path, QStringLiteral("jpg"));
        item.setIdentity(cases[i].identity);
        item.setFileStamp(cases[i].stamp);
        item.setRelocationDeclined(cases[i].declined);
        items << item;
        all << item;
        renamedTo.insert(item.id(), QStringLiteral("/p/renamed%1.jpg").arg(i));
        if (cases[i].atNewPath)
            identities.insert(renamedTo.value(item.id()), *cases[i].atNewPath);
        // What a search by number would not find in time.
        verdicts.insert(path, FileState::missing());
    }
    library.assets.set(all);
    ImageLibrary::IDSet ids;
    for (const ImageAsset& item : std::as_const(items))
        ids.insert(item.id());
    run->checkRenamedFiles(ids, renamedTo);
    settle();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ImageAsset& was = items[qsizetype(i)];
        const Case& c = cases[i];
        EXPECT_EQ(library.item(was.id())->path(), c.followed ? renamedTo.value(was.id()) : was.path())
            << c.name;
        EXPECT_EQ(library.missingIDs->contains(was.id()), !c.followed) << c.name;
        // A followed file needs no other look.
        EXPECT_EQ(classified.contains(was.path()), !c.followed) << c.name;
    }
}

TEST_F(FileCheckRunTest, ARenameToldDuringARunReachesItsFollowUp)
{
    ImageAsset a(QUuid::createUuid(), QStringLiteral("/p/a.jpg"), QStringLiteral("jpg"));
    a.setIdentity(FileIdentity { QStringLiteral("vol-1"), 1, FileOrigin { FileOrigin::Kind::birth, 100 } });
    library.assets.set({ a });
    identities.insert(QStringLiteral("/p/c.jpg"), *a.identity());
    verdicts.insert(a.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_TRUE(run->running());
    run->checkRenamedFiles(ImageLibrary::IDSet { a.id() }, { { a.id(), QStringLiteral("/p/c.jpg") } });
    settle();
    EXPECT_EQ(run->runsStarted(), 2);
    EXPECT_EQ(library.item(a.id())->path(), QStringLiteral("/p/c.jpg"));
    EXPECT_TRUE(library.missingIDs->isEmpty());
}

TEST_F(FileCheckRunTest, AnItemRenamedDuringARunIsCheckedAgain)
{
    const ImageAsset a = add(QStringLiteral("/p/a.jpg"));
    verdicts.insert(a.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    // The look at the files is done; the application renames the file now.
    std::function<void()> look = std::move(jobs.front());
    jobs.pop_front();
    look();
    ImageAsset renamed(a.id(), QStringLiteral("/p/b.jpg"), QStringLiteral("jpg"));
    library.assets.set({ renamed });
    settle();
    EXPECT_EQ(run->runsStarted(), 2);
    EXPECT_EQ(classified.last(), QStringLiteral("/p/b.jpg"));
    EXPECT_TRUE(library.missingIDs->isEmpty());
}

TEST_F(FileCheckRunTest, AFileStillSearchedForKeepsItsVerdictUntilTheWalkHasNews)
{
    const ImageAsset gone = add(QStringLiteral("/p/gone.jpg"));
    const ImageAsset moved = add(QStringLiteral("/p/moved.jpg"));
    const ImageAsset other = add(QStringLiteral("/p/other.jpg"));
    verdicts.insert(gone.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    ASSERT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { gone.id() });

    // Two files' numbers are being looked for on their drive: a full run
    // decides only the third, and neither of them is taken for missing.
    verdicts.clear();
    verdicts.insert(gone.path(), FileState::searching());
    verdicts.insert(moved.path(), FileState::searching());
    verdicts.insert(other.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_EQ(library.missingIDs.get(), (ImageLibrary::IDSet { gone.id(), other.id() }));
    EXPECT_EQ(run->runsStarted(), 2);
    ASSERT_EQ(walkNews.size(), 1u);

    // The walk has news: those two are looked at again, and only they.
    classified.clear();
    verdicts.insert(gone.path(), FileState::missing());
    verdicts.insert(moved.path(), FileState::moved(QStringLiteral("/q/moved.jpg")));
    const std::function<void()> news = std::move(walkNews.front());
    walkNews.clear();
    news();
    // The news hands its check to the main thread.
    QCoreApplication::sendPostedEvents();
    settle();
    EXPECT_EQ(run->runsStarted(), 3);
    EXPECT_EQ(classified, (QStringList { gone.path(), moved.path() }));
    EXPECT_EQ(library.item(moved.id())->path(), QStringLiteral("/q/moved.jpg"));
    EXPECT_EQ(library.missingIDs.get(), (ImageLibrary::IDSet { gone.id(), other.id() }));
    EXPECT_TRUE(walkNews.empty());
}

TEST_F(FileCheckRunTest, MissingFilesOnAShareThatDroppedOutAreOffline)
{
    ImageLibrary::Items items;
    for (int i = 0; i < 10; ++i)
        items << ImageAsset(
            QUuid::createUuid(), kShare + QStringLiteral("/%1.jpg").arg(i), QStringLiteral("jpg"));
    library.assets.set(items);
    for (const ImageAsset& item : std::as_const(items))
        verdicts.insert(item.path(), FileState::missing());
    shareAnswers = false;
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_TRUE(library.missingIDs->isEmpty());
    EXPECT_EQ(library.fileNotes->value(items.first().id()), FileNote::offline(QStringLiteral("nas")));
    EXPECT_TRUE(pauses.isEmpty());

    // Answering: ten missing files are confirmed after the pause.
    shareAnswers = true;
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_EQ(pauses, QList<double> { 4.0 });
    EXPECT_EQ(library.missingIDs->size(), 10);
}

TEST_F(FileCheckRunTest, AFileBackWhereItWasBeforeAMoveToAnotherDriveIsFollowedBack)
{
    const ImageAsset item = movedAwayAndBack(QStringLiteral("/p/a.jpg"), QStringLiteral("/media/card/a.jpg"));
    const ImageAsset gone = add(QStringLiteral("/p/gone.jpg"));
    verdicts.insert(gone.path(), FileState::missing());
    // Checked once while the file was still on the card.
    verdicts.remove(item.path());
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    verdicts.insert(item.path(), FileState::missing());
    int outsideNotices = 0;
    const NotificationCenter::Token observer
        = NotificationCenter::shared().observe(QString::fromLatin1(FileCheckRun::outsideChangesName), nullptr,
            [&](const Notification&) { ++outsideNotices; });
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    NotificationCenter::shared().removeObserver(observer);

    const ImageAsset* now = library.item(item.id());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->path(), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(now->identity(), identityAt(QStringLiteral("/p/a.jpg")));
    EXPECT_EQ(now->fileStamp(), (FileStamp { 1000.5, 42 }));
    EXPECT_EQ(library.missingIDs.get(), QSet<QUuid> { gone.id() });
    EXPECT_TRUE(library.followedSinceSave.contains(item.id()));
    // Told as followed back, never as deleted outside.
    EXPECT_EQ(library.transientStatus.get(),
        QStringLiteral("“a.jpg” was moved back to where it was; the catalog follows it."));
    EXPECT_EQ(outsideNotices, 0);
}

TEST_F(FileCheckRunTest, SeveralFilesMovedBackAreCounted)
{
    const ImageAsset a = movedAwayAndBack(QStringLiteral("/p/a.jpg"), QStringLiteral("/media/card/a.jpg"));
    const ImageAsset b = movedAwayAndBack(QStringLiteral("/p/b.jpg"), QStringLiteral("/media/card/b.jpg"));
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_EQ(library.item(a.id())->path(), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(library.item(b.id())->path(), QStringLiteral("/p/b.jpg"));
    EXPECT_TRUE(library.missingIDs->isEmpty());
    EXPECT_EQ(library.transientStatus.get(),
        QStringLiteral("2 files were moved back to where they were; the catalog follows them."));
}

TEST_F(FileCheckRunTest, AFileThatIsNotTheOneThatLeftIsNotFollowedBack)
{
    const QString from = QStringLiteral("/p/a.jpg");
    const QString path = QStringLiteral("/media/card/a.jpg");
    const struct {
        const char* what;
        QPair<qint64, double> atFrom;
    } cases[] = {
        { "another size", { 43, 1000.5 } },
        { "another time", { 42, 1003.0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library.assets.set({});
        const ImageAsset item = movedAwayAndBack(from, path);
        files.insert(from, c.atFrom);
        library.checkMissingFiles(std::nullopt, Mode::always);
        settle();
        EXPECT_EQ(library.item(item.id())->path(), path);
        EXPECT_TRUE(library.missingIDs->contains(item.id()));
    }

    // A trail that leads to where the item already is leads nowhere.
    library.assets.set({});
    const ImageAsset here = movedAwayAndBack(path, path);
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_TRUE(library.missingIDs->contains(here.id()));
    EXPECT_FALSE(library.transientStatus.get());
}

// The status line of a drive gone away is given when the news is new: not
// again while nothing else was told since, again once the drive came back.
TEST_F(FileCheckRunTest, ADriveThatStaysAwayIsToldOnce)
{
    const ImageAsset a = add(kShare + QStringLiteral("/a.jpg"));
    QStringList flashed;
    const Subscription log = library.transientStatus.subscribe(
        [&](const std::optional<QString>& text) {
            if (text)
                flashed << *text;
        },
        Published<std::optional<QString>>::Start::skipCurrentValue);
    const auto check = [&](bool answers, const std::optional<FileState>& verdict) {
        shareAnswers = answers;
        verdicts.clear();
        if (verdict)
            verdicts.insert(a.path(), *verdict);
        flashed.clear();
        library.checkMissingFiles(std::nullopt, Mode::always);
        settle();
        return flashed;
    };
    const QString away = QStringLiteral(
        "The drive “nas” is not connected. 1 file on it will be available again when it is reconnected.");

    EXPECT_EQ(check(true, std::nullopt), QStringList());
    EXPECT_EQ(check(false, FileState::missing()), QStringList { away });
    EXPECT_EQ(check(false, FileState::missing()), QStringList());
    // The share answers without the file, which counts as no change; when it
    // drops out again the news is the same as last told.
    EXPECT_EQ(check(true, FileState::missing()), QStringList());
    ASSERT_TRUE(library.missingIDs->contains(a.id()));
    EXPECT_EQ(check(false, FileState::missing()), QStringList());
    ASSERT_EQ(library.fileNotes->value(a.id()), FileNote::offline(QStringLiteral("nas")));
    // Back, then away again: both told.
    EXPECT_EQ(check(true, std::nullopt), QStringList { QStringLiteral("Drive connected: nas (1 item)") });
    EXPECT_EQ(check(false, FileState::missing()), QStringList { away });
}

// A file whose relocation the user declined is not followed to a new place.
TEST_F(FileCheckRunTest, AnItemWhoseRelocationWasDeclinedIsNotFollowed)
{
    ImageAsset declined(QUuid::createUuid(), QStringLiteral("/p/declined.jpg"), QStringLiteral("jpg"));
    declined.setRelocationDeclined(true);
    const ImageAsset plain(QUuid::createUuid(), QStringLiteral("/p/plain.jpg"), QStringLiteral("jpg"));
    library.assets.set({ declined, plain });
    verdicts.insert(declined.path(), FileState::moved(QStringLiteral("/q/declined.jpg")));
    verdicts.insert(plain.path(), FileState::moved(QStringLiteral("/q/plain.jpg")));
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_EQ(followingAsked.value(declined.path(), true), false);
    EXPECT_EQ(followingAsked.value(plain.path(), false), true);
    EXPECT_EQ(library.item(declined.id())->path(), declined.path());
    EXPECT_EQ(library.missingIDs.get(), ImageLibrary::IDSet { declined.id() });
    EXPECT_EQ(library.item(plain.id())->path(), QStringLiteral("/q/plain.jpg"));
}

// Only a full run says when a share was last looked at: after a scoped run
// over one of its files the share is still due.
TEST_F(FileCheckRunTest, AScopedRunLeavesTheShareDue)
{
    const ImageAsset local = add(QStringLiteral("/p/a.jpg"));
    const ImageAsset shared = add(kShare + QStringLiteral("/b.jpg"));
    library.checkMissingFiles(ImageLibrary::IDSet { shared.id() }, Mode::always);
    settle();
    EXPECT_EQ(classified, QStringList { shared.path() });
    EXPECT_FALSE(run->lastNetworkCheck().contains(kShare));

    classified.clear();
    now = now.addSecs(5);
    library.checkMissingFiles(std::nullopt, Mode::focus);
    settle();
    EXPECT_EQ(classified, (QStringList { local.path(), shared.path() }));
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_EQ(run->lastNetworkCheck().value(kShare), now);
}

// Drag-outs whose items are still open: the check leaves them alone.
class ShieldingDragOuts : public DragOuts {
public:
    QSet<QUuid> shield;
    int beginDragOut(const QList<QUuid>&) override { return 0; }
    void endDragOut(int, int) override { }
    QSet<QUuid> shielded() const override { return shield; }
};

TEST_F(FileCheckRunTest, ItemsOfAnOpenDragOutAreLeftAlone)
{
    const ImageAsset dragged = add(QStringLiteral("/p/dragged.jpg"));
    const ImageAsset other = add(QStringLiteral("/p/other.jpg"));
    verdicts.insert(dragged.path(), FileState::missing());
    verdicts.insert(other.path(), FileState::missing());
    ShieldingDragOuts dragOuts;
    dragOuts.shield = { dragged.id() };
    library.setDragOuts(&dragOuts);
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_FALSE(classified.contains(dragged.path()));
    EXPECT_EQ(library.missingIDs.get(), QSet<QUuid> { other.id() });

    // Once the drag-out is settled the next check looks at it again.
    dragOuts.shield.clear();
    library.checkMissingFiles(QSet<QUuid> { dragged.id() }, Mode::always);
    settle();
    library.setDragOuts(nullptr);
    EXPECT_TRUE(classified.contains(dragged.path()));
    EXPECT_TRUE(library.missingIDs->contains(dragged.id()));
}

// A drag-out begun, or the trail dropped, while the run looked at the files:
// the item is not followed back.
TEST_F(FileCheckRunTest, AnItemDraggedOutOrWithoutItsTrailMeanwhileIsNotFollowedBack)
{
    ShieldingDragOuts dragOuts;
    library.setDragOuts(&dragOuts);
    const ImageAsset dragged
        = movedAwayAndBack(QStringLiteral("/p/a.jpg"), QStringLiteral("/media/card/a.jpg"));
    const ImageAsset untrailed
        = movedAwayAndBack(QStringLiteral("/p/b.jpg"), QStringLiteral("/media/card/b.jpg"));
    const ImageAsset followed
        = movedAwayAndBack(QStringLiteral("/p/c.jpg"), QStringLiteral("/media/card/c.jpg"));
    library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_EQ(jobs.size(), 1u);
    jobs.front()();
    jobs.pop_front();
    dragOuts.shield = { dragged.id() };
    library.crossDiskTrails.remove(untrailed.id());
    settle();
    library.setDragOuts(nullptr);

    EXPECT_EQ(library.item(dragged.id())->path(), dragged.path());
    EXPECT_EQ(library.item(untrailed.id())->path(), untrailed.path());
    EXPECT_EQ(library.item(followed.id())->path(), QStringLiteral("/p/c.jpg"));
    EXPECT_EQ(library.transientStatus.get(),
        QStringLiteral("“c.jpg” was moved back to where it was; the catalog follows it."));

    // Shielded when the run starts: not looked at at all.
    dragOuts.shield = { dragged.id() };
    library.setDragOuts(&dragOuts);
    classified.clear();
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    library.setDragOuts(nullptr);
    EXPECT_FALSE(classified.contains(dragged.path()));
    EXPECT_EQ(library.item(dragged.id())->path(), dragged.path());
}

// An item whose drag-out began while the run looked at it: the run's verdict
// is dropped, and a full run does not carry an earlier one over either.
TEST_F(FileCheckRunTest, AnItemDraggedOutDuringTheRunKeepsNoVerdict)
{
    ShieldingDragOuts dragOuts;
    library.setDragOuts(&dragOuts);
    const ImageAsset dragged = add(QStringLiteral("/p/dragged.jpg"));
    const ImageAsset other = add(QStringLiteral("/p/other.jpg"));
    verdicts.insert(dragged.path(), FileState::missing());
    verdicts.insert(other.path(), FileState::missing());
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    ASSERT_EQ(library.missingIDs.get(), (QSet<QUuid> { dragged.id(), other.id() }));

    library.checkMissingFiles(std::nullopt, Mode::always);
    ASSERT_EQ(jobs.size(), 1u);
    jobs.front()();
    jobs.pop_front();
    dragOuts.shield = { dragged.id() };
    settle();
    library.setDragOuts(nullptr);
    EXPECT_EQ(library.missingIDs.get(), QSet<QUuid> { other.id() });
}

// Dragged-out items still being settled are waited for until their deadline.
TEST_F(FileCheckRunTest, DraggedOutMovesAreWaitedForUntilTheirDeadline)
{
    const ImageAsset kept = add(QStringLiteral("/p/kept.jpg"));
    const QUuid gone = QUuid::createUuid();
    library.pendingDragOutMoveIDs = { kept.id(), gone };
    library.pendingDragOutMoveDeadline = now.addSecs(10);
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_EQ(library.pendingDragOutMoveIDs, QSet<QUuid> { kept.id() })
        << "an item no longer there is dropped";

    now = now.addSecs(11);
    library.checkMissingFiles(std::nullopt, Mode::always);
    settle();
    EXPECT_TRUE(library.pendingDragOutMoveIDs.isEmpty()) << "past the deadline nothing is waited for";
}

// A look under way stops at its next file once its run has ended, as when the
// catalog closes for a quit: nothing it would find is wanted, and the quit
// waited for it.
TEST_F(FileCheckRunTest, ALookStopsOnceItsRunHasEnded)
{
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << add(QStringLiteral("/p/%1.jpg").arg(i)).path();
    run->checkMissingFiles(std::nullopt, Mode::always);
    whileClassifying = [&](const QString& path) {
        if (path == paths.at(1))
            run.reset();
    };
    ASSERT_EQ(jobs.size(), 1u);
    std::function<void()> look = std::move(jobs.front());
    jobs.pop_front();
    look();
    EXPECT_EQ(classified, paths.mid(0, 2));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace
} // namespace vt
