#include "support/DeepTree.h"

#include "platform/FolderReader.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vt::test {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool touch(int fd, const QByteArray& name)
{
    const int file = ::openat(fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return file >= 0 && ::write(file, "x", 1) == 1 && ::close(file) == 0;
}

// Whether the folder lists "d" before `name`.
bool listedAfterFolder(int fd, const QByteArray& name)
{
    const FolderReader::Listing listing = FolderReader::system().list(fd);
    bool folderSeen = false;
    for (const FolderReader::Name& entry : listing.names) {
        if (entry.bytes == "d")
            folderSeen = true;
        else if (entry.bytes == name)
            return folderSeen;
    }
    return false;
}

// A photo in the folder `fd` that it lists after "d", named for its depth;
// the name it got, empty when none would list there.
QByteArray photoAfterFolder(int fd, int depth)
{
    // The listing's order follows the names (hashed on most file systems):
    // another name is tried until one comes after the folder.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const QByteArray name = "p" + QByteArray::number(depth) + "-" + QByteArray::number(attempt) + ".jpg";
        if (!touch(fd, name))
            return {};
        if (listedAfterFolder(fd, name))
            return name;
        ::unlinkat(fd, name.constData(), 0);
    }
    return {};
}

} // namespace

DeepTree::DeepTree(const QString& top, int levels, const QList<int>& photos)
    : m_top(top)
{
    QString path = top;
    int fd = ::open(QFile::encodeName(top).constData(), kFolderFlags);
    bool ok = fd >= 0;
    for (int depth = 1; depth <= levels && ok; ++depth) {
        const int inner = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", kFolderFlags) : -1;
        // The photo beside the subfolder lies in the folder holding it.
        if (inner >= 0 && photos.contains(depth - 1)) {
            const QByteArray name = photoAfterFolder(fd, depth - 1);
            ok = !name.isEmpty();
            m_photos << path + QLatin1Char('/') + QString::fromLatin1(name);
        }
        ::close(fd);
        fd = inner;
        ok = ok && fd >= 0;
        path += QStringLiteral("/d");
    }
    if (fd >= 0)
        ::close(fd);
    m_made = ok && m_photos.size() == photos.size();
}

DeepTree::~DeepTree()
{
    remove(m_top, "d");
}

void DeepTree::remove(const QString& folder, const QByteArray& name)
{
    // One descriptor at a time: a removal by paths cannot reach the bottom.
    const int top = ::open(QFile::encodeName(folder).constData(), kFolderFlags);
    std::vector<QByteArray> trail { name };
    int fd = top < 0 ? -1 : ::openat(top, name.constData(), kFolderFlags);
    while (fd >= 0) {
        // The files go; the first folder left is gone into.
        QByteArray inner;
        if (DIR* dir = ::fdopendir(::dup(fd))) {
            while (const dirent* entry = ::readdir(dir)) {
                if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
                    continue;
                if (::unlinkat(fd, entry->d_name, 0) != 0) {
                    inner = entry->d_name;
                    break;
                }
            }
            ::closedir(dir);
        }
        const int next = ::openat(fd, inner.isEmpty() ? ".." : inner.constData(), kFolderFlags);
        if (inner.isEmpty()) {
            ::unlinkat(next, trail.back().constData(), AT_REMOVEDIR);
            trail.pop_back();
        } else {
            trail.push_back(inner);
        }
        ::close(fd);
        fd = trail.empty() ? -1 : next;
        if (trail.empty())
            ::close(next);
    }
    if (top >= 0)
        ::close(top);
}

} // namespace vt::test
