#include "platform/MountTable.h"

#include "platform/Log.h"
#include "platform/PathText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vt {

namespace {

// The kernel writes space, tab, newline and backslash in names as "\ooo".
QString decoded(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    const auto octal = [](char d) { return d >= '0' && d <= '7'; };
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2])
            && octal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xff) {
                bytes += char(value);
                i += 3;
                continue;
            }
        }
        bytes += c;
    }
    return QString::fromUtf8(bytes);
}

bool hasOption(const QString& options, QLatin1String option)
{
    const auto list = QStringView(options).split(QLatin1Char(','));
    return std::any_of(list.begin(), list.end(), [&](QStringView o) { return o == option; });
}

// One line: ID parent major:minor root mount-point options [optional...] - type source super-options
std::optional<MountTable::Entry> parseLine(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 10)
        return std::nullopt;
    qsizetype separator = -1;
    for (qsizetype i = 6; i < fields.size(); ++i) {
        if (fields[i] == "-") {
            separator = i;
            break;
        }
    }
    if (separator < 0 || separator + 3 >= fields.size())
        return std::nullopt;

    MountTable::Entry entry;
    bool ok = false;
    entry.mountID = fields[0].toInt(&ok);
    if (!ok)
        return std::nullopt;
    entry.parentID = fields[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    const QList<QByteArray> device = fields[2].split(':');
    if (device.size() != 2)
        return std::nullopt;
    entry.deviceMajor = device[0].toUInt(&ok);
    if (!ok)
        return std::nullopt;
    entry.deviceMinor = device[1].toUInt(&ok);
    if (!ok)
        return std::nullopt;
    entry.root = decoded(fields[3]);
    entry.mountPoint = decoded(fields[4]);
    if (!entry.mountPoint.startsWith(QLatin1Char('/')) || entry.root.isEmpty())
        return std::nullopt;
    entry.options = decoded(fields[5]);
    entry.fsType = decoded(fields[separator + 1]);
    if (entry.fsType.isEmpty())
        return std::nullopt;
    entry.source = decoded(fields[separator + 2]);
    entry.superOptions = decoded(fields[separator + 3]);
    entry.readOnly
        = hasOption(entry.options, QLatin1String("ro")) || hasOption(entry.superOptions, QLatin1String("ro"));
    return entry;
}

} // namespace

dev_t MountTable::Entry::device() const
{
    return makedev(deviceMajor, deviceMinor);
}

namespace {

std::atomic<quint64> g_generations { 0 };

} // namespace

MountTable MountTable::fromText(const QByteArray& text)
{
    MountTable table;
    table.m_generation = ++g_generations;
    for (const QByteArray& line : text.split('\n')) {
        if (auto entry = parseLine(line)) {
            table.m_canonicalPoints.append(PathText::canonical(entry->mountPoint));
            table.m_entries.append(std::move(*entry));
        }
    }
    return table;
}

namespace {

std::atomic<quint64> g_reads { 0 };

// The text the process read last and its generation, so that threads reading
// the same mounts hand out one generation and their users index them once.
struct LastReading {
    std::mutex lock;
    QByteArray text;
    quint64 generation = 0;
};

LastReading& lastReading()
{
    static LastReading* reading = new LastReading; // lives as long as the process
    return *reading;
}

// Each thread keeps its own open mountinfo file and the table it read from it:
// the kernel marks every open file changed (POLLPRI) on its own, so asking
// costs one poll and no lock, and one thread's poll never hides a change from
// another.
struct ThreadTable {
    int fd = -1;
    bool valid = false;
    MountTable table;
    ~ThreadTable()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::optional<QByteArray> readAll(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        text.append(buffer, got);
    }
    return text;
}

} // namespace

MountTable MountTable::current()
{
    thread_local ThreadTable cached;
    if (cached.fd < 0) {
        cached.fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (cached.fd < 0) {
            Log::line(QStringLiteral("VT-ERROR"),
                QStringLiteral("Cannot read the mount table: %1").arg(qt_error_string(errno)));
            return {};
        }
        cached.valid = false;
    } else if (cached.valid) {
        // Polling also clears the mark, so a change after this poll is seen by the next.
        pollfd watch { cached.fd, POLLPRI, 0 };
        int ready;
        do
            ready = ::poll(&watch, 1, 0);
        while (ready < 0 && errno == EINTR);
        if (ready == 0)
            return cached.table;
    }
    const std::optional<QByteArray> text = readAll(cached.fd);
    if (!text) {
        Log::line(QStringLiteral("VT-ERROR"),
            QStringLiteral("Cannot read the mount table: %1").arg(qt_error_string(errno)));
        ::close(cached.fd);
        cached.fd = -1;
        cached.valid = false;
        return {};
    }
    ++g_reads;
    MountTable table = fromText(*text);
    {
        LastReading& last = lastReading();
        std::lock_guard guard(last.lock);
        if (last.generation != 0 && last.text == *text) {
            table.m_generation = last.generation;
        } else {
            last.text = *text;
            last.generation = table.m_generation;
        }
    }
    cached.table = std::move(table);
    cached.valid = true;
    return cached.table;
}

quint64 MountTable::readsSoFar()
{
    return g_reads.load();
}

std::optional<MountTable::Entry> MountTable::mountFor(const QString& path) const
{
    const QString canonical = PathText::canonical(path);
    if (!canonical.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const Entry* best = nullptr;
    qsizetype bestLength = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        const QString& point = m_canonicalPoints.at(i);
        // ">=": a later entry on the same mount point shadows the earlier one.
        if (point.size() >= bestLength && PathText::isInside(canonical, point)) {
            best = &entry;
            bestLength = point.size();
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

const QSet<QString>& MountTable::networkFileSystems()
{
    // The Linux names, and those other systems give the same kinds of share.
    static const QSet<QString> network {
        QStringLiteral("cifs"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("sshfs"),
        QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.gvfs-fuse-daemon"),
        QStringLiteral("9p"),
        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),
        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("afpfs"),
        QStringLiteral("webdav"),
        QStringLiteral("ftp"),
    };
    return network;
}

bool MountTable::isNetworkFileSystem(const QString& fsType)
{
    return networkFileSystems().contains(fsType);
}

} // namespace vt
