/*
 * Finds where a file is now from its device and file number, in two steps: paths noted by scans,
 * then folders learnt by background walks, each hit checked on the disk. A miss in path() records
 * the question and calls want(), which starts a walk, sets a timer for one or leaves it wanted.
 * The end of a walk, the timer and the last released hold pick up what is still wanted. Work for
 * the seams is collected under m_lock and run after unlocking, because a seam may run it at once
 * and the walk takes that lock again.
 */
#include "filestate/FileNumberIndex.h"

#include "filestate/DriveWalk.h"
#include "platform/FreedesktopTrash.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/SerialQueue.h"
#include "platform/VolumeID.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

// Shared by the map, queued walks and timers, so a drive replaced in the map stays valid until the
// last of them lets go.
struct FileNumberIndex::Drive {
    quint64 device = 0;
    QString root;
    QString volume;
    DriveFileNumbers numbers;
    // The rest is guarded by the index's lock.
    bool running = false;
    // Asked for and not begun. Cleared when a walk begins, so a question that comes during a walk
    // can set it again for the next one.
    bool wanted = false;
    // A timer is set to start the walk once the gap has passed; while it is set, no second timer
    // is made.
    bool heldBack = false;
    // When the last walk and the one before it began, and the start and end
    // of the last one that ended.
    std::optional<Clock::time_point> started;
    std::optional<Clock::time_point> startedBefore;
    // Set only by complete walks; one cut short leaves the earlier answer standing.
    std::optional<Clock::time_point> answeredFrom;
    std::optional<Clock::time_point> answeredAt;
    // Numbers looked for and not found, with when they were first and last asked for.
    QHash<quint64, Asked> asked;
    DriveWalk::Counts lastCounts;
};

namespace {

std::optional<quint64> deviceOf(const QString& path, quint64* inode = nullptr)
{
    // A final link is not followed, so the number is that of the link itself.
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    if (inode)
        *inode = quint64(info.st_ino);
    return quint64(info.st_dev);
}

// The path of a folder below a drive root, as the walk names it.
std::optional<QByteArray> below(const QString& driveRoot, const QString& path)
{
    if (!PathText::isInside(path, driveRoot))
        return std::nullopt;
    const QString root = PathText::canonical(driveRoot);
    // With the root "/mnt/card", "/mnt/card/DCIM/100" leaves "/DCIM/100" here and "DCIM/100" once
    // the leading slash is gone.
    QString rest = PathText::canonical(path).mid(root.size());
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return QFile::encodeName(rest);
}

QByteArray joined(const QString& driveRoot, const QByteArray& folder, const QByteArray& name)
{
    QByteArray path = QFile::encodeName(PathText::canonical(driveRoot));
    // An empty folder means the drive's root and adds nothing: "/mnt/card", "" and "a.jpg" give
    // "/mnt/card/a.jpg". The slash test keeps the root "/" from giving "//a.jpg".
    for (const QByteArray* part : { &folder, &name }) {
        if (part->isEmpty())
            continue;
        if (!path.endsWith('/'))
            path += '/';
        path += *part;
    }
    return path;
}

} // namespace

FileNumberIndex& FileNumberIndex::shared()
{
    static FileNumberIndex index;
    return index;
}

FileNumberIndex::FileNumberIndex(Seams seams)
    : m_seams(std::move(seams))
{
    if (!m_seams.now)
        m_seams.now = [] { return Clock::now(); };
    // The index owns a queue only when no background seam was given; otherwise m_queue stays null.
    if (!m_seams.background) {
        m_queue = std::make_unique<SerialQueue>(QStringLiteral("vt.fileNumbers"));
        m_seams.background
            = [queue = m_queue.get()](std::function<void()> job) { queue->async(std::move(job)); };
    }
    if (!m_seams.after)
        m_seams.after = [](Clock::duration delay, std::function<void()> work) {
            // Rounded up: a timer that fired a fraction of a millisecond early would find the gap
            // still closed and have to be set again.
            MainDelivery::after(
                std::chrono::ceil<std::chrono::milliseconds>(delay), nullptr, std::move(work));
        };
    if (!m_seams.volumeOf)
        m_seams.volumeOf = [](quint64 device) { return VolumeID::shared().forDevice(dev_t(device)); };
}

FileNumberIndex::~FileNumberIndex()
{
    // A walk under way stops at its next folder; the queue then ends.
    m_stopping = true;
    // Timers still pending hold only a weak pointer to this and do nothing once it is gone.
    m_alive.reset();
    m_queue.reset();
}

