#include "filestate/FolderWatcher.h"

#include "filestate/FileStateCheck.h"
#include "filestate/OwnFileChanges.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM
    | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString joined(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

struct FolderWatcher::State {
    std::atomic<bool> stopped { false };
    int inotify = -1;
    int wake = -1;
    double latency = 1.5;
    Handler handler;
    Seams seams;
    std::thread reader;

    // Reading thread only.
    QHash<int, QString> folderOf;
    QSet<int> roots;
    // Folders watched for some of their files only: the names of those files.
    QHash<int, QSet<QString>> onlyNames;
    QSet<QString> pending;
    // The old paths of this batch's moves by their cookie, and the moves whose
    // new path was seen too.
    QHash<std::uint32_t, QString> movedFrom;
    QList<Rename> renames;
    bool lost = false;
    alignas(inotify_event) char buffer[64 * 1024];

    // Main thread only: the folders whose watches are set.
    QStringList watched;
    // The folders asked for by watch(), taken by the reading thread.
    std::mutex askedLock;
    std::optional<std::pair<QStringList, std::function<void()>>> asked;

    // Wakes the reading thread to look at `stopped` and `asked`.
    void wakeReader() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
    }

    ~State()
    {
        if (inotify >= 0)
            ::close(inotify);
        if (wake >= 0)
            ::close(wake);
    }

    OwnFileChanges& own() { return seams.own ? *seams.own : OwnFileChanges::shared(); }

    // Watches the folder and every folder below it; the files met are noted
    // when `noteFiles` is set (they may have come before the watch).
    void watchTree(const QString& folder, bool root, bool noteFiles)
    {
        // A large tree's walk must not hold stop() up.
        if (stopped)
            return;
        const int wd = ::inotify_add_watch(
            inotify, encoded(folder).constData(), kFolderEvents | (root ? 0 : IN_DONT_FOLLOW));
        if (wd < 0) {
            // Out of watches or refused: changes below could be missed.
            if (errno != ENOENT && errno != ENOTDIR)
                lost = true;
            return;
        }
        folderOf.insert(wd, folder);
        if (root)
            roots.insert(wd);
        // Watched whole now, not only for some files.
        onlyNames.remove(wd);
        DIR* dir = ::opendir(encoded(folder).constData());
        if (!dir)
            return;
        QStringList below;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (!qstrcmp(name, ".") || !qstrcmp(name, ".."))
                continue;
            const QString path = joined(folder, QFile::decodeName(name));
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info { };
                isFolder = ::lstat(encoded(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
            }
            if (isFolder && !isIgnorable(path))
                below << path;
            else if (noteFiles)
                pending.insert(PathText::canonical(path));
        }
        ::closedir(dir);
        for (const QString& path : std::as_const(below))
            watchTree(path, false, noteFiles);
    }

    // Watches the file's folder for the file's events alone; its other files
    // and folders stay unwatched.
    void watchFile(const QString& file)
    {
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash <= 0 ? QStringLiteral("/") : file.left(slash);
        const int wd = ::inotify_add_watch(inotify, encoded(folder).constData(), kFolderEvents);
        if (wd < 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                lost = true;
            return;
        }
        // A folder watched whole already tells of the file.
        if (folderOf.contains(wd) && !onlyNames.contains(wd))
            return;
        folderOf.insert(wd, folder);
        // The folder going away takes the file along, as a root would.
        roots.insert(wd);
        onlyNames[wd].insert(file.mid(slash + 1));
    }

    // Whether an event of a folder watched for some files only is about one of
    // them; a file of theirs renamed is followed under its new name.
    bool concernsWatchedFile(int wd, const inotify_event& event)
    {
        QSet<QString>& names = onlyNames[wd];
        const QString name = event.len ? QFile::decodeName(event.name) : QString();
        if (event.mask & IN_MOVED_TO && movedFrom.contains(event.cookie)) {
            names.insert(name);
            return true;
        }
        return names.contains(name);
    }

    void forgetTree(const QString& folder)
    {
        const QString prefix = folder + QLatin1Char('/');
        for (auto it = folderOf.begin(); it != folderOf.end();) {
            if ((*it == folder || it->startsWith(prefix)) && !roots.contains(it.key())) {
                ::inotify_rm_watch(inotify, it.key());
                it = folderOf.erase(it);
            } else {
                ++it;
            }
        }
    }

    void take(const inotify_event& event)
    {
        if (event.mask & IN_Q_OVERFLOW) {
            lost = true;
            return;
        }
        const auto found = folderOf.constFind(event.wd);
        if (found == folderOf.constEnd())
            return;
        const QString folder = *found;
        if (losesEvents(event.mask, roots.contains(event.wd)))
            lost = true;
        if (event.mask & (IN_IGNORED | IN_UNMOUNT)) {
            folderOf.remove(event.wd);
            return;
        }
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF))
            return;
        const QString path = event.len ? joined(folder, QFile::decodeName(event.name)) : folder;
        const bool whole = !onlyNames.contains(event.wd);
        if (!whole && !concernsWatchedFile(event.wd, event))
            return;
        if (whole && (event.mask & IN_ISDIR) && (event.mask & IN_MOVED_FROM))
            forgetTree(path);
        if (whole && (event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO))
            && !isIgnorable(path))
            watchTree(path, false, true);
        const QString canonical = PathText::canonical(path);
        // The two halves of a move share a cookie; a half alone is only a change.
        if (event.mask & IN_MOVED_FROM)
            movedFrom.insert(event.cookie, canonical);
        if (event.mask & IN_MOVED_TO) {
            if (const auto from = movedFrom.constFind(event.cookie); from != movedFrom.constEnd())
                renames.append({ *from, canonical });
            movedFrom.remove(event.cookie);
        }
        pending.insert(canonical);
    }

    void watchAll(const QStringList& folders)
    {
        for (const QString& folder : folders) {
            const QString path = PathText::canonical(folder);
            struct stat info { };
            const bool there = ::stat(encoded(path).constData(), &info) == 0;
            // A file not there (yet) is awaited under its name in its folder.
            if ((there && !S_ISDIR(info.st_mode)) || (!there && errno == ENOENT))
                watchFile(path);
            else
                watchTree(path, true, false);
        }
    }

    // Takes the events read; false when there were none to read.
    bool readEvents()
    {
        const ssize_t length = ::read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; length > 0 && at + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            take(*event);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
        return length > 0;
    }

    // Sets the watches of other folders on the same queue. A folder in both
    // lists keeps its watch, so nothing is missed in between; what was queued
    // before is read under the old watches first.
    void rewatch(const QStringList& folders, std::function<void()> done)
    {
        while (!stopped && readEvents()) { }
        const QHash<int, QString> before = std::exchange(folderOf, {});
        roots.clear();
        onlyNames.clear();
        watchAll(folders);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!folderOf.contains(it.key()))
                ::inotify_rm_watch(inotify, it.key());
        std::weak_ptr<State> weak = self;
        MainDelivery::post([weak, folders, done = std::move(done)] {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->stopped)
                return;
            state->watched = folders;
            if (done)
                done();
        });
    }

    void takeAsked()
    {
        std::optional<std::pair<QStringList, std::function<void()>>> taken;
        {
            const std::lock_guard<std::mutex> lock(askedLock);
            taken = std::exchange(asked, std::nullopt);
        }
        if (taken)
            rewatch(taken->first, std::move(taken->second));
    }

    void deliver()
    {
        const Batch batch = sift(pending, lost, own(), renames);
        pending.clear();
        movedFrom.clear();
        renames.clear();
        lost = false;
        if (batch.kind == Batch::Kind::nothing || stopped)
            return;
        std::optional<QSet<QString>> paths;
        if (batch.kind == Batch::Kind::paths)
            paths = batch.paths;
        std::weak_ptr<State> weak = self;
        MainDelivery::post([weak, paths, renames = batch.renames] {
            const std::shared_ptr<State> state = weak.lock();
            if (state && !state->stopped && state->handler)
                state->handler(paths, renames);
        });
    }

    void run()
    {
        // No delivery due while it is the largest time point.
        constexpr Clock::time_point none = Clock::time_point::max();
        Clock::time_point deadline = none;
        const auto later = [this] {
            return Clock::now()
                + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(latency));
        };
        // A watch that could not be set at the start is told like any later loss.
        if (lost)
            deadline = later();
        while (!stopped) {
            int timeout = -1;
            if (deadline != none)
                timeout = int(std::max<qint64>(0,
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
            pollfd fds[2] = { { inotify, POLLIN, 0 }, { wake, POLLIN, 0 } };
            const int ready = ::poll(fds, 2, timeout);
            if (stopped)
                break;
            if (ready < 0 && errno != EINTR)
                break;
            if (ready > 0 && (fds[0].revents & POLLIN)) {
                if (seams.beforeRead)
                    seams.beforeRead();
                readEvents();
            }
            if (ready > 0 && (fds[1].revents & POLLIN)) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wake, &count, sizeof count);
                takeAsked();
            }
            if (deadline == none && (lost || !pending.isEmpty()))
                deadline = later();
            if (deadline != none && Clock::now() >= deadline) {
                deadline = none;
                deliver();
            }
        }
    }

    std::weak_ptr<State> self;
};

