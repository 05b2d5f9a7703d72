#pragma once

#include <QString>

#include <optional>

namespace vt {

// The "files/" and "info/" folders of one Trash, held open. Names inside are
// reached through the descriptors, never through a path, so a folder swapped
// for another after the checks cannot redirect what goes in or comes out.
//
// A drive's Trash is one that other users may write into, so it is used only
// when "$topdir/.Trash" is a real folder (not a link) with the sticky bit and
// "UID" in it a real folder of the user's own that nobody else may change (made
// 0700 when absent; one that others may only read, as other tools make it, is
// taken); else "$topdir/.Trash-UID", checked the same way (made 0700 when
// absent). Its "files/" and "info/" must pass the same checks.
// Blocking; any thread.
class TrashFolders {
public:
    // The home Trash at `trash`, made when absent. Its folders are the user's
    // own and are taken as they are, as they always were.
    static TrashFolders home(const QString& trash);

    // The Trash of the drive whose top folder is `topdir` ("/" for the root).
    static TrashFolders onDrive(const QString& topdir);

    // The drive's Trash holding `trashedPath` (an item in its "files/"), opened
    // again and checked as above without making anything. Nothing when the
    // path is not in a drive's Trash by its form.
    static std::optional<TrashFolders> holding(const QString& trashedPath);

    TrashFolders(TrashFolders&& other) noexcept;
    TrashFolders& operator=(TrashFolders&& other) noexcept;
    ~TrashFolders();
    TrashFolders(const TrashFolders&) = delete;
    TrashFolders& operator=(const TrashFolders&) = delete;

    // 0 when both folders are open, else the errno of the step that failed.
    int error() const { return m_error; }
    // A folder was there but failed a check: a link, not a folder, another
    // user's, writable by group or others, or a shared ".Trash" without the
    // sticky bit.
    bool unsafe() const { return m_unsafe; }

    QString path() const { return m_path; } // the Trash folder itself
    QString topdir() const { return m_topdir; } // empty for the home Trash
    int files() const { return m_files; }
    int info() const { return m_info; }

    // A path to `name` in "files/" that goes through its descriptor.
    QString inFiles(const QString& name) const;

private:
    TrashFolders() = default;
    static TrashFolders failed(int error, bool unsafe);

    QString m_path;
    QString m_topdir;
    int m_files = -1;
    int m_info = -1;
    int m_error = 0;
    bool m_unsafe = false;
};

} // namespace vt