void FileNumberIndex::setRoots(const QUuid& owner, const QStringList& roots)
{
    // A walk copies the roots as it begins, so a change made here counts from the next walk on.
    const std::lock_guard lock(m_lock);
    if (roots.isEmpty())
        m_roots.remove(owner);
    else
        m_roots.insert(owner, roots);
}

void FileNumberIndex::note(const QString& path, quint64 device, quint64 inode)
{
    note(std::vector<Seen> { { path, device, inode } });
}

void FileNumberIndex::note(std::vector<Seen> seen)
{
    const std::lock_guard lock(m_lock);
    // Pending notes are counted as if each were a new number. With 1,500,000 indexed, 400,000
    // pending and 200,000 coming, the sum of 2,100,000 passes the bound, so all are indexed now
    // and repeats are counted once.
    if (m_noted + qsizetype(m_pending.size() + seen.size()) <= kMaxNoted) {
        if (m_pending.empty())
            m_pending = std::move(seen);
        else
            m_pending.insert(
                m_pending.end(), std::make_move_iterator(seen.begin()), std::make_move_iterator(seen.end()));
        return;
    }
    // Near the bound every note counts as it comes.
    indexPendingLocked();
    for (const Seen& one : seen)
        noteLocked(one.path, one.device, one.inode);
}

void FileNumberIndex::indexPendingLocked()
{
    // Indexed in the order noted, so the latest path noted for a number wins.
    for (const Seen& one : m_pending)
        noteLocked(one.path, one.device, one.inode);
    m_pending = {};
}

void FileNumberIndex::noteLocked(const QString& path, quint64 device, quint64 inode)
{
    // At the bound even a newer path for a known number is not taken. known() drops a path that no
    // longer fits, and the walk answers instead.
    if (m_noted >= kMaxNoted)
        return;
    QHash<quint64, QString>& paths = m_byDevice[device];
    const qsizetype before = paths.size();
    paths.insert(inode, path);
    // Grows by one for a new number and by nothing when a number already held gets another path.
    m_noted += paths.size() - before;
}

int FileNumberIndex::walks() const
{
    const std::lock_guard lock(m_lock);
    return m_walks;
}

DriveFileNumbers::Counts FileNumberIndex::counts(quint64 device) const
{
    std::shared_ptr<Drive> drive;
    {
        const std::lock_guard lock(m_lock);
        // Only the pointer is taken under the lock; it keeps the drive alive while its numbers are
        // counted without it.
        drive = m_drives.value(device);
    }
    return drive ? drive->numbers.counts() : DriveFileNumbers::Counts {};
}

DriveWalk::Counts FileNumberIndex::lastWalkCounts(quint64 device) const
{
    const std::lock_guard lock(m_lock);
    const std::shared_ptr<Drive> drive = m_drives.value(device);
    return drive ? drive->lastCounts : DriveWalk::Counts {};
}

std::optional<QString> FileNumberIndex::known(quint64 device, quint64 inode)
{
    QString candidate;
    {
        const std::lock_guard lock(m_lock);
        indexPendingLocked();
        // value() adds no empty entry for a device or number that was not noted.
        candidate = m_byDevice.value(device).value(inode);
    }
    if (candidate.isEmpty())
        return std::nullopt;
    // The number may have passed to another file since it was noted.
    quint64 now = 0;
    // A path that is gone gives no device, which equals no number, so it falls through to the
    // walk's knowledge.
    if (deviceOf(candidate, &now) == device && now == inode)
        return candidate;
    return std::nullopt;
}

std::shared_ptr<FileNumberIndex::Drive> FileNumberIndex::driveFor(quint64 device, const QString& volumePath)
{
    const QString root = PathText::canonical(volumePath);
    // Asked before locking, so that other threads do not wait on the index while the volume is
    // looked up.
    const QString volume = m_seams.volumeOf(device);
    const std::lock_guard lock(m_lock);
    // A new device gets a null entry here that is filled before the lock is released; the loops
    // over m_drives rely on meeting no null drive.
    std::shared_ptr<Drive>& drive = m_drives[device];
    // Another file system on the device, or the drive at another mount point:
    // the folders learnt are not this one's. A walk under way ends on its own.
    if (!drive || drive->root != root || drive->volume != volume) {
        drive = std::make_shared<Drive>();
        drive->device = device;
        drive->root = root;
        drive->volume = volume;
    }
    return drive;
}