std::unique_ptr<FolderWatcher> FolderWatcher::make(
    const QStringList& folders, double latency, Handler handler)
{
    return make(folders, latency, std::move(handler), Seams {});
}

std::unique_ptr<FolderWatcher> FolderWatcher::make(
    const QStringList& folders, double latency, Handler handler, Seams seams)
{
    if (folders.isEmpty())
        return nullptr;
    auto state = std::make_shared<State>();
    state->self = state;
    state->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->inotify < 0 || state->wake < 0)
        return nullptr;
    state->latency = latency;
    state->handler = std::move(handler);
    state->seams = std::move(seams);
    state->watchAll(folders);
    if (state->folderOf.isEmpty())
        return nullptr;
    state->watched = folders;
    std::unique_ptr<FolderWatcher> watcher(new FolderWatcher);
    watcher->m_state = state;
    // The thread keeps the state alive until it has ended.
    state->reader = std::thread([state] { state->run(); });
    return watcher;
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

void FolderWatcher::watch(const QStringList& folders, std::function<void()> done)
{
    if (!m_state)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_state->askedLock);
        m_state->asked = std::make_pair(folders, std::move(done));
    }
    m_state->wakeReader();
}

const QStringList& FolderWatcher::watchedPaths() const
{
    static const QStringList none;
    return m_state ? m_state->watched : none;
}

