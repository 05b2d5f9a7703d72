#pragma once

#include "platform/CallTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

namespace vt {

// The application's own extended attributes, named "com.vantorelle.X" and kept
// as "user.com.vantorelle.X". Every call works on the path itself: a final
// symbolic link is not followed (Linux keeps no user attributes on links, so
// reading one finds nothing and writing one is refused with EPERM). Names
// outside "com.vantorelle." are refused with EINVAL.
namespace ExtendedAttributes {

enum class Status {
    Done, // value read, written or removed
    Absent, // no such attribute (ENODATA)
    Unsupported, // the file system keeps no user attributes: callers carry on without
    Failed, // any other error, see `error`
};

struct Result {
    Status status = Status::Failed;
    int error = 0; // errno when not Done
    QByteArray value; // read value (get)
    QStringList names; // "com.vantorelle.X" names (list)
};

Result get(const QString& path, const QString& name);
Result set(const QString& path, const QString& name, const QByteArray& value);
// Removing an attribute that is not there reports Absent.
Result remove(const QString& path, const QString& name);
// Only the application's own attributes; others on the file are left out.
Result list(const QString& path);

// The calls underneath, replaceable in tests (same contracts as lgetxattr and
// friends: -1 with errno set on failure).
struct SysCalls {
    std::function<ssize_t(const char* path, const char* name, void* value, size_t size)> get;
    std::function<int(const char* path, const char* name, const void* value, size_t size)> set;
    std::function<int(const char* path, const char* name)> remove;
    std::function<ssize_t(const char* path, char* names, size_t size)> list;

    static SysCalls system();
    static constexpr auto members()
    {
        return std::tuple { &SysCalls::get, &SysCalls::set, &SysCalls::remove, &SysCalls::list };
    }
};

// Overrides the calls for its lifetime (tests only). Empty members stay real.
using ScopedSysCalls = CallTable::Scoped<SysCalls>;

} // namespace ExtendedAttributes
} // namespace vt
