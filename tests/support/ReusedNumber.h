#pragma once

#include "filestate/FileStamp.h"
#include "platform/FileIdentity.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace vt::test {

// A folder on ext4, which gives the inode number of a deleted file to the next
// new file at once. With birth times: a small image mounted through a loop
// device for root, unless `any` drive will do; the temporary folder when it is
// on such a file system and no image can be mounted.
// Without birth times: always such an image, made with 128-byte inodes, which
// keep none, so that only the generation tells files apart.
class Ext4Folder {
public:
    enum class Births { kept, notKept };
    // A drive of its own keeps other processes from taking a freed number
    // first, which a busy start-up disk often does: tests run in parallel
    // with others do.
    enum class Drive { any, ownOnly };

    explicit Ext4Folder(Births births = Births::kept, Drive drive = Drive::ownOnly);
    ~Ext4Folder();
    Ext4Folder(const Ext4Folder&) = delete;
    Ext4Folder& operator=(const Ext4Folder&) = delete;

    // Why no such folder can be had here; empty when it can.
    QString unavailable() const { return m_unavailable; }
    QString path() const { return m_path; }
    QString file(const QString& name) const { return m_path + u'/' + name; }

private:
    QString prepare(Births births, Drive drive);

    TempFolder m_temp;
    QString m_mount;
    QString m_path;
    QString m_unavailable;
};

// What was recorded of a file or folder that was then deleted, and the path of
// the new one that the file system gave its number.
struct ReusedNumber {
    FileIdentity identity;
    std::optional<FileStamp> stamp;
    QString newPath;
};

// Makes `oldPath` (a file of `oldBytes`, or a folder when `folder`), records
// it, calls `whileThere` while it exists, deletes it and makes `newPath` (of
// `newBytes`), again until the new one has the old one's number: another
// process may take the number first. Before the delete it waits, on the file
// system's own clock, until a new file would be born later than the old one:
// birth times come from a clock of a few milliseconds' steps, and a catalogued
// file is never replaced within the step it was born in. None when the number
// was never given again. The new file's bytes are of another size by default,
// as another photo's would be: file systems that keep whole seconds only give
// both the same time.
std::optional<ReusedNumber> reuseNumber(const QString& oldPath, const QString& newPath, bool folder = false,
    const QByteArray& oldBytes = "old picture", const QByteArray& newBytes = "another, larger picture",
    const std::function<void()>& whileThere = {});

} // namespace vt::test
