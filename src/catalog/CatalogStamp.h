#pragma once

#include <QString>

#include <optional>

namespace vt {

// The state of a package's catalog.plist: its size and its content modification
// time. A write refuses to go ahead when the file no longer has the stamp it had
// when it was read.
struct CatalogStamp {
    qint64 size = 0;
    qint64 modifiedSeconds = 0; // since 1970-01-01 UTC
    qint64 modifiedNanoseconds = 0; // 0 to 999 999 999

    bool operator==(const CatalogStamp&) const = default;

    // The stamp of "catalog.plist" inside the package; none when the file
    // cannot be examined. Never throws.
    static std::optional<CatalogStamp> of(const QString& package);
};

} // namespace vt
