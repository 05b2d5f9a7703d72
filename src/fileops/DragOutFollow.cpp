/*
 * Finds out where files dragged out of the application ended up. A detached thread watches likely
 * folders through inotify and passes each reported path to `consider`, which keeps those whose
 * name fits a dragged file as candidates. `destination` and `copyState` then compare the
 * candidates on disk with the size and modification time of the original, so they can confirm
 * nothing until both facts are known. The object and its thread share one block of state under a
 * mutex, and `stop` ends the watching without waiting for the thread.
 */
#include "fileops/DragOutFollow.h"

#include "fileops/DropWords.h"
#include "filestate/DriveStatus.h"
#include "platform/MountTable.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vt {

namespace {

// The limit itself is excluded: times 1.9 seconds apart match, 2.0 seconds apart don't. Some slack
// is needed because FAT drives, for one, store modification times in steps of two seconds.
constexpr double kSameTimeSeconds = 2.0;
// A file renamed into a folder raises only the move event, while a copied one is created, written
// and closed. Listening to all of them reports a growing copy again and again until it is
// finished.
constexpr uint32_t kFileEvents = IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE;
constexpr uint32_t kWatchMask = kFileEvents | IN_ONLYDIR;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The same accented letter can be stored as one character or as a letter plus a mark. Both sides
// of a name comparison go through here, so the two spellings count as equal.
QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// Looks at the entry itself and not through a link, so a dangling symbolic link still counts as
// present.
bool existsAt(const QString& path)
{
    struct stat st;
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// Size and modification time of a regular file, links followed.
std::optional<QPair<qint64, double>> regularFacts(const QString& path)
{
    struct stat st;
    if (::stat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return qMakePair(qint64(st.st_size), double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
}

// The target's size and modification time must both be set, as they are dereferenced unchecked;
// the callers test them first.
bool sameFacts(const QPair<qint64, double>& facts, const DragOutFollow::Target& target)
{
    const double modified = double(target.modified->toMSecsSinceEpoch()) / 1000.0;
    return facts.first == *target.size && std::abs(facts.second - modified) < kSameTimeSeconds;
}

// Splits at the last dot, so "a.tar.gz" gives "a.tar" and "gz". A dot at the very start or end
// doesn't count: ".profile" and "name." stay whole, with an empty extension.
void splitName(const QString& name, QString& stem, QString& extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1) {
        stem = name.left(dot);
        extension = name.mid(dot + 1);
    } else {
        stem = name;
        extension.clear();
    }
}

} // namespace

// Owned jointly by the object and its thread. The descriptors close only when the last owner lets
// go, so the thread can't be left polling a descriptor number that has been closed and given to
// something else.
struct DragOutFollow::Shared {
    ~Shared()
    {
        if (inotify >= 0)
            ::close(inotify);
        if (wake >= 0)
            ::close(wake);
    }

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    QHash<QUuid, Target> targets;
    // Paths by target, the most recently reported one last.
    QHash<QUuid, QStringList> candidates;
    QList<QPair<QUuid, QString>> names;
    // `watching` is the wish to go on, and `stop` clears it. `ready` releases those waiting for
    // the first watches, also when there will be none. `running` stays true until the thread has
    // left `run`.
    bool watching = false;
    bool ready = false;
    bool running = false;
    int inotify = -1;
    int wake = -1;
};

DragOutFollow::DragOutFollow(const QList<Target>& targets, const std::optional<QStringList>& roots)
    : m_shared(std::make_shared<Shared>())
{
    Shared& shared = *m_shared;
    for (const Target& target : targets) {
        // The first target with an id wins; a second would add the same id to `names` again.
        if (shared.targets.contains(target.id))
            continue;
        shared.targets.insert(target.id, target);
        shared.names.append(qMakePair(target.id, nfc(PathText::lastComponent(target.path))));
    }
    m_watched = roots ? *roots : likelyDestinations();
    if (shared.targets.isEmpty() || m_watched.isEmpty()) {
        // With nothing to watch, or no descriptors to watch with, no thread starts. `ready` must
        // still be set, or `waitUntilWatching` would block forever.
        shared.ready = true;
        return;
    }
    shared.inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    shared.wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (shared.inotify < 0 || shared.wake < 0) {
        shared.ready = true;
        return;
    }
    shared.watching = true;
    shared.running = true;
    // The thread keeps what it touches alive until it ends.
    std::thread([shared = m_shared, watched = m_watched] {
        run(shared, watched);
        {
            const std::lock_guard guard(shared->lock);
            shared->running = false;
            // A stop before the first watches were in place is not waited for either.
            shared->ready = true;
        }
        shared->changed.notify_all();
    }).detach();
}

DragOutFollow::~DragOutFollow()
{
    stop();
}

// Clearing the flag ends a walk in progress, and the write wakes a thread that sleeps in `poll`. A
// second call returns early, as does one where no thread was started, so an invalid descriptor is
// never written to. Candidates found so far stay readable.
void DragOutFollow::stop()
{
    {
        const std::lock_guard guard(m_shared->lock);
        if (!m_shared->watching)
            return;
        m_shared->watching = false;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_shared->wake, &one, sizeof one);
}

bool DragOutFollow::following() const
{
    const std::lock_guard guard(m_shared->lock);
    return m_shared->watching;
}

bool DragOutFollow::threadRunning() const
{
    const std::lock_guard guard(m_shared->lock);
    return m_shared->running;
}

// The condition is also signalled when a candidate is added, so the wait has to test `ready` and
// not trust the wake-up alone.
void DragOutFollow::waitUntilWatching() const
{
    std::unique_lock guard(m_shared->lock);
    m_shared->changed.wait(guard, [this] { return m_shared->ready; });
}

// Sets up the watches, reports ready, then handles events until told to stop. The folder table
// belongs to this thread alone and needs no lock.
void DragOutFollow::run(const std::shared_ptr<Shared>& shared, const QStringList& watched)
{
    const int inotify = shared->inotify;
    const int wake = shared->wake;
    const auto stopped = [&shared] {
        const std::lock_guard guard(shared->lock);
        return !shared->watching;
    };
    // Watches by descriptor: the folder and its depth below its root.
    QHash<int, QPair<QString, int>> folders;
    const auto watch = [&](const QString& folder, int depth) {
        if (folders.size() >= kMaxWatches)
            return false;
        const int wd = ::inotify_add_watch(inotify, encoded(folder).constData(), kWatchMask);
        if (wd < 0)
            return false;
        // inotify returns the same descriptor for a folder it already watches, so this replaces
        // the entry. If the desktop lies inside the home folder and is walked later as a root of
        // its own, its depth becomes 0 and the levels below it count from there.
        folders.insert(wd, qMakePair(folder, depth));
        return true;
    };
    // Watches `top` and the folders below it to kDepth. A folder that arrives
    // after the start may already hold files (moved in whole, or filled
    // before its watch was in place): those are considered as they are found.
    const auto walk = [&](const QString& top, int topDepth, bool arrived) {
        QList<QPair<QString, int>> queue { qMakePair(top, topDepth) };
        for (qsizetype i = 0; i < queue.size() && !stopped(); ++i) {
            const auto [folder, depth] = queue.at(i);
            // The watch goes in before the listing. A file that arrives in between is then seen by
            // one or both, and `consider` copes with a repeat.
            if (!watch(folder, depth))
                continue;
            // At the deepest level there are no more subfolders to queue, so listing is worthwhile
            // only to find files in a folder that has just arrived.
            if (depth >= kDepth && !arrived)
                continue;
            DIR* dir = ::opendir(encoded(folder).constData());
            if (!dir)
                continue;
            while (const dirent* entry = ::readdir(dir)) {
                // Skips hidden entries and with them "." and "..", which would lead the walk back
                // into itself or upwards.
                if (entry->d_name[0] == '.')
                    continue;
                const QString child = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/')
                    + QFile::decodeName(entry->d_name);
                bool isFolder = entry->d_type == DT_DIR;
                // Some file systems don't give the type in the listing, so it has to be asked for.
                // Links are not followed here, so one that points to a folder isn't walked.
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat st;
                    if (::lstat(encoded(child).constData(), &st) != 0)
                        continue;
                    isFolder = S_ISDIR(st.st_mode);
                }
                if (isFolder && depth < kDepth)
                    queue.append(qMakePair(child, depth + 1));
                else if (!isFolder && arrived)
                    consider(*shared, child);
            }
            ::closedir(dir);
        }
    };
    // Shares last: each is asked first whether it answers, as a walk of one
    // that stopped answering would hold this thread in the kernel.
    const MountTable mounts = MountTable::current();
    QStringList shares;
    for (const QString& root : watched) {
        const std::optional<MountTable::Entry> mount = mounts.mountFor(root);
        if (mount && MountTable::isNetworkFileSystem(mount->fsType))
            shares << root;
        else
            walk(QDir::cleanPath(root), 0, false);
    }
    for (const QString& root : std::as_const(shares))
        if (!stopped() && DriveStatus::shared().answerNow(root, false))
            walk(QDir::cleanPath(root), 0, false);
    {
        // Events have been queuing in the kernel since each watch was placed, so nothing is lost
        // between this point and the first read.
        const std::lock_guard guard(shared->lock);
        shared->ready = true;
    }
    shared->changed.notify_all();

    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        // There is no timeout: the thread sleeps until inotify has events or `stop` writes to the
        // second descriptor. After an interrupted wait the read finds nothing at worst, as the
        // descriptor doesn't block, and the loop goes round.
        pollfd fds[2] = { { inotify, POLLIN, 0 }, { wake, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents || stopped())
            break;
        const ssize_t n = ::read(inotify, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        eachEvent(buffer, n, [&](int wd, quint32 mask, const QString& name) {
            const auto where = folders.constFind(wd);
            // Notices such as a queue overflow carry no known descriptor, and events about the
            // watched folder itself carry no name; neither gives a path.
            if (where == folders.constEnd() || name.isEmpty())
                return;
            const QString path
                = (where->first == QLatin1String("/") ? QString() : where->first) + QLatin1Char('/') + name;
            if (mask & IN_ISDIR) {
                // `walk` inserts into `folders`, which can invalidate `where`. Path and depth are
                // therefore worked out before the call, and `where` isn't used after it.
                if ((mask & (IN_CREATE | IN_MOVED_TO)) && where->second < kDepth && !name.startsWith('.'))
                    walk(path, where->second + 1, true);
                return;
            }
            if (mask & kFileEvents)
                consider(*shared, path);
        });
    }
}

// Steps through the variable-length records of one read. With a 16-byte header and a name field of
// 16 holding "a.jpg", the name starts at 16, is cut to 5 bytes, and the next record starts at 32.
// A record that claims more than is left ends the loop.
void DragOutFollow::eachEvent(const char* buffer, qint64 size,
    const std::function<void(int watch, quint32 mask, const QString& name)>& event)
{
    for (qint64 at = 0; at + qint64(sizeof(inotify_event)) <= size;) {
        inotify_event head;
        std::memcpy(&head, buffer + at, sizeof head);
        const qint64 nameAt = at + qint64(sizeof head);
        if (head.len > quint64(size - nameAt))
            break;
        // The name is padded with NULs to its length.
        const char* name = buffer + nameAt;
        const qsizetype length = qsizetype(::strnlen(name, head.len));
        event(head.wd, head.mask, QFile::decodeName(QByteArray(name, length)));
        at = nameAt + head.len;
    }
}

void DragOutFollow::consider(const QString& reported)
{
    consider(*m_shared, reported);
}

// Judges by name alone and doesn't touch the disk, so the lock is held only briefly. One path can
// become a candidate for several targets with the same name, but the original's own path is never
// taken.
void DragOutFollow::consider(Shared& shared, const QString& reported)
{
    const QString path = QDir::cleanPath(reported);
    const QString name = nfc(PathText::lastComponent(path));
    bool added = false;
    {
        const std::lock_guard guard(shared.lock);
        for (const auto& [id, original] : std::as_const(shared.names)) {
            if (!nameMatches(name, original))
                continue;
            const auto target = shared.targets.constFind(id);
            if (target == shared.targets.constEnd() || QDir::cleanPath(target->path) == path)
                continue;
            QStringList& list = shared.candidates[id];
            // A repeated report moves the path to the end instead of adding it twice. When the
            // list is too long the oldest reports go, so the latest stay for `destination` to try
            // first.
            list.removeAll(path);
            list.append(path);
            if (list.size() > kMaxCandidates)
                list = list.mid(list.size() - kMaxCandidates);
            added = true;
        }
    }
    if (added)
        shared.changed.notify_all();
}

// Replaces both values, so an empty one erases what was known and `destination` gives nothing
// until it is set again. An unknown id is ignored.
void DragOutFollow::setFacts(const QUuid& id, std::optional<qint64> size, std::optional<QDateTime> modified)
{
    const std::lock_guard guard(m_shared->lock);
    const auto target = m_shared->targets.find(id);
    if (target == m_shared->targets.end())
        return;
    target->size = size;
    target->modified = modified;
}

// Returns a copy, so callers can go on to slow file checks without holding the lock.
std::optional<DragOutFollow::Target> DragOutFollow::target(const QUuid& id) const
{
    const std::lock_guard guard(m_shared->lock);
    const auto target = m_shared->targets.constFind(id);
    if (target == m_shared->targets.constEnd())
        return std::nullopt;
    return *target;
}

QStringList DragOutFollow::candidates(const QUuid& id) const
{
    const std::lock_guard guard(m_shared->lock);
    return m_shared->candidates.value(id);
}

// A move counts as proven only when the original is gone and a candidate has its size and time;
// while the original exists, it may just have been copied. The newest candidate is tried first.
std::optional<QString> DragOutFollow::destination(const QUuid& id) const
{
    const std::optional<Target> item = target(id);
    if (!item || !item->size || !item->modified || existsAt(item->path))
        return std::nullopt;
    const QStringList paths = candidates(id);
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        const std::optional<QPair<qint64, double>> facts = regularFacts(*it);
        if (facts && sameFacts(*facts, *item))
            return *it;
    }
    return std::nullopt;
}

// Unlike `destination`, this doesn't ask whether the original is still there. For a file of
// 5,000,000 bytes, a candidate with 2,000,000 gives `copying`; one that matches in size and time
// gives `complete`, even beside unfinished ones.
DragOutFollow::CopyState DragOutFollow::copyState(const QUuid& id) const
{
    const std::optional<Target> item = target(id);
    QStringList present;
    for (const QString& path : candidates(id))
        if (existsAt(path))
            present << path;
    if (present.isEmpty())
        return CopyState::none;
    if (!item || !item->size || !item->modified)
        return CopyState::copying;
    for (const QString& path : std::as_const(present)) {
        const std::optional<QPair<qint64, double>> facts = regularFacts(path);
        if (facts && sameFacts(*facts, *item))
            return CopyState::complete;
    }
    return CopyState::copying;
}

QStringList DragOutFollow::likelyDestinations()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return likelyDestinations(MountTable::current(), QDir::homePath(), desktop);
}

