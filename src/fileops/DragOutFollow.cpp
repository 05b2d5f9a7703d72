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
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

constexpr double kSameTimeSeconds = 2.0;
constexpr uint32_t kFileEvents = IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE;
constexpr uint32_t kWatchMask = kFileEvents | IN_ONLYDIR;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString nfc(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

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

bool sameFacts(const QPair<qint64, double>& facts, const DragOutFollow::Target& target)
{
    const double modified = double(target.modified->toMSecsSinceEpoch()) / 1000.0;
    return facts.first == *target.size && std::abs(facts.second - modified) < kSameTimeSeconds;
}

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

DragOutFollow::DragOutFollow(const QList<Target>& targets, const std::optional<QStringList>& roots)
{
    for (const Target& target : targets) {
        if (m_targets.contains(target.id))
            continue;
        m_targets.insert(target.id, target);
        m_names.append(qMakePair(target.id, nfc(PathText::lastComponent(target.path))));
    }
    m_watched = roots ? *roots : likelyDestinations();
    if (m_targets.isEmpty() || m_watched.isEmpty()) {
        m_ready = true;
        return;
    }
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_inotify < 0 || m_wake < 0) {
        m_ready = true;
        return;
    }
    m_watching = true;
    m_thread = std::thread([this] { run(); });
}

DragOutFollow::~DragOutFollow()
{
    stop();
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_wake >= 0)
        ::close(m_wake);
}

void DragOutFollow::stop()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_watching && !m_thread.joinable())
            return;
        m_watching = false;
    }
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool DragOutFollow::following() const
{
    std::lock_guard guard(m_lock);
    return m_watching;
}

void DragOutFollow::waitUntilWatching() const
{
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return m_ready; });
}

void DragOutFollow::run()
{
    // Watches by descriptor: the folder and its depth below its root.
    QHash<int, QPair<QString, int>> folders;
    const auto watch = [&](const QString& folder, int depth) {
        if (folders.size() >= kMaxWatches)
            return false;
        const int wd = ::inotify_add_watch(m_inotify, encoded(folder).constData(), kWatchMask);
        if (wd < 0)
            return false;
        folders.insert(wd, qMakePair(folder, depth));
        return true;
    };
    // Watches `top` and the folders below it to kDepth. A folder that arrives
    // after the start may already hold files (moved in whole, or filled
    // before its watch was in place): those are considered as they are found.
    const auto walk = [&](const QString& top, int topDepth, bool arrived) {
        QList<QPair<QString, int>> queue { qMakePair(top, topDepth) };
        for (qsizetype i = 0; i < queue.size(); ++i) {
            const auto [folder, depth] = queue.at(i);
            if (!watch(folder, depth))
                continue;
            if (depth >= kDepth && !arrived)
                continue;
            DIR* dir = ::opendir(encoded(folder).constData());
            if (!dir)
                continue;
            while (const dirent* entry = ::readdir(dir)) {
                if (entry->d_name[0] == '.')
                    continue;
                const QString child = (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/')
                    + QFile::decodeName(entry->d_name);
                bool isFolder = entry->d_type == DT_DIR;
                if (entry->d_type == DT_UNKNOWN) {
                    struct stat st;
                    if (::lstat(encoded(child).constData(), &st) != 0)
                        continue;
                    isFolder = S_ISDIR(st.st_mode);
                }
                if (isFolder && depth < kDepth)
                    queue.append(qMakePair(child, depth + 1));
                else if (!isFolder && arrived)
                    consider(child);
            }
            ::closedir(dir);
        }
    };
    // Shares last: each is asked first whether it answers, as a walk of one
    // that stopped answering would hold this thread in the kernel.
    const MountTable mounts = MountTable::current();
    QStringList shares;
    for (const QString& root : std::as_const(m_watched)) {
        const std::optional<MountTable::Entry> mount = mounts.mountFor(root);
        if (mount && MountTable::isNetworkFileSystem(mount->fsType))
            shares << root;
        else
            walk(QDir::cleanPath(root), 0, false);
    }
    for (const QString& root : std::as_const(shares))
        if (DriveStatus::shared().answerNow(root, false))
            walk(QDir::cleanPath(root), 0, false);
    {
        std::lock_guard guard(m_lock);
        m_ready = true;
    }
    m_changed.notify_all();

    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        pollfd fds[2] = { { m_inotify, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        eachEvent(buffer, n, [&](int wd, quint32 mask, const QString& name) {
            const auto where = folders.constFind(wd);
            if (where == folders.constEnd() || name.isEmpty())
                return;
            const QString path
                = (where->first == QLatin1String("/") ? QString() : where->first) + QLatin1Char('/') + name;
            if (mask & IN_ISDIR) {
                if ((mask & (IN_CREATE | IN_MOVED_TO)) && where->second < kDepth && !name.startsWith('.'))
                    walk(path, where->second + 1, true);
                return;
            }
            if (mask & kFileEvents)
                consider(path);
        });
    }
}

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
    const QString path = QDir::cleanPath(reported);
    const QString name = nfc(PathText::lastComponent(path));
    bool added = false;
    {
        std::lock_guard guard(m_lock);
        for (const auto& [id, original] : std::as_const(m_names)) {
            if (!nameMatches(name, original))
                continue;
            const auto target = m_targets.constFind(id);
            if (target == m_targets.constEnd() || QDir::cleanPath(target->path) == path)
                continue;
            QStringList& list = m_candidates[id];
            list.removeAll(path);
            list.append(path);
            if (list.size() > kMaxCandidates)
                list = list.mid(list.size() - kMaxCandidates);
            added = true;
        }
    }
    if (added)
        m_changed.notify_all();
}

void DragOutFollow::setFacts(const QUuid& id, std::optional<qint64> size, std::optional<QDateTime> modified)
{
    std::lock_guard guard(m_lock);
    const auto target = m_targets.find(id);
    if (target == m_targets.end())
        return;
    target->size = size;
    target->modified = modified;
}

std::optional<DragOutFollow::Target> DragOutFollow::target(const QUuid& id) const
{
    std::lock_guard guard(m_lock);
    const auto target = m_targets.constFind(id);
    if (target == m_targets.constEnd())
        return std::nullopt;
    return *target;
}

QStringList DragOutFollow::candidates(const QUuid& id) const
{
    std::lock_guard guard(m_lock);
    return m_candidates.value(id);
}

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
    QStringList sorted(roots.cbegin(), roots.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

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