void FolderWatcher::stop()
{
    if (!m_state)
        return;
    m_state->stopped = true;
    m_state->wakeReader();
    if (m_state->reader.joinable())
        m_state->reader.join();
    m_state->self.reset();
    m_state.reset();
}

bool FolderWatcher::isIgnorable(const QString& path)
{
    const QString last = path.section(QLatin1Char('/'), -1);
    if (last.contains(QLatin1String("_exiftool_tmp")) || last.startsWith(QLatin1String(".DS_Store")))
        return true;
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".vantorelle")) || lower.contains(QLatin1String(".vantorelle/"));
}

FolderWatcher::Batch FolderWatcher::sift(
    const QSet<QString>& paths, bool lost, OwnFileChanges& own, const QList<Rename>& renames)
{
    if (lost)
        return { Batch::Kind::rescan, {}, {} };
    QSet<QString> seen;
    for (const QString& path : paths)
        if (!isIgnorable(path))
            seen.insert(path);
    QSet<QString> kept = own.filter(seen);
    // The application's own moves note both their names: a rename away from
    // a name it changed to one it did not is another program's.
    for (const Rename& rename : renames)
        if (seen.contains(rename.from) && !kept.contains(rename.from) && kept.contains(rename.to))
            kept.insert(rename.from);
    if (kept.isEmpty())
        return {};
    if (kept.size() > kMaxBatch)
        return { Batch::Kind::rescan, {}, {} };
    QList<Rename> keptRenames;
    for (const Rename& rename : renames)
        if (kept.contains(rename.from) && kept.contains(rename.to))
            keptRenames.append(rename);
    return { Batch::Kind::paths, kept, keptRenames };
}

