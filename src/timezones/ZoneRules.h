#pragma once

#include "timezones/PosixTZ.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vt {

// The rules of one named time zone, read from a TZif file: the offset at a UTC
// instant, and the offset a local wall-clock time belongs to. Immutable once
// read, so it may be shared between threads.
struct ZoneRules {
    struct LocalType {
        int utoff = 0; // seconds east of UTC, at most 93600 either way
        bool isDST = false;
        QString abbreviation;
        bool operator==(const LocalType&) const = default;
    };

    enum class LocalNote { normal, skipped, repeated };
    enum class ReadError { notTZif, damaged };

    struct Resolved {
        int offset = 0; // the UTC instant is the local value minus this
        LocalNote note = LocalNote::normal;
        bool operator==(const Resolved&) const = default;
    };

    QString name;
    std::vector<std::int64_t> transitions; // strictly ascending, seconds since 1970 UTC
    std::vector<std::uint8_t> transitionTypes; // index into types, one per transition
    std::vector<LocalType> types; // never empty once read
    std::optional<PosixTZ> footer;

    bool operator==(const ZoneRules&) const = default;

    // Reads a whole TZif file (versions 1 to 4). The bytes are untrusted: every
    // count and index is checked. Nothing, with the reason in `error` when given,
    // when the bytes are not a TZif file or are damaged.
    static std::optional<ZoneRules> parse(
        QByteArrayView bytes, const QString& name, ReadError* error = nullptr);

    // Offset in force at a UTC instant, seconds east of UTC.
    int offsetAtUTC(std::int64_t utc) const;

    // The offset of a local wall-clock time (seconds since 1970-01-01T00:00
    // counted as if UTC), noting when that time falls in a gap or an overlap.
    Resolved resolveLocal(std::int64_t local) const;

    // "normal", "skipped", "repeated", and back; nothing for any other text.
    static QString rawValue(LocalNote note);
    static std::optional<LocalNote> localNote(const QString& rawValue);
};

} // namespace vt
