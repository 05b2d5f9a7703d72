#pragma once

#include "filestate/BurstCounter.h"
#include "filestate/FolderWatcher.h"
#include "find/PathIndex.h"
#include "platform/Published.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;

// Follows the changes other programs make to one catalog's files while it is
// open: watches the folders of its items and its access roots (a changed list
// is taken by the running watcher, with no gap), and turns each batch of changed paths into
// a check of the items they touch, or of the whole catalog after lost events
// or a burst of batches; the check is told where renamed items went. Shares
// are not watched: a catch-up check looks at those a check skipped once they
// are due again. Folders are worked out, the watcher made and the paths
// matched off the main thread. Owned by the catalog's work; stops with it.
// Main thread.
class FolderWatching : public QObject {
    Q_OBJECT
public:
    struct Seams {
        // Seconds the watcher gathers events before it hands them over.
        double latency = 1.5;
        // A steady clock in seconds, for the burst count; empty: the system's.
        std::function<double()> clock;
        // The wall clock of the catch-up; empty: the system's.
        std::function<QDateTime()> now;
        // Whether the application is in front; empty: asks Qt.
        std::function<bool()> active;
    };

    // The catch-up comes no sooner than this.
    static constexpr int kShortestCatchUpMs = 1000;

    explicit FolderWatching(ImageLibrary& library);
    FolderWatching(ImageLibrary& library, Seams seams);
    ~FolderWatching() override;

    // Works out the folders of the items and roots off the main thread, then
    // applies them.
    void restart();
    // Watches these folders, and the files of the last Move to Trash that
    // another program or an undo may put back where no folder watched covers
    // them: nothing happens when the watcher watches them already or is being
    // made for them.
    void applyWatchFolders(const QStringList& folders);
    void stop();
    // The folders watched now; empty when nothing is watched.
    QStringList watched() const;
    // A watcher is being made, or given other folders.
    bool starting() const { return m_starting.has_value(); }

    // Handles one delivery: the set of changed paths, or none for everything,
    // and the renames seen among them, which the check is told of.
    void changed(const std::optional<QSet<QString>>& paths, const QList<FolderWatcher::Rename>& renames = {});

    // Arms the catch-up for the shares a check skipped, at the earliest moment
    // one of them is due; nothing changes when none of them was checked before.
    void scheduleNetworkCatchUp(const QSet<QString>& skipped, const QHash<QString, QDateTime>& lastChecked);
    // The armed catch-up (tests read its interval and may fire it early).
    QTimer& catchUpTimer() { return m_catchUp; }

private:
    // The files of the last Move to Trash not yet back, outside `folders`.
    QStringList awaitedFiles(const QStringList& folders) const;
    // The awaited files, and those no longer awaited that `folders` do not
    // cover: an undo puts a file back after it leaves the awaited list, and
    // its folders are worked out again only at the next restart.
    QStringList filesToWatch(const QStringList& folders);
    void watchExactly(const QStringList& paths);

    ImageLibrary& m_library;
    Seams m_seams;
    std::unique_ptr<FolderWatcher> m_watcher;
    std::optional<QStringList> m_starting;
    // The folders last applied, before the awaited files are added; none
    // before the first and after stop().
    std::optional<QStringList> m_folders;
    QStringList m_awaited;
    QStringList m_noLongerAwaited;
    Subscription m_undo;
    bool m_awaitedQueued = false;
    quint64 m_foldersRun = 0;
    // The items' path index and the revision of the items it was built for.
    std::optional<std::pair<std::uint64_t, std::shared_ptr<const PathIndex<QUuid>>>> m_pathIndex;
    BurstCounter m_bursts;
    QTimer m_catchUp;
};

} // namespace vt
