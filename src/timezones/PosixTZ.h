#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace vt {

// A POSIX TZ rule string such as "CET-1CEST,M3.5.0,M10.5.0/3", as found in the
// footer of a TZif file. It answers the offsets after the file's last transition.
struct PosixTZ {
    // Jn: day n of the year (1 to 365), February 29 never counted.
    struct JulianNoLeap {
        int n;
        bool operator==(const JulianNoLeap&) const = default;
    };
    // n: zero-based day of the year (0 to 365), February 29 counted.
    struct ZeroBased {
        int n;
        bool operator==(const ZeroBased&) const = default;
    };
    // Mm.w.d: weekday d (0 = Sunday) of week w of month m; week 5 is the last one.
    struct Month {
        int m;
        int week;
        int weekday;
        bool operator==(const Month&) const = default;
    };
    using Day = std::variant<JulianNoLeap, ZeroBased, Month>;

    struct Rule {
        Day day;
        int time = 7200; // seconds after local midnight of that day, may be negative or past a day
        bool operator==(const Rule&) const = default;
    };

    int stdOffset = 0; // seconds east of UTC
    std::optional<int> dstOffset;
    std::optional<Rule> start; // in local standard time
    std::optional<Rule> end; // in local daylight time

    bool operator==(const PosixTZ&) const = default;

    // Nothing when the string is not an accepted rule.
    static std::optional<PosixTZ> parse(const QString& text);

    // Offset in force at a UTC instant, seconds east of UTC.
    int offsetAtUTC(std::int64_t utc) const;

    // Proleptic Gregorian year holding the instant (seconds since 1970).
    static std::int64_t yearOf(std::int64_t seconds);
    // Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
    static std::int64_t daysFromCivil(std::int64_t year, int month, int day);
    // The instant of a rule in a year, seconds since 1970-01-01T00:00 counted in
    // the local time the rule is written in. Saturates at the 64-bit limits.
    static std::int64_t instant(const Rule& rule, std::int64_t year);
};

} // namespace vt
