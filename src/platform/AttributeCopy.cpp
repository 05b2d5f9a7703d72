#include "platform/AttributeCopy.h"

#include "platform/Log.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/xattr.h>

namespace vt::AttributeCopy {

namespace {

// A list or value may change size between asking for its size and reading
// it (ERANGE): ask again a few times.
constexpr int kSizeAttempts = 8;

template <typename Read> std::optional<QByteArray> readSized(Read read)
{
    for (int attempt = 0; attempt < kSizeAttempts; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        const ssize_t got = read(bytes.data(), size_t(bytes.size()));
        if (got >= 0) {
            bytes.truncate(qsizetype(got));
            return bytes;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

// The target's file system or the caller's rights rule the attribute out.
bool leftOutQuietly(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

void logRefused(const QString& what, int error)
{
    Log::line(QStringLiteral("VT-WARNING"),
        what + QStringLiteral(" not kept in the copy (") + QString::fromLocal8Bit(std::strerror(error))
            + u')');
}

QString attributeNamed(const QByteArray& name)
{
    return QStringLiteral("extended attribute ") + QString::fromUtf8(name);
}

} // namespace

void copy(int from, int to)
{
    const std::optional<QByteArray> list
        = readSized([from](char* names, size_t size) { return ::flistxattr(from, names, size); });
    if (!list) {
        if (const int error = errno; !leftOutQuietly(error))
            logRefused(QStringLiteral("extended attributes"), error);
        return;
    }
    for (const QByteArray& name : list->split('\0')) {
        if (name.isEmpty())
            continue;
        const std::optional<QByteArray> value = readSized([from, &name](void* data, size_t size) {
            return ::fgetxattr(from, name.constData(), data, size);
        });
        if (!value) {
            // Gone since the listing, or not readable by the caller.
            if (const int error = errno; error != ENODATA && !leftOutQuietly(error))
                logRefused(attributeNamed(name), error);
            continue;
        }
        if (::fsetxattr(to, name.constData(), value->constData(), size_t(value->size()), 0) != 0)
            if (const int error = errno; !leftOutQuietly(error))
                logRefused(attributeNamed(name), error);
    }
}

} // namespace vt::AttributeCopy
