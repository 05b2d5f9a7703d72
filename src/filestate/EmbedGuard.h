#pragma once

#include "filestate/FileStamp.h"
#include "filestate/Refusal.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace vt {

// The test before an embed writes a file: the refusals that come from the disk
// (read-only drive, read-only folder, locked, read-only file, not enough free
// space). One guard per embed run; folder verdicts and the temporary folder's
// free space are measured once per run. Any thread.
class EmbedGuard {
public:
    // The file-system questions, replaceable in tests (root cannot be refused a write).
    struct Seams {
        std::function<int(const QString& path, struct stat* info)> lstat;
        // access(2) with W_OK: 0 when writable.
        std::function<int(const QString& path)> writable;
        // Whether the volume holding the folder is mounted read-only; none when unknown.
        std::function<std::optional<bool>(const QString& folder)> readOnlyVolume;
        // Free bytes for the user on the volume of the path; none when unknown.
        std::function<std::optional<qint64>(const QString& path)> freeBytes;
        // The file is immutable (chattr +i); none when unknown.
        std::function<std::optional<bool>(const QString& path)> immutable;
        // The temporary folder copies are written to.
        std::function<QString()> temporaryFolder;
    };

    explicit EmbedGuard(Seams seams = {});

    // The refusal that stops writing the file now, none when the write may go on.
    std::optional<Refusal> refusal(const QString& path, qint64 margin);

private:
    struct Verdict {
        std::optional<Refusal> refusal;
        std::optional<qint64> free;
    };
    Seams m_seams;
    std::mutex m_lock;
    QHash<QString, Verdict> m_folders;
    bool m_tempMeasured = false;
    std::optional<qint64> m_tempFree;
};

// The identity and change stamp of a file just written.
namespace WrittenFacts {

struct Facts {
    std::optional<FileIdentity> identity;
    std::optional<FileStamp> stamp;
};
Facts read(const QString& path);

} // namespace WrittenFacts
} // namespace vt
