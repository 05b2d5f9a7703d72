#pragma once

#include "adding/EntryJudge.h"
#include "filestate/FileNumberIndex.h"
#include "platform/FolderReader.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vt {

// Judges the entries of the folders a scan walks on a few threads of its own,
// ahead of the walk, which takes the verdicts one by one in the listing's
// order: a status read costs more than listing the name, and one thread alone
// spends most of a walk waiting on them. The subfolders met are listed ahead
// too, within a bound. A folder's entries are judged in runs; the run the walk
// needs when no thread has begun it is judged on the walk's own thread, and
// while it waits for a helper it judges a run further ahead. Each run handed
// over holds its folder open; while the walk is inside a subfolder the runs of
// the folder around it that were not begun wait, so a walk keeps only a few
// descriptors open however deep it goes. One per walk, used by its thread.
class ScanAhead {
public:
    using Verdict = EntryJudge::Verdict;
    using Names = std::vector<FolderReader::Name>;
    using MakeJudge = std::function<std::unique_ptr<EntryJudge>()>;

    // Entries judged together. A folder's first runs are shorter (1, 2, 4, 8
    // and 16 entries), so that the walk soon meets entries judged ahead.
    static constexpr size_t kRun = 32;
    // The names of the subfolders of a run listed ahead, at most; a listing
    // beyond is left to the walk.
    static constexpr size_t kListedAhead = 65536;

    // `helpers` threads (none: every run is judged by the walk), each judging
    // with a judge of its own; the walk has one more.
    ScanAhead(int helpers, MakeJudge makeJudge);
    // Runs not begun are dropped; those being judged are waited for.
    ~ScanAhead();
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;

    // The entries of one folder, as a walk listed them.
    class Folder;
    std::unique_ptr<Folder> begin(const QString& path, Names names);
    // The verdict of the folder's entry at `index`, each taken once, in
    // order; `fd` is the folder, open while the walk is at that entry.
    Verdict take(Folder& folder, size_t index, int fd);
    // The walk goes into a subfolder: the folder's runs not begun wait.
    void leave(Folder& folder);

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
    // of the walk also lists its subfolders.
    void judge(Run& run, EntryJudge& judge, int fd, bool ahead, bool helper);
    // Hands where files were seen to the file numbers, one helper at a time:
    // the others go on judging rather than wait for the index, and the walk
    // leaves it to them unless it has none.
    void note(std::vector<FileNumberIndex::Seen> seen, bool helper);
    // Hands the run to the helpers; false when the folder cannot be opened for them.
    bool submit(Folder& folder, size_t number, int fd);
    // A run handed over and not begun, the last one first; the lock held.
    std::shared_ptr<Run> stealLocked();

    MakeJudge m_makeJudge;
    std::unique_ptr<EntryJudge> m_own;
    std::mutex m_lock;
    std::condition_variable m_queued;
    std::condition_variable m_judged;
    std::deque<std::shared_ptr<Run>> m_queue;
    bool m_stopping = false;
    std::vector<FileNumberIndex::Seen> m_seen;
    bool m_noting = false;
    size_t m_ahead = 0;
    std::vector<std::thread> m_helpers;
};

class ScanAhead::Folder {
    friend class ScanAhead;
    QString m_path;
    Names m_names;
    // By run number: the runs handed to the helpers and the one being taken.
    std::vector<std::shared_ptr<Run>> m_runs;
    // The run being taken and the first not handed over after it.
    size_t m_taking = 0;
    size_t m_next = 0;
};

} // namespace vt
