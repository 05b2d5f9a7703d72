/*
 * Opens a Trash folder with its "files" and "info" folders and hands the two descriptors to a
 * TrashFolders object, which closes them. Folders below the first are opened relative to the
 * descriptor above them, and the checks look at the opened descriptor, not at the path, so what
 * was checked is what gets used. home, onDrive and holding differ in the rule they apply and in
 * whether absent folders are made. Failure travels up as an errno with an unsafe flag, and
 * descriptors opened on the way close themselves.
 */
#include "platform/TrashFolders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vt {

namespace {

// A descriptor closed when it goes out of scope.
class Held {
public:
    Held() = default;
    explicit Held(int fd)
        : m_fd(fd)
    {
    }
    Held(Held&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Held& operator=(Held&& other) noexcept
    {
        // The old descriptor passes to other, whose destructor closes it; nothing is closed here.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Held()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

enum class Rule {
    any, // the home Trash and its folders, taken as they are
    sticky, // a drive's shared ".Trash"
    own, // a drive's Trash of the user's, its "files/" and "info/": theirs to change alone
};

bool passes(const struct stat& st, Rule rule)
{
    if (!S_ISDIR(st.st_mode))
        return false;
    switch (rule) {
    case Rule::any:
        return true;
    case Rule::sticky:
        return (st.st_mode & S_ISVTX) != 0;
    // For a folder of the user's own, 0755 passes and 0775 does not, since the group could write.
    case Rule::own:
        // Other tools make these 0755: others may look, but only the user may change them.
        return st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    }
    return false;
}

struct Opened {
    Held fd;
    int error = 0;
    bool unsafe = false;
};

// The folder `name` in `parent`, made 0700 first when `make`. Every rule but
// `any` wants a real folder: a link there is not followed.
Opened openFolder(int parent, const QByteArray& name, Rule rule, bool make)
{
    // EEXIST is no failure: the folder is then opened and checked like any other. The mode applies
    // only to a folder made here.
    if (make && ::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST)
        return { Held(), errno, false };
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (rule == Rule::any ? 0 : O_NOFOLLOW);
    Held fd(::openat(parent, name.constData(), flags));
    if (fd.get() < 0) {
        const int error = errno;
        // A link, or no folder, where a folder should be.
        return { Held(), error, rule != Rule::any && (error == ELOOP || error == ENOTDIR) };
    }
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0)
        return { Held(), errno, false };
    // No system call failed at this point, so EACCES is supplied to make error non-zero; callers
    // test error alone to learn whether fd is open.
    if (!passes(st, rule))
        return { Held(), EACCES, true };
    return { std::move(fd), 0, false };
}

struct Pair {
    Held files;
    Held info;
    int error = 0;
    bool unsafe = false;
};

// The Trash folder `name` in `parent` and its two folders.
Pair openTrash(int parent, const QByteArray& name, Rule rule, bool make)
{
    // This descriptor is needed only to open the two folders below it and closes on return.
    const Opened trash = openFolder(parent, name, rule, make);
    if (trash.error != 0)
        return { Held(), Held(), trash.error, trash.unsafe };
    Opened files = openFolder(trash.fd.get(), QByteArrayLiteral("files"), rule, make);
    if (files.error != 0)
        return { Held(), Held(), files.error, files.unsafe };
    Opened info = openFolder(trash.fd.get(), QByteArrayLiteral("info"), rule, make);
    if (info.error != 0)
        return { Held(), Held(), info.error, info.unsafe };
    return { std::move(files.fd), std::move(info.fd), 0, false };
}

QByteArray uid()
{
    return QByteArray::number(::getuid());
}

QString prefixOf(const QString& topdir)
{
    // The root becomes an empty prefix, so that the joined path has one slash and not two: "/"
    // leads to "/.Trash-1000" for uid 1000.
    return topdir == QLatin1String("/") ? QString() : topdir;
}

} // namespace

TrashFolders TrashFolders::failed(int error, bool unsafe)
{
    TrashFolders folders;
    folders.m_error = error;
    folders.m_unsafe = unsafe;
    return folders;
}

// Leaves -1 in the source, so that its destructor does not close descriptors that now belong here.
TrashFolders::TrashFolders(TrashFolders&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_topdir(std::move(other.m_topdir))
    , m_files(std::exchange(other.m_files, -1))
    , m_info(std::exchange(other.m_info, -1))
    , m_error(other.m_error)
    , m_unsafe(other.m_unsafe)
{
}

TrashFolders& TrashFolders::operator=(TrashFolders&& other) noexcept
{
    std::swap(m_path, other.m_path);
    std::swap(m_topdir, other.m_topdir);
    std::swap(m_files, other.m_files);
    std::swap(m_info, other.m_info);
    std::swap(m_error, other.m_error);
    std::swap(m_unsafe, other.m_unsafe);
    return *this;
}

TrashFolders::~TrashFolders()
{
    if (m_files >= 0)
        ::close(m_files);
    if (m_info >= 0)
        ::close(m_info);
}

QString TrashFolders::inFiles(const QString& name) const
{
    // The entry under /proc/self/fd leads to the open folder itself, so the path stays right when
    // the folder is renamed. It works only in this process and while this object keeps the
    // descriptor.
    return QStringLiteral("/proc/self/fd/") + QString::number(m_files) + u'/' + name;
}

TrashFolders TrashFolders::home(const QString& trash)
{
    // mkdirat makes one level only, so the folder above the Trash must already exist; otherwise
    // this fails with ENOENT.
    Pair pair = openTrash(AT_FDCWD, QFile::encodeName(trash), Rule::any, true);
    if (pair.error != 0)
        return failed(pair.error, false);
    TrashFolders folders;
    folders.m_path = trash;
    folders.m_files = pair.files.release();
    folders.m_info = pair.info.release();
    return folders;
}

TrashFolders TrashFolders::onDrive(const QString& topdir)
{
    const Held top(::open(QFile::encodeName(topdir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.get() < 0)
        return failed(errno, false);
    TrashFolders folders;
    folders.m_topdir = topdir;
    const Opened shared = openFolder(top.get(), QByteArrayLiteral(".Trash"), Rule::sticky, false);
    // A missing or rejected shared Trash, or a failure inside it, is not reported: control falls
    // through to the user's own folder below, and only that one's error reaches the caller.
    if (shared.error == 0) {
        Pair mine = openTrash(shared.fd.get(), uid(), Rule::own, true);
        if (mine.error == 0) {
            folders.m_path = prefixOf(topdir) + QStringLiteral("/.Trash/") + QString::fromLatin1(uid());
            folders.m_files = mine.files.release();
            folders.m_info = mine.info.release();
            return folders;
        }
    }
    Pair own = openTrash(top.get(), ".Trash-" + uid(), Rule::own, true);
    if (own.error != 0)
        return failed(own.error, own.unsafe);
    folders.m_path = prefixOf(topdir) + QStringLiteral("/.Trash-") + QString::fromLatin1(uid());
    folders.m_files = own.files.release();
    folders.m_info = own.info.release();
    return folders;
}

std::optional<TrashFolders> TrashFolders::holding(const QString& trashedPath)
{
    // Up to the first open only the form of the path counts. With uid 1000, both
    // "/mnt/usb/.Trash-1000/files/a.txt" and "/mnt/usb/.Trash/1000/files/a.txt" give the topdir
    // "/mnt/usb".
    const QString filesFolder = QFileInfo(trashedPath).path();
    if (QFileInfo(filesFolder).fileName() != QLatin1String("files"))
        return std::nullopt;
    const QString trash = QFileInfo(filesFolder).path();
    const QString name = QFileInfo(trash).fileName();
    const QString above = QFileInfo(trash).path();
    const bool own = name == QStringLiteral(".Trash-") + QString::fromLatin1(uid());
    const bool shared
        = name == QString::fromLatin1(uid()) && QFileInfo(above).fileName() == QLatin1String(".Trash");
    if (!own && !shared)
        return std::nullopt;
    const QString topdir = own ? above : QFileInfo(above).path();
    const Held top(::open(QFile::encodeName(topdir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.get() < 0)
        return failed(errno, false);
    // Declared outside the block so that the shared folder's descriptor stays open until openTrash
    // has used it.
    Opened parent;
    if (shared) {
        parent = openFolder(top.get(), QByteArrayLiteral(".Trash"), Rule::sticky, false);
        if (parent.error != 0)
            return failed(parent.error, parent.unsafe);
    }
    Pair pair = openTrash(shared ? parent.fd.get() : top.get(), QFile::encodeName(name), Rule::own, false);
    if (pair.error != 0)
        return failed(pair.error, pair.unsafe);
    TrashFolders folders;
    folders.m_path = trash;
    folders.m_topdir = topdir;
    folders.m_files = pair.files.release();
    folders.m_info = pair.info.release();
    return folders;
}

} // namespace vt
