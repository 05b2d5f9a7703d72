/*
 * Reads a POSIX rule string into offsets and two yearly change rules, then works out which offset
 * applies at a given moment. Parsing runs one cursor from left to right over the UTF-8 bytes, and
 * the first part that does not fit ends it with no result. A lookup finds the local year of the
 * moment, turns both rules into seconds within that year and shifts each to UTC before comparing.
 * The calendar helpers count in 128 bits, and their results are clamped when they return to 64.
 */
#include "timezones/PosixTZ.h"

#include <QByteArray>

#include <limits>

namespace vt {
namespace {

using i64 = std::int64_t;
using i128 = __int128;

// Rules may sit at any instant a caller passes, so the arithmetic is done wide
// and brought back to the 64-bit range instead of overflowing.
i64 saturate(i128 value)
{
    if (value > std::numeric_limits<i64>::max())
        return std::numeric_limits<i64>::max();
    if (value < std::numeric_limits<i64>::min())
        return std::numeric_limits<i64>::min();
    return static_cast<i64>(value);
}

// Division in C++ rounds toward zero, which would put the second before 1970 on day 0. Rounding
// down gives -1 / 86400 = -1, the day before.
i128 floorDiv(i128 a, i128 b)
{
    i128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Counts years from March, so a leap day comes last and January and February belong to the year
// before. An era is 400 years, or 146097 days. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy
// 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
i128 daysFromCivilWide(i128 y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const i128 era = floorDiv(y, 400);
    const i128 yoe = y - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const i128 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isLeap(i64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A cursor over the UTF-8 bytes of a rule string.
class Parser {
public:
    // Holds a reference, so the byte array must outlive the parser.
    explicit Parser(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    char peek() const { return atEnd() ? '\0' : m_bytes.at(m_pos); }
    bool take(char c)
    {
        if (atEnd() || m_bytes.at(m_pos) != c)
            return false;
        ++m_pos;
        return true;
    }

    std::optional<int> number()
    {
        int value = 0;
        bool any = false;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            value = value * 10 + (peek() - '0');
            ++m_pos;
            any = true;
            // Checked after each digit, so value stays far below the int limit however many digits
            // follow.
            if (value > 100000)
                return std::nullopt;
        }
        if (!any)
            return std::nullopt;
        return value;
    }

    // The sign covers the whole value: "-1:30" gives -5400. Zone offsets and the times after "/"
    // in a rule both come through here, and the sign is returned as written.
    std::optional<int> offset()
    {
        int sign = 1;
        if (take('-'))
            sign = -1;
        else
            take('+');
        const auto hours = number();
        if (!hours || *hours > 167)
            return std::nullopt;
        int minutes = 0;
        int seconds = 0;
        if (take(':')) {
            const auto m = number();
            if (!m || *m > 59)
                return std::nullopt;
            minutes = *m;
            if (take(':')) {
                const auto s = number();
                if (!s || *s > 59)
                    return std::nullopt;
                seconds = *s;
            }
        }
        return sign * (*hours * 3600 + minutes * 60 + seconds);
    }

    // "M10.5.0/3" gives month 10, week 5, weekday 0 and a time of 10800. Without a "/" the time
    // keeps its default of 7200.
    std::optional<PosixTZ::Rule> rule()
    {
        PosixTZ::Rule result;
        if (take('J')) {
            const auto n = number();
            if (!n || *n < 1 || *n > 365)
                return std::nullopt;
            result.day = PosixTZ::JulianNoLeap { *n };
        } else if (take('M')) {
            const auto m = number();
            if (!m || *m < 1 || *m > 12 || !take('.'))
                return std::nullopt;
            const auto week = number();
            if (!week || *week < 1 || *week > 5 || !take('.'))
                return std::nullopt;
            const auto weekday = number();
            if (!weekday || *weekday > 6)
                return std::nullopt;
            result.day = PosixTZ::Month { *m, *week, *weekday };
        } else {
            const auto n = number();
            if (!n || *n > 365)
                return std::nullopt;
            result.day = PosixTZ::ZeroBased { *n };
        }
        if (take('/')) {
            const auto time = offset();
            if (!time)
                return std::nullopt;
            result.time = *time;
        }
        return result;
    }

    // "<...>" with at least one byte inside, or at least three ASCII letters.
    bool name()
    {
        // The name is only stepped over, since PosixTZ keeps no names. The quoted form exists for
        // names with digits or signs, such as "<+03>", which the letter form would stop at.
        if (take('<')) {
            const qsizetype first = m_pos;
            while (!atEnd() && peek() != '>')
                ++m_pos;
            if (atEnd() || m_pos == first)
                return false;
            ++m_pos;
            return true;
        }
        const qsizetype first = m_pos;
        while (!atEnd() && ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z')))
            ++m_pos;
        return m_pos - first >= 3;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<PosixTZ> PosixTZ::parse(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    Parser parser(bytes);
    if (!parser.name())
        return std::nullopt;
    const auto stdOffset = parser.offset();
    if (!stdOffset)
        return std::nullopt;
    PosixTZ result;
    // The string counts offsets positive to the west, the struct to the east, so "CET-1" becomes
    // 3600.
    result.stdOffset = -*stdOffset;
    if (parser.atEnd())
        return result;
    if (!parser.name())
        return std::nullopt;
    // A daylight name directly followed by its rules means one hour ahead of standard time: 3600
    // becomes 7200 for "CET-1CEST,M3.5.0,M10.5.0/3".
    if (parser.peek() == ',') {
        result.dstOffset = result.stdOffset + 3600;
    } else {
        const auto dstOffset = parser.offset();
        if (!dstOffset)
            return std::nullopt;
        result.dstOffset = -*dstOffset;
    }
    if (!parser.take(','))
        return std::nullopt;
    result.start = parser.rule();
    if (!result.start || !parser.take(','))
        return std::nullopt;
    result.end = parser.rule();
    if (!result.end || !parser.atEnd())
        return std::nullopt;
    return result;
}

int PosixTZ::offsetAtUTC(std::int64_t utc) const
{
    if (!dstOffset || !start || !end)
        return stdOffset;
    const i64 year = yearOf(saturate(i128(utc) + stdOffset));
    // Each rule is written in the local time in force just before its change, so the start sheds
    // the standard offset and the end the daylight one.
    const i128 s = i128(instant(*start, year)) - stdOffset;
    const i128 e = i128(instant(*end, year)) - *dstOffset;
    // When the start comes later in the year than the end, as in the south, daylight time runs
    // across New Year and the test is reversed. The start second belongs to daylight time, the end
    // second does not. Equal instants give daylight time all year.
    const bool daylight = s < e ? (s <= utc && utc < e) : (utc < e || utc >= s);
    return daylight ? *dstOffset : stdOffset;
}

std::int64_t PosixTZ::yearOf(std::int64_t seconds)
{
    // Civil-from-days, keeping only the year.
    const i128 z = floorDiv(seconds, 86400) + 719468;
    const i128 era = floorDiv(z, 146097);
    const i128 doe = z - era * 146097;
    // Undoes daysFromCivilWide. Second 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306, mp
    // 10 and month 1. January still belongs to the March-based year 1969, so one is added to reach
    // 1970.
    const i128 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const i128 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const i128 mp = (5 * doy + 2) / 153;
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return saturate(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

std::int64_t PosixTZ::daysFromCivil(std::int64_t year, int month, int day)
{
    return saturate(daysFromCivilWide(year, month, day));
}

std::int64_t PosixTZ::instant(const Rule& rule, std::int64_t year)
{
    i128 day = 0;
    if (const auto* julian = std::get_if<JulianNoLeap>(&rule.day)) {
        day = daysFromCivilWide(year, 1, 1) + julian->n - 1;
        // Day 60 is March 1 in every year, so from there on a leap year needs one more day to step
        // over February 29.
        if (isLeap(year) && julian->n >= 60)
            day += 1;
    } else if (const auto* zeroBased = std::get_if<ZeroBased>(&rule.day)) {
        day = daysFromCivilWide(year, 1, 1) + zeroBased->n;
    } else {
        const auto& month = std::get<Month>(rule.day);
        const i128 first = daysFromCivilWide(year, month.m, 1);
        const i128 next = month.m == 12 ? daysFromCivilWide(i128(year) + 1, 1, 1)
                                        : daysFromCivilWide(year, month.m + 1, 1);
        // 1970-01-01 was a Thursday, hence the 4 with Sunday as 0. The second remainder keeps days
        // before 1970 from giving a negative weekday.
        const int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);
        day = first + ((month.weekday - firstWeekday + 7) % 7) + i128(month.week - 1) * 7;
        // Week 5 can run past the month. For M10.5.0 in 2025 the first Sunday is October 5, four
        // weeks on is November 2, and one step back gives October 26.
        while (day >= next)
            day -= 7;
    }
    return saturate(day * 86400 + rule.time);
}

} // namespace vt
