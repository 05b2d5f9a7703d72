#pragma once

#include <QString>

namespace vt {

// A folder held open by its descriptor, so that what is done in it stays in
// it whatever is put under its name meanwhile. Closed with the object.
// Blocking; used by one thread at a time.
class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder at `path`, links followed.
    static HeldFolder open(const QString& path);
    // The folder at the absolute `path` with no symbolic link anywhere on it,
    // so that a link another user put in place of one of its folders leads
    // nowhere (ELOOP): openat2 with RESOLVE_NO_SYMLINKS, or on kernels without
    // it one name at a time from "/", none of them followed.
    static HeldFolder openLinkFree(const QString& path);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    // The errno of a failed open.
    int error() const { return m_error; }
    // A path to `name` in this folder that goes through the descriptor.
    QString inside(const QString& name) const;

private:
    static HeldFolder taking(int fd);

    int m_fd = -1;
    int m_error = 0;
};

} // namespace vt
