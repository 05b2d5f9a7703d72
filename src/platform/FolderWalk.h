#pragma once

#include "platform/FolderReader.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace vt {

// A depth-first walk below one folder, each folder's entries before the rest
// of the folder holding it, that keeps one folder descriptor open however deep
// it goes: a folder's names are read whole when the walk enters it, and the
// folder it came from is opened again from the child's ".." when the walk
// comes back, confirmed by device and file number (by its path only when that
// fails). Memory follows the names still to walk and the depth, never the
// open listings. Names beginning with "." are never listed. One walk per
// thread; touches the disk: background only.
class FolderWalk {
public:
    using Name = FolderReader::Name;
    enum class Step {
        entry, // name(), type(), folder() and folderFd() tell the entry
        lost, // the folder being walked moved or went away: the rest of it is passed over; folder() names it
        end,
    };

    // Opens and lists `root`, following a link there; each folder is listed
    // by `reader`, which outlives the walk.
    explicit FolderWalk(const QString& root, const FolderReader& reader = FolderReader::system());
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The errno of opening or listing the root; 0 when it was listed whole.
    int rootError() const { return m_rootError; }
    // Whether nothing is left to walk.
    bool done() const;

    Step next();

    // The entry next() gave.
    const QByteArray& name() const;
    unsigned char type() const;
    // Its place in its folder's listing, and that listing, which others may
    // keep as long as they need it.
    using Names = std::shared_ptr<const std::vector<Name>>;
    size_t index() const { return m_stack.back().next - 1; }
    const std::vector<Name>& names() const { return *m_stack.back().names; }
    const Names& sharedNames() const { return m_stack.back().names; }
    // How many folders are open on the way to it: 1 for the root's own
    // entries, one more after each enter().
    size_t depth() const { return m_stack.size(); }
    // The path of the folder holding the entry (or of the folder lost), and its open descriptor.
    const QString& folder() const { return m_path; }
    int folderFd() const;
    // The entry's path.
    QString path() const;

    // Walks into the entry, a folder, next: its entries come before the rest of
    // this folder's. The errno of opening or listing it; 0 when it was listed
    // whole. A folder listed in part is walked with what it listed.
    int enter();
    // A folder's listing made ahead of the walk, and which folder it lists.
    struct Listed {
        FolderReader::Listing listing;
        dev_t device = 0;
        ino_t inode = 0;
    };
    // Lists the folder `name` inside the folder open as `folderFd`; none when
    // it cannot be opened or is not a folder. Any thread.
    static std::optional<Listed> listAhead(int folderFd, const QByteArray& name, const FolderReader& reader);
    // enter() with the entry's listing made ahead, when the folder opened now
    // is the one it lists; else the folder is listed anew.
    int enter(std::optional<Listed> listed);

    // Whether a path is short enough to be opened by its text.
    static bool fits(const QString& path);
    // `name` inside `folder`.
    static QString join(const QString& folder, const QString& name);

private:
    struct Frame {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        qsizetype pathEnd = 0; // length of the path while this folder is walked
        Names names;
        size_t next = 0;
    };
    void push(int fd, const struct stat& info, std::vector<Name> names);
    int reopened(const Frame& frame, int child) const;

    const FolderReader& m_reader;
    std::vector<Frame> m_stack;
    // The folder being walked; each frame keeps its length in it.
    QString m_path;
    int m_rootError = 0;
};

} // namespace vt
