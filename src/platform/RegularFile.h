#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

class QFile;

namespace vt {

// A file named by the user, a catalog or the application's own data, open for
// reading only when it is a regular file. Nothing here waits: a FIFO, socket or
// device under a photo's name (or a folder) is refused before it is opened, and
// the open itself is non-blocking in case the name was swapped meanwhile, so no
// worker can hang in open() or read(). Owns its descriptor; used by one thread
// at a time.
class RegularFile {
public:
    enum class Links {
        follow,
        refuse, // a link at the name fails with ELOOP
    };

    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    static RegularFile open(const QString& path, Links links = Links::follow);
    // `name` inside the folder open as `folder` (AT_FDCWD: relative to the
    // working folder).
    static RegularFile openAt(int folder, const QByteArray& name, Links links = Links::follow);

    bool isOpen() const { return m_fd >= 0; }
    explicit operator bool() const { return isOpen(); }
    int descriptor() const { return m_fd; }
    // The errno of a failed open; EINVAL for something that is not a regular file.
    int error() const { return m_error; }
    // What fstat said of the open file.
    const struct stat& status() const { return m_status; }

    // A path naming this very file, for a library that opens by path: the
    // library reaches the checked file even if the name is swapped afterwards.
    // Valid while this object stays open.
    QString handOver() const;
    // Opens `file` on the descriptor for reading; the descriptor stays this object's.
    bool attach(QFile& file) const;

    // The rest of the file when it holds no more than `limit` bytes; none with
    // `error` set otherwise (EFBIG: larger than the limit, also when it grew).
    std::optional<QByteArray> readAll(qint64 limit, int* error = nullptr);
    // Up to `count` bytes from the current position: fewer at the end, none
    // after a failed read.
    QByteArray readUpTo(qint64 count);

    // `path` read whole in one step, as readAll.
    static std::optional<QByteArray> read(
        const QString& path, qint64 limit, int* error = nullptr, Links links = Links::follow);

    // Whether `path` names a pipe, socket or device now (links followed): what
    // a program outside, which must be handed the path itself, is never given.
    static bool isSpecial(const QString& path);

private:
    void close();

    int m_fd = -1;
    int m_error = 0;
    struct stat m_status { };
};

} // namespace vt
