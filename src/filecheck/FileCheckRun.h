#pragma once

#include "filestate/CheckedFolders.h"
#include "filestate/FileStamp.h"
#include "filestate/FileState.h"
#include "filestate/FileStateMerge.h"
#include "filestate/NetworkCheckRule.h"
#include "filestate/PhotoFingerprint.h"
#include "filestate/SameFileVerdict.h"
#include "filestate/VolumeTable.h"
#include "library/FileChecking.h"
#include "library/ImageAsset.h"
#include "library/LibraryRelocation.h"
#include "library/MoveTrail.h"
#include "library/OwnFileOperations.h"
#include "platform/FileIdentity.h"
#include "platform/MountTable.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;

// The check run of one catalog: decides for every item (or a given set) what
// became of its file (present, moved, in the Trash, on a drive that is not
// connected, replaced, changed by another program, missing) and publishes the
// outcome in the library: the missing and replaced sets, the notes, the
// unreachable paths, the new paths of followed files, fresh stamps, and one
// status line and one notice about what changed outside the application. One
// run at a time; requests meanwhile fold into one follow-up run. The files
// are looked at and the verdicts merged off the main thread, on copies; the
// result is applied on the main thread. Owned by the catalog's work.
class FileCheckRun : public QObject, public FileChecking {
    Q_OBJECT
public:
    // What a run asks of the disk and the drives; the system's by default.
    struct Disk {
        // `folders` lives for one look at the files.
        std::function<FileState(const QString& path, const std::optional<FileIdentity>& identity,
            const VolumeTable& volumes, bool following, const std::optional<FileStamp>& stamp,
            CheckedFolders& folders)>
            classify;
        // The drives now; only the shares among `itemRoots` are asked whether they answer.
        std::function<VolumeTable(const QSet<QString>& itemRoots)> volumes;
        std::function<MountTable()> mounts;
        // Whether the share at this mount point answers now (a fresh probe).
        std::function<bool(const QString& root)> answersNow;
        std::function<bool(const QString& path)> exists;
        std::function<void(double seconds)> pause;
        // lstat's stamp; none when the path cannot be examined.
        std::function<std::optional<FileStamp>(const QString& path)> stamp;
        std::function<bool(const QString& path, const FileStamp& stamp)> ownWrite;
        std::function<std::optional<PhotoFingerprint>(const QString& path)> fingerprint;
        // Whether a plain file of this size and time (seconds since 1970) is at the path.
        std::function<bool(const QString& path, qint64 size, double modified)> sameFile;
        // The identity of the file at a path; none when it cannot be examined.
        std::function<std::optional<FileIdentity>(const QString& path)> identity;
        std::function<QStringList(const QStringList& itemPaths, const QStringList& roots)> watchFolders;
        // Calls back, on any thread, once the drive walks that searching
        // verdicts wait for have news.
        std::function<void(std::function<void()> done)> whenWalked;
        // Holds the drive walks back while the look asks for files by number,
        // so that one walk answers them all.
        std::function<std::shared_ptr<void>()> holdWalks;

        static Disk system();
    };

    struct Seams {
        Disk disk = Disk::system();
        std::function<QDateTime()> now;
        // Runs a job off the main thread; by default on the global pool.
        std::function<void(std::function<void()>)> background;
    };

    // What the main thread hands to the look at the files.
    struct Snapshot {
        QList<ImageAsset> items;
        std::optional<QSet<QUuid>> only;
        QHash<QString, QDateTime> lastNetworkCheck;
        QDateTime now;
        NetworkCheckRule::Mode mode = NetworkCheckRule::Mode::always;
        QSet<QUuid> notFollowed; // drag-out moves still being settled
        QSet<QUuid> shield; // items in a drag-out or an own file operation: left alone
        QSet<QUuid> writing; // being written or stamped
        QHash<QUuid, SameFileVerdict> verdicts;
        QHash<QUuid, MoveTrail> trails; // items whose files went to another drive
        QStringList roots;
        QHash<QUuid, QString> renamedTo; // where the folder watcher saw the files go
        // Items the last Move to Trash took out of the catalog, as they were.
        QList<ImageAsset> trashed;
        // Set once the run's owner is gone: the look stops at its next item,
        // as nothing it finds is wanted. At a million files a quit otherwise
        // waited seconds for a look at files nobody would hear about.
        std::shared_ptr<const std::atomic<bool>> ended;
    };

    // What the look at the files found.
    struct Found {
        QHash<QUuid, FileState> states; // verdicts other than present
        QHash<QUuid, QString> checked; // every item looked at, with its path then
        std::optional<QStringList> folders; // full runs: the folders to watch
        QHash<QUuid, FileStamp> stamps;
        QHash<QUuid, SameFileVerdict> verdicts;
        // Missing items whose files are back where they were before a move
        // to another drive, with what was read of the files there.
        QHash<QUuid, QString> back;
        QHash<QUuid, LibraryRelocation::KnownFacts> backKnown;
        QSet<QUuid> own;
        QSet<QString> skippedNet;
        QSet<QString> checkedNet;
        // Items whose file is still being looked for by its number: checked again later.
        QSet<QUuid> searching;
        // Trashed items whose own files are back where they were.
        QSet<QUuid> returned;
        // Items whose file at their path is theirs under a new identity: a
        // photo another program saved anew.
        QHash<QUuid, FileIdentity> identities;
    };

