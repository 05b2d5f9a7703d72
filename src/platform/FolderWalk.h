#pragma once

#include <QByteArray>
#include <QString>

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
    // One name of a listing with the type the listing gave (DT_UNKNOWN when none).
    struct Name {
        QByteArray bytes;
        unsigned char type = 0;
    };
    enum class Step {
        entry, // name(), type(), folder() and folderFd() tell the entry
        lost, // the folder being walked moved or went away: the rest of it is passed over; folder() names it
        end,
    };

    // Opens and lists `root`, following a link there.
    explicit FolderWalk(const QString& root);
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
    // The path of the folder holding the entry (or of the folder lost), and its open descriptor.
    const QString& folder() const { return m_path; }
    int folderFd() const;
    // The entry's path.
    QString path() const;

    // Walks into the entry, a folder, next: its entries come before the rest of
    // this folder's. The errno of opening or listing it; 0 when it was listed
    // whole. A folder listed in part is walked with what it listed.
    int enter();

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
        std::vector<Name> names;
        size_t next = 0;
    };
    struct Listing {
        std::vector<Name> names;
        int error = 0;
    };

    static Listing list(int fd);
    void push(int fd, std::vector<Name> names);
    int reopened(const Frame& frame, int child) const;

    std::vector<Frame> m_stack;
    // The folder being walked; each frame keeps its length in it.
    QString m_path;
    int m_rootError = 0;
};

} // namespace vt