std::optional<QString> FolderWatcher::renamedPath(const QString& path, const QList<Rename>& renames)
{
    // Compared as the path index compares them: precomposed.
    const auto composed = [](const QString& text) { return text.normalized(QString::NormalizationForm_C); };
    QString now = PathText::canonical(path);
    for (const Rename& rename : renames) {
        const QString from = composed(PathText::canonical(rename.from));
        const QString key = composed(now);
        if (key == from) {
            now = PathText::canonical(rename.to);
            continue;
        }
        if (!key.startsWith(from + QLatin1Char('/')))
            continue;
        // The part below keeps its own text: the old name's components are
        // counted off rather than its characters.
        qsizetype at = -1;
        for (qsizetype i = 0, depth = from.count(QLatin1Char('/')); i <= depth; ++i)
            at = now.indexOf(QLatin1Char('/'), at + 1);
        now = PathText::canonical(rename.to) + now.mid(at);
    }
    if (now == PathText::canonical(path))
        return std::nullopt;
    return now;
}

bool FolderWatcher::losesEvents(std::uint32_t mask, bool root)
{
    if (mask & IN_UNMOUNT)
        return true;
    // A folder below a root that goes away was told as a change of its parent.
    return root && (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF));
}

QStringList FolderWatcher::folders(const QStringList& paths, const MountTable& table)
{
    QStringList found;
    QSet<QString> seen;
    for (const QString& path : paths) {
        // Network drives are judged from the mount table, so none is touched.
        const std::optional<MountTable::Entry> mount = table.mountFor(path);
        if (mount && FileStateCheck::isNetworkFileSystem(mount->fsType))
            continue;
        struct stat info { };
        if (::stat(encoded(path).constData(), &info) != 0)
            continue;
        // A file is watched on its own; only a folder covers what lies below it.
        const QString folder = PathText::canonical(path);
        if (!seen.contains(folder)) {
            seen.insert(folder);
            found << folder;
        }
    }
    std::stable_sort(
        found.begin(), found.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
    QStringList kept;
    for (const QString& folder : std::as_const(found)) {
        const bool inside = std::any_of(kept.cbegin(), kept.cend(), [&folder](const QString& outer) {
            const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
            return folder == outer || folder.startsWith(prefix);
        });
        if (!inside)
            kept << folder;
    }
    return kept;
}

QStringList FolderWatcher::folders(const QStringList& paths)
{
    return folders(paths, MountTable::current());
}

QStringList FolderWatcher::candidateFolders(const QStringList& itemPaths, const QStringList& roots)
{
    QList<QByteArray> prefixes;
    for (const QString& root : roots)
        prefixes << (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')).toUtf8();
    // A file of its own as a root is watched as that file, not as its folder.
    const QSet<QString> rootSet(roots.cbegin(), roots.cend());
    QSet<QString> parents;
    QString previous;
    for (const QString& path : itemPaths) {
        const QByteArray bytes = path.toUtf8();
        if (rootSet.contains(path)
            || std::any_of(prefixes.cbegin(), prefixes.cend(),
                [&bytes](const QByteArray& p) { return bytes.startsWith(p); }))
            continue;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const QString parent = path.left(slash);
        // An item right under "/" would have the whole disk watched.
        if (parent.isEmpty() || parent == previous)
            continue;
        parents.insert(parent);
        previous = parent;
        if (parents.size() >= kMaxItemFolders)
            break;
    }
    QStringList list(parents.cbegin(), parents.cend());
    std::sort(list.begin(), list.end());
    return list + roots;
}

QStringList FolderWatcher::watchFolders(const QStringList& itemPaths, const QStringList& roots)
{
    return folders(candidateFolders(itemPaths, roots));
}

} // namespace vt