    explicit FileCheckRun(ImageLibrary& library);
    FileCheckRun(ImageLibrary& library, Seams seams);
    ~FileCheckRun() override;

    void checkMissingFiles(const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode network) override;
    // The full check once an opened catalog's data is applied. While it runs,
    // full requests that only ask whether time has passed (the window becoming
    // key as it first shows, the share catch-up) are the same look and start
    // no follow-up; requests in `always` mode and scoped ones still do.
    void checkAtOpening();
    void checkRenamedFiles(
        const std::optional<QSet<QUuid>>& only, const QHash<QUuid, QString>& renamedTo) override;
    // Handed to the catalog's stamp adoption, set where the catalog's work is made.
    void adoptStamps(const QSet<QUuid>& ids) override;
    std::function<void(const QSet<QUuid>& ids)> stampAdoption;

    // Hand-overs the catalog's work wires: the folders a full run found to
    // watch, and the shares a run skipped as not yet due.
    std::function<void(const QStringList& folders)> foldersFound;
    std::function<void(const QSet<QString>& skipped, const QHash<QString, QDateTime>& lastChecked)>
        sharesSkipped;

    bool running() const { return m_running; }
    const QHash<QString, QDateTime>& lastNetworkCheck() const { return m_lastNetworkCheck; }
    const QSet<QUuid>& checkedOnce() const { return m_checkedOnce; }
    // Runs started since the run was made, follow-ups included.
    int runsStarted() const { return m_runsStarted; }

    // The look at the files, over a snapshot, whose items it takes and lets
    // go of one by one. Touches the drives: background only.
    static Found look(Snapshot& snapshot, const Disk& disk);
    // The mount point of the network share holding the path; none on a local drive.
    static std::optional<QString> shareRoot(const QString& path, const MountTable& mounts);
    // The share's name as shown for its offline files.
    static QString shareName(const QString& root);

    // The notice posted after a run that saw changes made outside the application.
    static constexpr const char* outsideChangesName = "VT.outsideChanges";
    // How long changes wait to be told with those of files still searched for.
    static constexpr int kLongestHoldMs = 10000;

private:
    void start(const std::optional<QSet<QUuid>>& only, NetworkCheckRule::Mode mode);
    // The file-state values' revisions when a merge began.
    struct Revisions {
        quint64 missing = 0;
        quint64 changed = 0;
        quint64 notes = 0;
    };
    // What the merge found beside its result, off the main thread: whether
    // each value came out as it went in, and every item checked so far.
    struct Outcome {
        Revisions sameAs;
        bool sameMissing = false;
        bool sameChanged = false;
        bool sameNotes = false;
        QSet<QUuid> checkedOnce;
    };
    void merge(const Snapshot& snapshot, Found found, quint64 generation);
    void apply(
        const Snapshot& snapshot, const Found& found, const FileStateMerge::Result& result, Outcome& outcome);
    void followBack(const Found& found);
    // Trashed items whose files are back come back; what to tell of them.
    FileStateMerge::Outside takeBackReturned(const Found& found);
    // Tells the changes once no file checked with them is still searched
    // for by number, so that files gone at once are told at once.
    void holdOrTell(const FileStateMerge::Outside& outside, const Found& found);
    void tellOutside(const FileStateMerge::Outside& outside);
    void startFollowUp();
    // What the run leaves alone now: the library's shield and the items whose
    // own file operation began while it ran.
    QSet<QUuid> shieldNow() const;

    ImageLibrary& m_library;
    Seams m_seams;
    bool m_running = false;
    bool m_openingRunning = false;
    quint64 m_generation = 0;
    // Told to the looks under way when this run ends.
    std::shared_ptr<std::atomic<bool>> m_ended = std::make_shared<std::atomic<bool>>(false);
    int m_runsStarted = 0;
    bool m_pendingFull = false;
    std::optional<NetworkCheckRule::Mode> m_pendingMode;
    QSet<QUuid> m_pendingIDs;
    // Renames seen since the last run started, for the next one.
    QHash<QUuid, QString> m_pendingRenames;
    QHash<QString, QDateTime> m_lastNetworkCheck;
    QSet<QUuid> m_checkedOnce;
    std::optional<QString> m_lastDriveNews;
    std::shared_ptr<OwnFileOperations::Watch> m_ownWork;
    // Changes not told yet, and the items searched for that they wait on.
    FileStateMerge::Outside m_held;
    QSet<QUuid> m_awaited;
    quint64 m_holds = 0;
};

} // namespace vt
