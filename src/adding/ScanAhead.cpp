#include "adding/ScanAhead.h"

#include <algorithm>
#include <bit>
#include <fcntl.h>
#include <unistd.h>

namespace vt {

struct ScanAhead::Run {
    enum class State { queued, judging, judged, dropped };
    State state = State::judging; // guarded by m_lock once handed over
    QString folder;
    Names names;
    // The folder, opened for the run alone while it waits for a helper.
    int fd = -1;
    std::vector<Verdict> verdicts;

    ~Run() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
    }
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
        for (const std::shared_ptr<Run>& run : m_queue) {
            if (run->state == Run::State::queued) {
                run->state = Run::State::dropped;
                run->close();
            }
        }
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

namespace {

// The runs that grow to kRun: 1, 2, 4, 8, 16.
constexpr size_t kGrowing = std::bit_width(ScanAhead::kRun) - 1;
static_assert(size_t(1) << kGrowing == ScanAhead::kRun);

} // namespace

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

std::unique_ptr<ScanAhead::Folder> ScanAhead::begin(const QString& path, Names names)
{
    auto folder = std::make_unique<Folder>();
    folder->m_path = path;
    folder->m_names = std::move(names);
    folder->m_runs.resize(folder->m_names.empty() ? 0 : runOf(folder->m_names.size() - 1) + 1);
    return folder;
}

std::shared_ptr<ScanAhead::Run> ScanAhead::makeRun(const Folder& folder, size_t number) const
{
    auto run = std::make_shared<Run>();
    run->folder = folder.m_path;
    const size_t first = firstOf(number);
    const size_t end = std::min(firstOf(number + 1), folder.m_names.size());
    run->names.assign(folder.m_names.begin() + qsizetype(first), folder.m_names.begin() + qsizetype(end));
    return run;
}

bool ScanAhead::submit(Folder& folder, size_t number, int fd)
{
    // A descriptor of the run's own: the walk closes its own when it goes into
    // a subfolder, and threads sharing one open folder slow each other down.
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (own < 0)
        return false;
    std::shared_ptr<Run> run = makeRun(folder, number);
    run->fd = own;
    folder.m_runs[number] = run;
    {
        std::lock_guard guard(m_lock);
        run->state = Run::State::queued;
        m_queue.push_back(std::move(run));
    }
    m_queued.notify_one();
    return true;
}

void ScanAhead::judge(Run& run, EntryJudge& judge, int fd, bool ahead, bool helper)
{
    run.verdicts.reserve(run.names.size());
    // A file that moves later is found again by its number.
    std::vector<FileNumberIndex::Seen> seen;
    size_t listed = 0;
    for (const FolderReader::Name& name : run.names) {
        Verdict verdict = judge.judge(fd, run.folder, name);
        if (verdict.act == Verdict::Act::add && verdict.seen)
            seen.push_back({ verdict.path, verdict.device, verdict.fileID });
        if (ahead && verdict.act == Verdict::Act::enter && listed < kListedAhead) {
            verdict.listed = judge.listAhead(fd, name.bytes);
            if (verdict.listed)
                listed += verdict.listed->listing.names.size();
            // Kept within the bound: the walk lists the rest itself.
            if (listed > kListedAhead)
                verdict.listed.reset();
        }
        run.verdicts.push_back(std::move(verdict));
    }
    if (!seen.empty())
        note(std::move(seen), helper);
}

void ScanAhead::note(std::vector<FileNumberIndex::Seen> seen, bool helper)
{
    std::unique_lock guard(m_lock);
    m_seen.insert(m_seen.end(), std::make_move_iterator(seen.begin()), std::make_move_iterator(seen.end()));
    if (m_noting || (!helper && !m_helpers.empty() && !m_stopping))
        return;
    m_noting = true;
    while (!m_seen.empty()) {
        const std::vector<FileNumberIndex::Seen> now = std::exchange(m_seen, {});
        guard.unlock();
        FileNumberIndex::shared().note(now);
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
    folder.m_taking = number;
    // Keep the helpers busy with the runs after this one.
    folder.m_next = std::max(folder.m_next, number + 1);
    const size_t last = std::min(folder.m_runs.size(), number + 1 + m_ahead);
    while (folder.m_next < last) {
        if (!folder.m_runs[folder.m_next] && !submit(folder, folder.m_next, fd))
            break;
        ++folder.m_next;
    }

    std::shared_ptr<Run>& run = folder.m_runs[number];
    if (!run) {
        // Never handed over: no lock.
        run = makeRun(folder, number);
        judge(*run, *m_own, fd, false, false);
        run->state = Run::State::judged;
    } else {
        std::unique_lock guard(m_lock);
        while (run->state != Run::State::judged) {
            // This one if no helper has begun it, else one further ahead.
            std::shared_ptr<Run> mine = run->state == Run::State::queued ? run : stealLocked();
            if (!mine) {
                m_judged.wait(guard);
                continue;
            }
            mine->state = Run::State::judging;
            guard.unlock();
            judge(*mine, *m_own, mine->fd, mine != run, false);
            mine->close();
            guard.lock();
            mine->state = Run::State::judged;
        }
    }
    const size_t at = index - firstOf(number);
    Verdict verdict = std::move(run->verdicts[at]);
    if (at + 1 == run->verdicts.size())
        run.reset();
    return verdict;
}

void ScanAhead::leave(Folder& folder)
{
    std::lock_guard guard(m_lock);
    const size_t end = folder.m_next;
    for (size_t k = folder.m_taking + 1; k < end; ++k) {
        std::shared_ptr<Run>& run = folder.m_runs[k];
        if (run && run->state == Run::State::queued) {
            run->state = Run::State::dropped;
            run->close();
            run.reset();
            folder.m_next = std::min(folder.m_next, k);
        }
    }
}

void ScanAhead::help()
{
    const std::unique_ptr<EntryJudge> own = m_makeJudge();
    std::unique_lock guard(m_lock);
    for (;;) {
        m_queued.wait(guard, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        const std::shared_ptr<Run> run = std::move(m_queue.front());
        m_queue.pop_front();
        if (run->state != Run::State::queued)
            continue;
        run->state = Run::State::judging;
        guard.unlock();
        judge(*run, *own, run->fd, true, true);
        run->close();
        guard.lock();
        run->state = Run::State::judged;
        m_judged.notify_all();
    }
}

} // namespace vt