std::optional<QString> FileNumberIndex::walked(const Drive& drive, quint64 inode)
{
    // The walk gives only the folder; the name is looked up in it now. A file renamed within its
    // folder is therefore found without another walk.
    const std::optional<QByteArray> folder = drive.numbers.folderOf(inode);
    if (!folder)
        return std::nullopt;
    const int rootFd = ::open(QFile::encodeName(drive.root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return std::nullopt;
    const int folderFd = DriveWalk::openFolder(rootFd, *folder);
    ::close(rootFd);
    if (folderFd < 0)
        return std::nullopt;
    const std::optional<QByteArray> name = DriveWalk::nameOf(folderFd, inode);
    ::close(folderFd);
    if (!name)
        return std::nullopt;
    const QByteArray path = joined(drive.root, *folder, *name);
    struct stat info { };
    // The device is compared too, since a number is unique only within its file system, and
    // another one may have been mounted over the folder.
    if (::lstat(path.constData(), &info) != 0 || quint64(info.st_dev) != drive.device
        || quint64(info.st_ino) != inode || !S_ISREG(info.st_mode))
        return std::nullopt;
    return QFile::decodeName(path);
}

// Looks in the notes, then in what walks have learnt, and only then at the question's age: a
// finished walk that covers it answers "not found", anything else answers "still searching" and
// sees that a walk will come.
FileNumberIndex::Answer FileNumberIndex::path(const QString& volumePath, quint64 fileID)
{
    const std::optional<quint64> device = deviceOf(volumePath);
    // A mount point that cannot be examined gives no path and no search, so no walk is started for
    // it.
    if (!device)
        return {};
    if (std::optional<QString> found = known(*device, fileID))
        return found;
    const std::shared_ptr<Drive> drive = driveFor(*device, volumePath);
    if (std::optional<QString> found = walked(*drive, fileID)) {
        const std::lock_guard lock(m_lock);
        // The question is settled; if the file is lost again later, its waiting starts afresh.
        drive->asked.remove(fileID);
        return found;
    }

    std::vector<std::function<void()>> then;
    bool answered = false;
    {
        const std::lock_guard lock(m_lock);
        const Clock::time_point now = m_seams.now();
        auto asked = drive->asked.find(fileID);
        if (asked == drive->asked.end())
            asked = drive->asked.insert(fileID, { now, now });
        asked->last = now;
        // Asked first at 100 s, with a walk from 100 s to 104 s: at 105 s the number is answered
        // as not found. At 115 s that answer is 11 s old, past the 10 s gap, so the question
        // counts as new and needs a walk begun from then on.
        if (drive->answeredFrom && *drive->answeredFrom >= asked->first) {
            // A whole walk begun since it was first asked for did not meet it;
            // that holds until a walk may run again.
            if (now - *drive->answeredAt < kWalkGap)
                answered = true;
            else
                asked->first = now;
        }
        // A walk under way that began since will answer.
        if (!answered && !(drive->running && *drive->started >= asked->first))
            want(drive, then);
    }
    for (const std::function<void()>& job : then)
        job();
    if (!answered)
        return Answer::stillSearching();
    // The walk that answered may have met it after the first look above.
    return walked(*drive, fileID);
}

void FileNumberIndex::want(const std::shared_ptr<Drive>& drive, std::vector<std::function<void()>>& then)
{
    // Set before the early return, so a request that cannot be served now is kept for whichever
    // comes first: the end of the walk, the timer or the release of the last hold.
    drive->wanted = true;
    if (drive->running || drive->heldBack || m_holds > 0 || m_stopping)
        return;
    const Clock::time_point now = m_seams.now();
    // The gap runs from the start of the last walk, not its end. Started at 100 s and wanted again
    // at 103 s, the next opens at 110 s, so the timer is set for 7 s; after a walk longer than the
    // gap the next may follow at once.
    const Clock::time_point opens = drive->started ? *drive->started + kWalkGap : now;
    if (opens > now) {
        drive->heldBack = true;
        then.push_back([this, drive, delay = opens - now, alive = std::weak_ptr<int>(m_alive)] {
            m_seams.after(delay, [this, drive, alive] {
                if (alive.lock())
                    startHeldBack(drive);
            });
        });
        return;
    }
    // Marked before the job is handed on, so two threads asking together start one walk.
    drive->running = true;
    drive->wanted = false;
    drive->startedBefore = drive->started;
    drive->started = now;
    ++m_walks;
    then.push_back([this, drive] { m_seams.background([this, drive] { walk(drive); }); });
}

void FileNumberIndex::startHeldBack(const std::shared_ptr<Drive>& drive)
{
    std::vector<std::function<void()>> then;
    {
        const std::lock_guard lock(m_lock);
        drive->heldBack = false;
        // want() tests everything again: a hold taken meanwhile leaves the walk wanted until the
        // hold is released.
        if (drive->wanted)
            want(drive, then);
    }
    for (const std::function<void()>& job : then)
        job();
}

void FileNumberIndex::walk(const std::shared_ptr<Drive>& drive)
{
    QStringList roots;
    {
        const std::lock_guard lock(m_lock);
        // Copied under the lock, so that catalogs can change their roots while the walk runs.
        for (const QStringList& list : std::as_const(m_roots))
            roots += list;
    }
    // A trashed file is found in the Trash early too.
    roots += FreedesktopTrash::filesFolders(roots);
    roots.removeDuplicates();

    bool complete = true;
    DriveWalk::Counts counts;
    const int rootFd = ::open(QFile::encodeName(drive->root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info { };
    // Another drive may have been mounted at this place since the walk was asked for; its files
    // must not be learnt under this device's number.
    if (rootFd >= 0 && ::fstat(rootFd, &info) == 0 && quint64(info.st_dev) == drive->device) {
        DriveWalk walk(
            drive->numbers, rootFd, drive->device, [this] { return m_stopping.load(); }, m_seams.wallNow);
        // The catalogs' folders first: a file moved among them is found before
        // the rest of the drive has been walked. A root on another mount is
        // refused by the walk.
        bool early = false;
        for (const QString& root : std::as_const(roots)) {
            if (const std::optional<QByteArray> relative = below(drive->root, root)) {
                walk.run(drive->numbers.folderAt(*relative));
                early = true;
            }
        }
        // Waiters are told early so that they can ask again before the whole drive is read. These
        // partial runs do not touch `complete`: only the walk from the drive's root can show that
        // a file is not there.
        if (early)
            tellWalked();
        complete = walk.run(DriveFileNumbers::kRoot);
        counts = walk.counts();
    } else {
        // A root that cannot be opened, or is on another device, holds nothing of this drive.
        // `complete` stays true, so its numbers are then answered as not found.
        drive->numbers.setEmpty(DriveFileNumbers::kRoot);
    }
    if (rootFd >= 0)
        ::close(rootFd);

    std::vector<std::function<void()>> then;
    {
        const std::lock_guard lock(m_lock);
        drive->running = false;
        drive->lastCounts = counts;
        if (complete) {
            // The start counts, not the end: a file moved during the walk into a folder already
            // read would be missed, so only questions asked before the start are answered.
            drive->answeredFrom = drive->started;
            drive->answeredAt = m_seams.now();
        }
        // Numbers not asked for since before the last walk began had their
        // answer and are forgotten; one asked for while that walk ran waits
        // for this one's.
        if (const std::optional<Clock::time_point> before = drive->startedBefore)
            drive->asked.removeIf([before](const auto& asked) { return asked.value().last < *before; });
        // A drive replaced meanwhile is asked for no more.
        if (drive->wanted && m_drives.value(drive->device) == drive)
            want(drive, then);
    }
    for (const std::function<void()>& job : then)
        job();
    tellWalked();
}

std::shared_ptr<void> FileNumberIndex::holdWalks()
{
    {
        const std::lock_guard lock(m_lock);
        ++m_holds;
    }
    // The token points to nothing; only its deleter matters. It runs when the last copy goes and,
    // with no other hold left, starts the walks wanted meanwhile.
    return std::shared_ptr<void>(nullptr, [this](void*) {
        std::vector<std::function<void()>> then;
        {
            const std::lock_guard lock(m_lock);
            if (--m_holds == 0)
                for (const std::shared_ptr<Drive>& drive : std::as_const(m_drives))
                    if (drive->wanted)
                        want(drive, then);
        }
        for (const std::function<void()>& job : then)
            job();
    });
}

void FileNumberIndex::whenWalked(std::function<void()> done)
{
    {
        const std::lock_guard lock(m_lock);
        const bool held = m_holds > 0;
        // While a hold is in place, a wanted walk counts as waiting, since the release will start
        // it.
        const bool busy
            = std::any_of(m_drives.cbegin(), m_drives.cend(), [held](const std::shared_ptr<Drive>& drive) {
                  return drive->running || drive->heldBack || (held && drive->wanted);
              });
        if (busy) {
            // Added under the lock that also guards `running`: a walk that still counts as running
            // here has its last tellWalked() ahead of it, so the callback is not left behind.
            m_waiting.push_back(std::move(done));
            return;
        }
    }
    done();
}

void FileNumberIndex::tellWalked()
{
    std::vector<std::function<void()>> waiting;
    {
        const std::lock_guard lock(m_lock);
        // Swapped out first, so each callback is called once and may itself call whenWalked()
        // again. The list is not kept per drive: news of one drive calls everyone waiting.
        waiting.swap(m_waiting);
    }
    for (const std::function<void()>& done : waiting)
        done();
}

} // namespace vt
