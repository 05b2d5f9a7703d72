#include "adding/ScanAhead.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

// The runs that grow to kRun: 1, 2, 4, 8, 16.
constexpr size_t kGrowing = std::bit_width(ScanAhead::kRun) - 1;
static_assert(size_t(1) << kGrowing == ScanAhead::kRun);

} // namespace

struct ScanAhead::Run {
    // Handed over, a run is queued until a thread begins it; a helper that
    // cannot open its folder leaves it to the walk.
    enum class State { queued, judging, judged, leftToWalk };
    State state = State::judging; // guarded by m_lock once handed over
    // The walk saw it judged: its verdicts are the walk's alone from then on.
    bool ready = false;
    const Folder* owner = nullptr;
    QString folder;
    dev_t device = 0;
    ino_t inode = 0;
    // The folder's listing, shared with the walk, and the run's entries in it.
    SharedNames names;
    size_t first = 0;
    size_t end = 0;
    std::vector<Verdict> verdicts;
};

ScanAhead::ScanAhead(int helpers, MakeJudge makeJudge)
    : m_makeJudge(std::move(makeJudge))
    , m_own(m_makeJudge())
    , m_ahead(size_t(2 * std::max(helpers, 0)))
{
    for (int i = 0; i < helpers; ++i)
        m_helpers.emplace_back([this] { help(); });
}

ScanAhead::~ScanAhead()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_queue.clear();
    }
    m_queued.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
    // What the helpers left.
    note({}, false);
}

int ScanAhead::defaultHelpers()
{
    const int processors = int(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 0, 5);
}

size_t ScanAhead::runOf(size_t index)
{
    if (index < kRun - 1)
        return std::bit_width(index + 1) - 1;
    return kGrowing + (index - (kRun - 1)) / kRun;
}

size_t ScanAhead::firstOf(size_t run)
{
    if (run <= kGrowing)
        return (size_t(1) << run) - 1;
    return kRun - 1 + (run - kGrowing) * kRun;
}

std::unique_ptr<ScanAhead::Folder> ScanAhead::begin(
    const QString& path, int fd, SharedNames names, Inside inside)
{
    auto folder = std::make_unique<Folder>();
    folder->m_path = path;
    struct stat info { };
    if (::fstat(fd, &info) == 0) {
        folder->m_device = info.st_dev;
        folder->m_inode = info.st_ino;
    }
    folder->m_names = std::move(names);
    const size_t count = folder->m_names->size();
    folder->m_runs.resize(count == 0 ? 0 : runOf(count - 1) + 1);
    // Judged of the same listing: the folder the walk went into is the one listed ahead.
    if (inside.device != folder->m_device || inside.inode != folder->m_inode || inside.first.size() > count)
        return folder;
    for (size_t number = 0; number < folder->m_runs.size(); ++number) {
        const size_t first = firstOf(number);
        const size_t end = std::min(firstOf(number + 1), count);
        if (end > inside.first.size())
            break;
        auto run = std::make_shared<Run>();
        run->owner = folder.get();
        run->state = Run::State::judged;
        run->verdicts.assign(std::make_move_iterator(inside.first.begin() + qsizetype(first)),
            std::make_move_iterator(inside.first.begin() + qsizetype(end)));
        folder->m_runs[number] = std::move(run);
    }
    return folder;
}

std::shared_ptr<ScanAhead::Run> ScanAhead::makeRun(const Folder& folder, size_t number) const
{
    auto run = std::make_shared<Run>();
    run->owner = &folder;
    run->folder = folder.m_path;
    run->device = folder.m_device;
    run->inode = folder.m_inode;
    // Shared, not copied: a copy of each name would be counted again by the
    // walk's thread and the helper's.
    run->names = folder.m_names;
    run->first = firstOf(number);
    run->end = std::min(firstOf(number + 1), folder.m_names->size());
    return run;
}

void ScanAhead::submit(Folder& folder, size_t number)
{
    folder.m_next = std::max(folder.m_next, number + 1);
    const size_t last = std::min(folder.m_runs.size(), number + 1 + m_ahead);
    if (folder.m_next >= last)
        return;
    size_t wake = 0;
    {
        std::lock_guard guard(m_lock);
        // The folder the walk is in comes first: after its own runs, and
        // after runs already begun, which the helpers pass over.
        auto at = m_queue.begin();
        while (at != m_queue.end() && ((*at)->owner == &folder || (*at)->state != Run::State::queued))
            ++at;
        for (; folder.m_next < last; ++folder.m_next) {
            std::shared_ptr<Run>& run = folder.m_runs[folder.m_next];
            if (run)
                continue;
            run = makeRun(folder, folder.m_next);
            run->state = Run::State::queued;
            at = m_queue.insert(at, run) + 1;
            ++wake;
        }
        // Only helpers waiting, one a run: waking the others costs the walk
        // a system call each and finds them nothing to do.
        wake = std::min(wake, m_idle);
    }
    for (; wake > 0; --wake)
        m_queued.notify_one();
}

void ScanAhead::judge(Run& run, EntryJudge& judge, int fd, bool ahead, bool helper)
{
    run.verdicts.reserve(run.end - run.first);
    // A file that moves later is found again by its number.
    std::vector<FileNumberIndex::Seen> seen;
    seen.reserve(run.end - run.first);
    Spent spent;
    for (size_t i = run.first; i < run.end; ++i) {
        const FolderReader::Name& name = (*run.names)[i];
        Verdict verdict = judge.judge(fd, run.folder, name);
        if (verdict.act == Verdict::Act::add && verdict.seen)
            seen.push_back({ verdict.item->path(), verdict.device, verdict.fileID });
        if (ahead && verdict.act == Verdict::Act::enter)
            lookInto(verdict, name.bytes, judge, fd, 0, spent, seen);
        run.verdicts.push_back(std::move(verdict));
    }
    if (!seen.empty())
        note(std::move(seen), helper);
}

