/*
 * Reads, writes, removes and lists extended attributes under one fixed prefix. The operations that
 * take a name pass it through storedName, which turns foreign names away before any system call.
 * The calls themselves are fetched through current() on each operation, so a replaced table takes
 * effect at the next one. Reading and listing measure first and fetch second, starting over when
 * the data outgrew the buffer in between. Errors become a status in failure().
 */
#include "platform/ExtendedAttributes.h"

#include <cerrno>
#include <optional>
#include <sys/xattr.h>

namespace vt::ExtendedAttributes {

namespace {

const QString ownPrefix = QStringLiteral("com.vantorelle.");
const QByteArray userNamespace("user.");

SysCalls current()
{
    return CallTable::current<SysCalls>();
}

Result failure(int error)
{
    Result result;
    result.error = error;
    if (error == ENODATA)
        result.status = Status::Absent;
    else if (error == ENOTSUP || error == EOPNOTSUPP)
        result.status = Status::Unsupported;
    else
        result.status = Status::Failed;
    return result;
}

Result done()
{
    Result result;
    result.status = Status::Done;
    return result;
}

std::optional<QByteArray> storedName(const QString& name)
{
    // The bare prefix is refused as well, since nothing would follow its last dot.
    // "com.vantorelle.note" passes and is stored as "user.com.vantorelle.note".
    if (!name.startsWith(ownPrefix) || name.size() == ownPrefix.size())
        return std::nullopt;
    return userNamespace + name.toUtf8();
}

// The value may change size between asking for its size and reading it
// (ERANGE): ask again a few times.
constexpr int sizeAttempts = 8;

} // namespace

SysCalls SysCalls::system()
{
    SysCalls calls;
    calls.get = [](const char* path, const char* name, void* value, size_t size) {
        return ::lgetxattr(path, name, value, size);
    };
    calls.set = [](const char* path, const char* name, const void* value, size_t size) {
        // Flags of 0 create the attribute or replace the one there, so set() need not look first.
        return ::lsetxattr(path, name, value, size, 0);
    };
    calls.remove = [](const char* path, const char* name) { return ::lremovexattr(path, name); };
    calls.list = [](const char* path, char* names, size_t size) { return ::llistxattr(path, names, size); };
    return calls;
}

Result get(const QString& path, const QString& name)
{
    const auto stored = storedName(name);
    if (!stored)
        return failure(EINVAL);
    // Taken once, so that measuring and reading use the same table in every attempt.
    const SysCalls calls = current();
    const QByteArray native = path.toUtf8();
    for (int attempt = 0; attempt < sizeAttempts; ++attempt) {
        // A null buffer of size 0 asks for the length alone.
        const ssize_t size = calls.get(native.constData(), stored->constData(), nullptr, 0);
        if (size < 0)
            return failure(errno);
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        const ssize_t got = calls.get(native.constData(), stored->constData(), value.data(), size_t(size));
        if (got < 0) {
            if (errno == ERANGE)
                continue;
            return failure(errno);
        }
        // The value may have shrunk since it was measured: of 20 bytes reserved and 12 read, the
        // last 8 are uninitialised and must go.
        value.truncate(qsizetype(got));
        Result result = done();
        result.value = value;
        return result;
    }
    // Every attempt found the value grown again, which the caller sees as Failed with ERANGE.
    return failure(ERANGE);
}

Result set(const QString& path, const QString& name, const QByteArray& value)
{
    const auto stored = storedName(name);
    if (!stored)
        return failure(EINVAL);
    const QByteArray native = path.toUtf8();
    if (current().set(native.constData(), stored->constData(), value.constData(), size_t(value.size())) != 0)
        return failure(errno);
    return done();
}

Result remove(const QString& path, const QString& name)
{
    const auto stored = storedName(name);
    if (!stored)
        return failure(EINVAL);
    const QByteArray native = path.toUtf8();
    if (current().remove(native.constData(), stored->constData()) != 0)
        return failure(errno);
    return done();
}

Result list(const QString& path)
{
    const SysCalls calls = current();
    const QByteArray native = path.toUtf8();
    const QByteArray wanted = userNamespace + ownPrefix.toUtf8();
    for (int attempt = 0; attempt < sizeAttempts; ++attempt) {
        const ssize_t size = calls.list(native.constData(), nullptr, 0);
        if (size < 0)
            return failure(errno);
        QByteArray buffer(qsizetype(size), Qt::Uninitialized);
        // Without names there is nothing to fetch, and a size of 0 would only ask for the length
        // again.
        const ssize_t got = size == 0 ? 0 : calls.list(native.constData(), buffer.data(), size_t(size));
        if (got < 0) {
            if (errno == ERANGE)
                continue;
            return failure(errno);
        }
        buffer.truncate(qsizetype(got));
        Result result = done();
        // The names come one after another, each ended by a NUL.
        for (const QByteArray& entry : buffer.split('\0')) {
            // Splitting leaves an empty piece after the last NUL, which fails the prefix test.
            // Cutting off "user." gives back the name that get() and remove() accept.
            if (entry.startsWith(wanted) && entry.size() > wanted.size())
                result.names.append(QString::fromUtf8(entry.mid(userNamespace.size())));
        }
        return result;
    }
    return failure(ERANGE);
}

} // namespace vt::ExtendedAttributes
