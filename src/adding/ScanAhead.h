#pragma once

#include "adding/EntryJudge.h"
#include "filestate/FileNumberIndex.h"
#include "platform/FolderReader.h"
#include "platform/FolderWalk.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace vt {

// Judges the entries of the folders a scan walks on a few threads of its own,
// ahead of the walk, which takes the verdicts one by one in the listing's
// order: a status read costs more than listing the name, and one thread alone
// spends most of a walk waiting on them. The subfolders a helper meets are
// listed and their entries judged too, two levels deep and within bounds, so
// that a tree of small folders keeps all threads busy. A folder's entries are
// judged in runs; the run the walk needs when no thread has begun it is
// judged on the walk's own thread, and while it waits for a helper it judges
// a run further ahead. The runs of the folder the walk is in go first; a run
// opens its folder by its path when a helper begins it, and is left to the
// walk when that is no longer the folder listed, so runs waiting hold no
// descriptor however deep the walk goes. One per walk, used by its thread.
class ScanAhead {
public:
    using Verdict = EntryJudge::Verdict;
    using Names = std::vector<FolderReader::Name>;
    // A folder's listing, shared with its runs.
    using SharedNames = FolderWalk::Names;
    using MakeJudge = std::function<std::unique_ptr<EntryJudge>()>;

    // Entries judged together. A folder's first runs are shorter (1, 2, 4, 8
    // and 16 entries), so that the walk soon meets entries judged ahead.
    static constexpr size_t kRun = 32;
    // What a run judged ahead holds of its subfolders, at most: the names
    // listed, the entries judged inside them, the levels looked into. What
    // lies beyond is left to the walk.
    static constexpr size_t kListedAhead = 65536;
    static constexpr size_t kJudgedAhead = 4096;
    static constexpr int kLevelsAhead = 2;

    // `helpers` threads (none: every run is judged by the walk), each judging
    // with a judge of its own; the walk has one more.
    ScanAhead(int helpers, MakeJudge makeJudge);
    // Runs not begun are dropped; those being judged are waited for.
    ~ScanAhead();
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;

    // The verdicts of a folder's first entries, judged ahead with the
    // listing of the folder it names.
    struct Inside {
        dev_t device = 0;
        ino_t inode = 0;
        std::vector<Verdict> first;
    };
    // The entries of one folder, as a walk listed them from the folder open
    // as `fd`, and what was judged of them ahead, used when it was judged of
    // that folder.
    class Folder;
    std::unique_ptr<Folder> begin(const QString& path, int fd, SharedNames names, Inside inside);
    // The verdict of the folder's entry at `index`, each taken once, in
    // order; `fd` is the folder, open while the walk is at that entry.
    Verdict take(Folder& folder, size_t index, int fd);

    // A few, fewer on a machine with few processors.
    static int defaultHelpers();

    // The run holding a folder's entry, and the first entry of a run.
    static size_t runOf(size_t index);
    static size_t firstOf(size_t run);

private:
    struct Run;
    std::shared_ptr<Run> makeRun(const Folder& folder, size_t number) const;

    void help();
    // Judges a run, and notes where its files were seen; a run judged ahead
    // of the walk also lists its subfolders and judges their first entries.
    void judge(Run& run, EntryJudge& judge, int fd, bool ahead, bool helper);
    // What a run has taken of the bounds.
    struct Spent {
        size_t listed = 0;
        size_t judged = 0;
    };
    // Lists the subfolder of a verdict and judges its entries, as far as the
    // bounds let it, from the first on.
    void lookInto(Verdict& verdict, const QByteArray& name, EntryJudge& judge, int fd, int level,
        Spent& spent, std::vector<FileNumberIndex::Seen>& seen);
    // Hands where files were seen to the file numbers, one helper at a time:
    // the others go on judging rather than wait for the index, and the walk
    // leaves it to them unless it has none.
    void note(std::vector<FileNumberIndex::Seen> seen, bool helper);
    // Hands the runs after the one being taken to the helpers, after the
    // folder's others and before those of the folders around it.
    void submit(Folder& folder, size_t number);
    // A run handed over and not begun, the last one first; the lock held.
    std::shared_ptr<Run> stealLocked();
    // Judges a run handed over, on its folder opened by its path; false when
    // that is no longer the folder listed.
    bool judgeAway(Run& run, EntryJudge& judge, bool helper);

    MakeJudge m_makeJudge;
    std::unique_ptr<EntryJudge> m_own;
    std::mutex m_lock;
    std::condition_variable m_queued;
    std::condition_variable m_judged;
    std::deque<std::shared_ptr<Run>> m_queue;
    bool m_stopping = false;
    // Helpers waiting for a run, and whether the walk waits for one being judged.
    size_t m_idle = 0;
    bool m_walkWaits = false;
    std::vector<FileNumberIndex::Seen> m_seen;
    bool m_noting = false;
    size_t m_ahead = 0;
    std::vector<std::thread> m_helpers;
};

class ScanAhead::Folder {
    friend class ScanAhead;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    SharedNames m_names;
    // By run number: the runs handed to the helpers and the one being taken.
    std::vector<std::shared_ptr<Run>> m_runs;
    // The first run not handed over after the one being taken.
    size_t m_next = 0;
};

} // namespace vt
