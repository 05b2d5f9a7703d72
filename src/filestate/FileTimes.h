#pragma once

#include "platform/DateFormatter.h"
#include "platform/PlistValue.h"

#include <QString>

#include <optional>
#include <sys/types.h>

namespace vt {

// The sub-second parts of file times as texts of digits, as many as the file
// system keeps.
namespace FileTimes {

struct Fractions {
    std::optional<QString> created;
    std::optional<QString> modified;
};

struct Digits {
    int created = 0;
    int modified = 0;
};

// Both texts of a path, following links; both absent when it cannot be examined.
Fractions fractions(const QString& path);
// The file-system type name of a device, from the mount table, else from the path.
std::optional<QString> fileSystemName(dev_t device, const QString& path);
// How many digits a file system keeps; none for one not in the table.
std::optional<Digits> digits(const std::optional<QString>& fileSystem);
// Nanoseconds as nine digits cut to `count`, or without trailing zeros when the
// count is unknown; none for 0 known digits, an empty result or a value out of range.
std::optional<QString> text(qint64 nanoseconds, int count, bool unknown);

// A file date for the list: the whole seconds the time had (never raised by its
// fraction), then a point and up to three fraction digits.
QString listText(
    const PlistDate& date, const std::optional<QString>& fraction, const DateFormatter& formatter);

} // namespace FileTimes
} // namespace vt
