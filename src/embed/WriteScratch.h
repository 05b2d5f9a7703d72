#pragma once

#include <QString>

#include <mutex>

namespace vt {

// The folder where one write keeps its copies, on the files' own drive. The
// folder stays locked while the write goes on, so a sweep tells it from one
// whose process has ended; it is removed with everything in it at the end.
class WriteScratch {
public:
    // Throws std::system_error when the folder cannot be made.
    WriteScratch(const QString& root, bool hidden);
    ~WriteScratch();
    WriteScratch(const WriteScratch&) = delete;
    WriteScratch& operator=(const WriteScratch&) = delete;
    const QString& path() const { return m_path; }

    // Making a scratch folder in a root and sweeping old ones there never
    // overlap within the process. One lock per root: a sweep stuck on a share
    // that stopped answering holds up no write on another drive.
    static std::mutex& makingLock(const QString& root);

private:
    QString m_path;
    int m_lock = -1;
};

} // namespace vt
