#pragma once

#include "platform/MountTable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

class OwnFileChanges;

// Watches a few folders of one catalog, and everything below them, for changes
// made by other programs (inotify, one watch per folder); a file in the list is
// watched on its own, in its folder, without the folder's other files. Changes
// are gathered for `latency` seconds after the first one and handed to the
// owner on the main thread as one set of changed paths, with the renames whose
// old and new names were both seen; lost events (a full queue, a watch that
// could not be set or was lost) hand over nothing instead, meaning "look at
// everything again". The metadata tool's scratch files, catalog packages and
// the paths the application itself is changing are dropped first. The reading
// runs on a thread of its own; the handler runs on the main thread and never
// after stop().
class FolderWatcher {
public:
    // A file or folder given another name or moved within the watched folders.
    struct Rename {
        QString from;
        QString to;
        bool operator==(const Rename&) const = default;
    };

    // A set of changed paths, or none: look at everything again. The renames,
    // in the order they happened, are among the changed paths.
    using Handler
        = std::function<void(const std::optional<QSet<QString>>& paths, const QList<Rename>& renames)>;

    // Larger batches are handed over as "look at everything".
    static constexpr qsizetype kMaxBatch = 20000;
    // Item folders watched at most, besides the roots.
    static constexpr qsizetype kMaxItemFolders = 300;

    struct Seams {
        // Called on the reading thread before each read of the events; tests
        // hold it to let events pile up.
        std::function<void()> beforeRead;
        // The own changes to filter with; empty: the shared record.
        OwnFileChanges* own = nullptr;
    };

    // A running watcher, or none when there are no folders or inotify refuses.
    static std::unique_ptr<FolderWatcher> make(const QStringList& folders, double latency, Handler handler);
    static std::unique_ptr<FolderWatcher> make(
        const QStringList& folders, double latency, Handler handler, Seams seams);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Watches these folders instead, on the same queue of events: changes
    // made meanwhile and the batch being gathered are kept. The watches are
    // set on the reading thread; `done` runs on the main thread once they are,
    // never after stop(). The latest call wins.
    void watch(const QStringList& folders, std::function<void()> done);
    // No delivery after this, not even of a batch already on its way.
    void stop();
    // The folders whose watches are set.
    const QStringList& watchedPaths() const;

    // Paths whose changes never matter: scratch files of the metadata tool,
    // ".DS_Store" files, catalog packages and what is inside them.
    static bool isIgnorable(const QString& path);

    // What a gathered batch becomes: nothing to hand over, these paths, or
    // "look at everything". A rename stays only when both its paths do; one
    // from a path of the application's own changes to a path not among them
    // keeps both.
    struct Batch {
        enum class Kind { nothing, paths, rescan };
        Kind kind = Kind::nothing;
        QSet<QString> paths;
        QList<Rename> renames;
    };
    static Batch sift(
        const QSet<QString>& paths, bool lost, OwnFileChanges& own, const QList<Rename>& renames = {});

    // Where a path is after these renames, applied in order (a folder renamed
    // takes everything below it along); none when none of them touches it.
    static std::optional<QString> renamedPath(const QString& path, const QList<Rename>& renames);

    // Whether an inotify event of a watched folder means changes may be missed
    // from now on: a root gone, moved or unmounted, or any folder's drive
    // unmounted.
    static bool losesEvents(std::uint32_t mask, bool root);

    // The folders and files to watch for these folders or files, shortest
    // first, none inside another: paths on network drives (judged from the
    // mount table alone) and paths that no longer exist are left out. Touches
    // local drives.
    static QStringList folders(const QStringList& paths, const MountTable& table);
    static QStringList folders(const QStringList& paths);

    // The folders of a catalog before they are reduced: the folders of up to
    // 300 items that are no root and lie under none, sorted, then the roots.
    // Text only.
    static QStringList candidateFolders(const QStringList& itemPaths, const QStringList& roots);
    // folders() of the candidates.
    static QStringList watchFolders(const QStringList& itemPaths, const QStringList& roots);

private:
    struct State;
    FolderWatcher() = default;

    std::shared_ptr<State> m_state;
};

} // namespace vt