void ScanAhead::lookInto(Verdict& verdict, const QByteArray& name, EntryJudge& judge, int fd, int level,
    Spent& spent, std::vector<FileNumberIndex::Seen>& seen)
{
    if (spent.listed >= kListedAhead)
        return;
    verdict.listed = judge.listAhead(fd, name);
    if (!verdict.listed)
        return;
    const Names& names = verdict.listed->listing.names;
    spent.listed += names.size();
    if (spent.listed > kListedAhead) {
        verdict.listed.reset();
        return;
    }
    // Whole runs from the first entry on, the ones the walk meets first there.
    const size_t room = kJudgedAhead - std::min(spent.judged, kJudgedAhead);
    const size_t count = names.size() <= room ? names.size() : firstOf(runOf(room));
    if (count == 0)
        return;
    // Judged in the folder listed.
    const int inner
        = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info { };
    if (inner >= 0 && ::fstat(inner, &info) == 0 && info.st_dev == verdict.listed->device
        && info.st_ino == verdict.listed->inode) {
        spent.judged += count;
        verdict.first.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            Verdict inside = judge.judge(inner, verdict.path, names[i]);
            if (inside.act == Verdict::Act::add && inside.seen)
                seen.push_back({ inside.item->path(), inside.device, inside.fileID });
            if (inside.act == Verdict::Act::enter && level + 1 < kLevelsAhead)
                lookInto(inside, names[i].bytes, judge, inner, level + 1, spent, seen);
            verdict.first.push_back(std::move(inside));
        }
    }
    if (inner >= 0)
        ::close(inner);
}

bool ScanAhead::judgeAway(Run& run, EntryJudge& judge, bool helper)
{
    // Only the folder the walk listed: by now its path may lead elsewhere.
    const int fd
        = ::open(QFile::encodeName(run.folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    struct stat info { };
    const bool same
        = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == run.device && info.st_ino == run.inode;
    if (same)
        ScanAhead::judge(run, judge, fd, true, helper);
    if (fd >= 0)
        ::close(fd);
    return same;
}

void ScanAhead::note(std::vector<FileNumberIndex::Seen> seen, bool helper)
{
    std::unique_lock guard(m_lock);
    m_seen.insert(m_seen.end(), std::make_move_iterator(seen.begin()), std::make_move_iterator(seen.end()));
    if (m_noting || (!helper && !m_helpers.empty() && !m_stopping))
        return;
    m_noting = true;
    while (!m_seen.empty()) {
        std::vector<FileNumberIndex::Seen> now = std::exchange(m_seen, {});
        guard.unlock();
        FileNumberIndex::shared().note(std::move(now));
        guard.lock();
    }
    m_noting = false;
}

std::shared_ptr<ScanAhead::Run> ScanAhead::stealLocked()
{
    while (!m_queue.empty()) {
        std::shared_ptr<Run> run = std::move(m_queue.back());
        m_queue.pop_back();
        if (run->state == Run::State::queued)
            return run;
    }
    return nullptr;
}

ScanAhead::Verdict ScanAhead::take(Folder& folder, size_t index, int fd)
{
    const size_t number = runOf(index);
    // Keep the helpers busy with the runs after this one.
    if (!m_helpers.empty())
        submit(folder, number);

    std::shared_ptr<Run>& run = folder.m_runs[number];
    if (run && run->ready) {
        // Seen judged before: no lock for the rest of its entries.
    } else if (!run) {
        // Never handed over: no lock.
        run = makeRun(folder, number);
        judge(*run, *m_own, fd, false, false);
        run->state = Run::State::judged;
    } else {
        std::unique_lock guard(m_lock);
        while (run->state != Run::State::judged) {
            if (run->state == Run::State::queued || run->state == Run::State::leftToWalk) {
                // Not begun, or not to be: judged here, in the folder open.
                run->state = Run::State::judging;
                guard.unlock();
                judge(*run, *m_own, fd, false, false);
                guard.lock();
                run->state = Run::State::judged;
                break;
            }
            // A helper is at it: meanwhile one further ahead.
            const std::shared_ptr<Run> other = stealLocked();
            if (!other) {
                m_walkWaits = true;
                m_judged.wait(guard);
                m_walkWaits = false;
                continue;
            }
            other->state = Run::State::judging;
            guard.unlock();
            const bool judged = judgeAway(*other, *m_own, false);
            guard.lock();
            other->state = judged ? Run::State::judged : Run::State::leftToWalk;
        }
    }
    run->ready = true;
    const size_t at = index - firstOf(number);
    Verdict verdict = std::move(run->verdicts[at]);
    if (at + 1 == run->verdicts.size())
        run.reset();
    return verdict;
}

void ScanAhead::help()
{
    const std::unique_ptr<EntryJudge> own = m_makeJudge();
    std::unique_lock guard(m_lock);
    for (;;) {
        ++m_idle;
        m_queued.wait(guard, [&] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        if (m_stopping)
            return;
        const std::shared_ptr<Run> run = std::move(m_queue.front());
        m_queue.pop_front();
        if (run->state != Run::State::queued)
            continue;
        run->state = Run::State::judging;
        guard.unlock();
        const bool judged = judgeAway(*run, *own, true);
        guard.lock();
        run->state = judged ? Run::State::judged : Run::State::leftToWalk;
        if (m_walkWaits)
            m_judged.notify_all();
    }
}

} // namespace vt