QStringList DragOutFollow::likelyDestinations(
    const MountTable& table, const QString& home, const QString& desktop)
{
    QSet<QString> roots;
    if (!home.isEmpty())
        roots.insert(QDir::cleanPath(home));
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        roots.insert(QDir::cleanPath(desktop));
    // The closing slashes matter: "/mnt/disk" counts as a drive, "/mnt" itself and "/mnt2" don't.
    // Network mounts count wherever they are mounted.
    static const QStringList drivePlaces { QStringLiteral("/media/"), QStringLiteral("/run/media/"),
        QStringLiteral("/mnt/") };
    for (const MountTable::Entry& entry : table.entries()) {
        const QString& point = entry.mountPoint;
        const bool drive = MountTable::isNetworkFileSystem(entry.fsType)
            || std::any_of(drivePlaces.cbegin(), drivePlaces.cend(),
                [&](const QString& place) { return point.startsWith(place); });
        if (!drive || DriveStatus::shared().isKnownUnreachable(point))
            continue;
        roots.insert(point);
    }
    // A set has no fixed order, so sorting makes the result repeatable. It also puts a folder
    // ahead of those inside it.
    QStringList sorted(roots.cbegin(), roots.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Accepts the same name, or the same stem followed by a space and digits only. For "photo.jpg",
// "photo 2.jpg" fits, while "photo 2b.jpg", "photo copy.jpg" and "photo 2.png" don't. Case must
// match.
bool DragOutFollow::nameMatches(const QString& candidate, const QString& original)
{
    const QString name = nfc(candidate);
    const QString first = nfc(original);
    if (name == first)
        return true;
    QString stem;
    QString extension;
    QString firstStem;
    QString firstExtension;
    splitName(name, stem, extension);
    splitName(first, firstStem, firstExtension);
    if (extension != firstExtension)
        return false;
    const QString prefix = firstStem + QLatin1Char(' ');
    if (!stem.startsWith(prefix))
        return false;
    const QString rest = stem.mid(prefix.size());
    return !rest.isEmpty() && std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isNumber(); });
}

// Doesn't follow links, unlike `regularFacts`: a symbolic link at `path` is refused even if the
// file behind it would match.
bool DragOutFollow::sameFile(const QString& path, qint64 size, double modifiedSeconds)
{
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const double modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
    return qint64(st.st_size) == size && std::abs(modified - modifiedSeconds) < kSameTimeSeconds;
}

QString DragOutFollow::movedAlertText(const QStringList& names, int count, const QStringList& sourceDrives)
{
    return DropWords::movedToDrive(names, count, sourceDrives);
}

} // namespace vt
