/*
 * Walks a folder tree depth first over a stack of frames, one for each folder from the root to the
 * one being walked. next() advances the top frame and pops it when its names are used up; enter(),
 * called on the entry next() just gave, pushes that folder's listing. The frames share m_path,
 * which grows in enter() and is cut back to the parent's pathEnd on return. Between calls only the
 * top frame can hold an open descriptor: enter() closes the parent's and reopened() gets it back.
 */
#include "platform/FolderWalk.h"

#include <QFile>
#include <QStringBuilder>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vt {

namespace {

// Non-blocking: a pipe where a folder was never holds the walk.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

} // namespace

FolderWalk::FolderWalk(const QString& root, const FolderReader& reader)
    : m_reader(reader)
    , m_path(root)
{
    const int fd = ::open(QFile::encodeName(root).constData(), kFolderFlags);
    if (fd < 0) {
        m_rootError = errno ? errno : EIO;
        return;
    }
    FolderReader::Listing first = m_reader.list(fd);
    m_rootError = first.error;
    struct stat info { };
    ::fstat(fd, &info);
    // Pushed even when the listing is empty or broke off; the stack stays empty only when the root
    // could not be opened, and next() then gives end at once.
    push(fd, info, std::move(first.names));
}

FolderWalk::~FolderWalk()
{
    for (const Frame& frame : m_stack)
        if (frame.fd >= 0)
            ::close(frame.fd);
}

bool FolderWalk::done() const
{
    for (const Frame& frame : m_stack)
        if (frame.next < frame.names->size())
            return false;
    return true;
}

void FolderWalk::push(int fd, const struct stat& info, std::vector<Name> names)
{
    Frame frame;
    frame.fd = fd;
    frame.pathEnd = m_path.size();
    frame.names = std::make_shared<const std::vector<Name>>(std::move(names));
    frame.device = info.st_dev;
    frame.inode = info.st_ino;
    m_stack.push_back(std::move(frame));
}

int FolderWalk::reopened(const Frame& frame, int child) const
{
    // From inside the child just left when there is one, else by the path,
    // which is the frame's while it is walked; -1 unless it is the same folder.
    const auto same = [&frame](int fd) {
        struct stat info { };
        return fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == frame.device
            && info.st_ino == frame.inode;
    };
    // If the child was moved meanwhile, its ".." is another folder, which the device and inode
    // show.
    int fd = child >= 0 ? ::openat(child, "..", kFolderFlags) : -1;
    if (!same(fd)) {
        if (fd >= 0)
            ::close(fd);
        fd = fits(m_path) ? ::open(QFile::encodeName(m_path).constData(), kFolderFlags) : -1;
    }
    if (same(fd))
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

FolderWalk::Step FolderWalk::next()
{
    while (!m_stack.empty()) {
        Frame& frame = m_stack.back();
        if (frame.next >= frame.names->size()) {
            // Taken out before the frame is destroyed, and kept open until reopened() has gone
            // through its "..".
            const int left = std::exchange(frame.fd, -1);
            m_stack.pop_back();
            if (!m_stack.empty()) {
                // Reopened even when nothing is left in it: its own ".." is
                // the only way back to the folders above once their paths
                // grow past what the system opens.
                Frame& parent = m_stack.back();
                m_path.truncate(parent.pathEnd);
                parent.fd = reopened(parent, left);
            }
            if (left >= 0)
                ::close(left);
            continue;
        }
        // Coming back from a child failed to reopen this folder; it is tried once more, by path
        // alone, now that names are known to be left.
        if (frame.fd < 0) {
            frame.fd = reopened(frame, -1);
            if (frame.fd < 0) {
                // Marks the frame as used up, so the next call pops it and goes on in the folder
                // above.
                frame.next = frame.names->size();
                return Step::lost;
            }
        }
        // Moved on before returning, which is why name(), type() and index() look at next - 1.
        ++frame.next;
        return Step::entry;
    }
    return Step::end;
}

// Valid only after next() gave an entry: a frame just pushed by enter() still has next 0.
const QByteArray& FolderWalk::name() const
{
    const Frame& frame = m_stack.back();
    return (*frame.names)[frame.next - 1].bytes;
}

unsigned char FolderWalk::type() const
{
    const Frame& frame = m_stack.back();
    return (*frame.names)[frame.next - 1].type;
}

int FolderWalk::folderFd() const
{
    return m_stack.back().fd;
}

QString FolderWalk::path() const
{
    return join(m_path, QFile::decodeName(name()));
}

int FolderWalk::enter()
{
    return enter(std::nullopt);
}

std::optional<FolderWalk::Listed> FolderWalk::listAhead(
    int folderFd, const QByteArray& name, const FolderReader& reader)
{
    const int inner = ::openat(folderFd, name.constData(), kFolderFlags | O_NOFOLLOW);
    if (inner < 0)
        return std::nullopt;
    std::optional<Listed> listed;
    struct stat info { };
    // The identity comes from the descriptor that is listed, so enter() can tell whether the name
    // still leads to the same folder.
    if (::fstat(inner, &info) == 0)
        listed = Listed { reader.list(inner), info.st_dev, info.st_ino };
    ::close(inner);
    return listed;
}

int FolderWalk::enter(std::optional<Listed> listed)
{
    Frame& frame = m_stack.back();
    // A link put in the folder's place since the listing is refused, not followed.
    const int inner = ::openat(frame.fd, name().constData(), kFolderFlags | O_NOFOLLOW);
    if (inner < 0)
        return errno ? errno : EIO;
    struct stat info { };
    ::fstat(inner, &info);
    // A listing made ahead counts only for the folder it lists.
    FolderReader::Listing inside = listed && listed->device == info.st_dev && listed->inode == info.st_ino
        ? std::move(listed->listing)
        : m_reader.list(inner);
    // Nothing is pushed for an empty folder, so this frame stays on top with its descriptor open.
    if (inside.names.empty()) {
        ::close(inner);
        return inside.error;
    }
    if (!m_path.endsWith(QLatin1Char('/')))
        m_path += QLatin1Char('/');
    // The name is read before push(), which puts another frame on top and may move the stack,
    // leaving `frame` invalid.
    m_path += QFile::decodeName(name());
    ::close(std::exchange(frame.fd, -1));
    push(inner, info, std::move(inside.names));
    return inside.error;
}

bool FolderWalk::fits(const QString& path)
{
    // Counts encoded bytes, not characters; PATH_MAX includes the closing null, so the length must
    // stay below it.
    return QFile::encodeName(path).size() < PATH_MAX;
}

QString FolderWalk::join(const QString& folder, const QString& name)
{
    // One allocation: a walk joins a path for every entry it lists.
    if (folder.endsWith(QLatin1Char('/')))
        return folder % name;
    return folder % QLatin1Char('/') % name;
}

} // namespace vt
