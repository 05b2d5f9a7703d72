/*
 * Parses TZif bytes into transition times, offset types and an optional POSIX footer rule, then
 * answers offset questions from them. parse checks sizes, order and indexes up front, and the
 * lookups rely on that instead of testing again. offsetAtUTC picks between the table and the
 * footer, and resolveLocal is built wholly on it, trying candidate offsets and seeing which ones
 * hold.
 */
#include "timezones/ZoneRules.h"

#include <algorithm>
#include <limits>

namespace vt {
namespace {

using i64 = std::int64_t;

// Four magic bytes, a version byte, 15 reserved bytes and six 4-byte counts.
constexpr qsizetype kHeaderSize = 44;
// Largest offset accepted on either side of zero, inclusive: parse takes -93600 and refuses
// -93601.
constexpr int kMaxUtoff = 93600;

// Held in 64 bits so that the products and sums in blockLength cannot overflow within the limits
// set by header.
struct Counts {
    i64 isut = 0;
    i64 isstd = 0;
    i64 leap = 0;
    i64 time = 0;
    i64 type = 0;
    i64 chars = 0;
};

// Big-endian read without a bounds check; the caller must know that four bytes exist at `at`.
// Going through unsigned char keeps bytes from 0x80 up from being sign-extended.
std::uint32_t u32(QByteArrayView data, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + at;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}

i64 s64(QByteArrayView data, qsizetype at)
{
    const std::uint64_t high = u32(data, at);
    const std::uint64_t low = u32(data, at + 4);
    return static_cast<i64>((high << 32) | low);
}

// sliced needs four bytes from `at`, so callers test the length first.
bool hasMagic(QByteArrayView data, qsizetype at)
{
    return data.sliced(at, 4) == QByteArrayView("TZif");
}

// The six counts of the header at `at`, each within the limits that keep a
// damaged or hostile file from asking for huge tables.
std::optional<Counts> header(QByteArrayView data, qsizetype at)
{
    if (at < 0 || data.size() - at < kHeaderSize || !hasMagic(data, at))
        return std::nullopt;
    Counts c;
    c.isut = u32(data, at + 20);
    c.isstd = u32(data, at + 24);
    c.leap = u32(data, at + 28);
    c.time = u32(data, at + 32);
    c.type = u32(data, at + 36);
    c.chars = u32(data, at + 40);
    // At least one type is required, which is what lets offsetAtUTC use types.front() once there
    // are transitions.
    if (c.isut > 256 || c.isstd > 256 || c.leap > 10000 || c.time > 100000 || c.type < 1 || c.type > 256
        || c.chars > 4096)
        return std::nullopt;
    return c;
}

// A transition takes its time plus one type index byte, and a leap record its time plus four
// bytes. Two transitions, one type and 4 abbreviation bytes at width 8 make 2 * 9 + 6 + 4 = 28.
i64 blockLength(const Counts& c, i64 timeWidth)
{
    return c.time * (timeWidth + 1) + c.type * 6 + c.chars + c.leap * (timeWidth + 4) + c.isstd + c.isut;
}

i64 addClamped(i64 a, i64 b)
{
    i64 sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // to clamp to.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<i64>::max() : std::numeric_limits<i64>::min();
    return sum;
}

} // namespace

// Reports notTZif when the header is too short or lacks the magic, and damaged for any later
// failure. `error` may be null and is left untouched on success.
std::optional<ZoneRules> ZoneRules::parse(QByteArrayView data, const QString& name, ReadError* error)
{
    const auto fail = [error](ReadError why) -> std::optional<ZoneRules> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (data.size() < kHeaderSize || !hasMagic(data, 0))
        return fail(ReadError::notTZif);
    const unsigned char version = static_cast<unsigned char>(data[4]);
    // The version is an ASCII digit, 0x32 being '2'; the zero byte of version 1 compares lower.
    const bool modern = version >= 0x32;

    auto counts = header(data, 0);
    if (!counts)
        return fail(ReadError::damaged);
    qsizetype block = kHeaderSize;
    i64 timeWidth = 4;
    if (modern) {
        // From version 2 on, a second header and block repeat the data with 8-byte times. The
        // first block is measured with 4-byte times only to step over it.
        const i64 second = kHeaderSize + blockLength(*counts, 4);
        if (second > data.size())
            return fail(ReadError::damaged);
        counts = header(data, qsizetype(second));
        if (!counts)
            return fail(ReadError::damaged);
        block = qsizetype(second) + kHeaderSize;
        timeWidth = 8;
    }
    const Counts c = *counts;
    // This one test covers the table reads below, which advance `at` through the block with no
    // bounds checks of their own.
    const i64 blockEnd = block + blockLength(c, timeWidth);
    if (blockEnd > data.size())
        return fail(ReadError::damaged);

    ZoneRules rules;
    rules.name = name;
    qsizetype at = block;
    rules.transitions.reserve(size_t(c.time));
    for (i64 i = 0; i < c.time; ++i, at += timeWidth) {
        // The 32-bit form passes through int32_t so that times before 1970 stay negative.
        const i64 t = timeWidth == 8 ? s64(data, at) : i64(static_cast<std::int32_t>(u32(data, at)));
        // Times must strictly ascend, since offsetAtUTC searches them by bisection.
        if (!rules.transitions.empty() && t <= rules.transitions.back())
            return fail(ReadError::damaged);
        rules.transitions.push_back(t);
    }
    rules.transitionTypes.reserve(size_t(c.time));
    for (i64 i = 0; i < c.time; ++i, ++at) {
        const auto index = static_cast<unsigned char>(data[at]);
        if (index >= c.type)
            return fail(ReadError::damaged);
        rules.transitionTypes.push_back(index);
    }
    struct Record {
        int utoff;
        bool isDST;
        i64 abbreviationIndex;
    };
    // Kept aside because the abbreviation text follows the last type record and cannot be read
    // yet.
    std::vector<Record> records;
    records.reserve(size_t(c.type));
    for (i64 i = 0; i < c.type; ++i, at += 6) {
        const auto utoff = static_cast<std::int32_t>(u32(data, at));
        if (utoff > kMaxUtoff || utoff < -kMaxUtoff)
            return fail(ReadError::damaged);
        records.push_back({ utoff, data[at + 4] != 0, static_cast<unsigned char>(data[at + 5]) });
    }
    const QByteArrayView chars = data.sliced(at, qsizetype(c.chars));
    rules.types.reserve(records.size());
    for (const Record& record : records) {
        // An index equal to c.chars is let through and gives an empty abbreviation.
        if (record.abbreviationIndex > c.chars)
            return fail(ReadError::damaged);
        QByteArrayView rest = chars.sliced(qsizetype(record.abbreviationIndex));
        // Text runs to the next zero byte, so types can share it: in "AHST" index 0 gives AHST and
        // index 1 gives HST.
        const qsizetype zero = rest.indexOf('\0');
        if (zero >= 0)
            rest = rest.first(zero);
        rules.types.push_back({ record.utoff, record.isDST, QString::fromUtf8(rest) });
    }
    // Leap seconds and the indicator bytes are not used.

    if (modern) {
        const qsizetype end = qsizetype(blockEnd);
        // The footer sits between two newlines. When they are adjacent or the second is absent,
        // footer stays unset and the last transition's type holds from then on.
        if (end + 1 < data.size() && data[end] == '\n') {
            const qsizetype close = data.indexOf('\n', end + 1);
            if (close > end + 1)
                rules.footer = PosixTZ::parse(QString::fromUtf8(data.sliced(end + 1, close - end - 1)));
        }
    }
    return rules;
}

int ZoneRules::offsetAtUTC(std::int64_t utc) const
{
    if (transitions.empty()) {
        if (footer)
            return footer->offsetAtUTC(utc);
        return types.empty() ? 0 : types.front().utoff;
    }
    // The last transition's own instant already belongs to the footer rule.
    if (utc >= transitions.back() && footer)
        return footer->offsetAtUTC(utc);
    if (utc < transitions.front())
        return types.front().utoff;
    // The last transition at or before the instant.
    const auto after = std::upper_bound(transitions.begin(), transitions.end(), utc);
    // With transitions at 100 and 200, instant 150 finds 200 and steps back to index 0, while 200
    // itself gives index 1. The test against front() above keeps this from going below zero.
    const size_t index = size_t(after - transitions.begin()) - 1;
    return types[transitionTypes[index]].utoff;
}

// Takes the offsets a day either side, then checks whether each still applies at the instant it
// implies. If 3600 changes to 7200 at UTC 1000000, local 1005000 gives 1001400 (offset 7200) and
// 997800 (offset 3600); neither matches, so it is skipped and keeps 3600, the offset before the
// gap.
ZoneRules::Resolved ZoneRules::resolveLocal(std::int64_t local) const
{
    const int a = offsetAtUTC(addClamped(local, -86400));
    const int b = offsetAtUTC(addClamped(local, 86400));
    const bool c = offsetAtUTC(addClamped(local, -a)) == a;
    const bool d = offsetAtUTC(addClamped(local, -b)) == b;
    if (a == b)
        return { a, c ? LocalNote::normal : LocalNote::skipped };
    // If 7200 changes to 3600 at UTC 1000000, local 1005000 fits both 997800 and 1001400;
    // returning a picks the earlier.
    if (c && d)
        return { a, LocalNote::repeated };
    if (c)
        return { a, LocalNote::normal };
    if (d)
        return { b, LocalNote::normal };
    return { a, LocalNote::skipped };
}

QString ZoneRules::rawValue(LocalNote note)
{
    switch (note) {
    case LocalNote::normal:
        return QStringLiteral("normal");
    case LocalNote::skipped:
        return QStringLiteral("skipped");
    case LocalNote::repeated:
        return QStringLiteral("repeated");
    }
    return {};
}

std::optional<ZoneRules::LocalNote> ZoneRules::localNote(const QString& rawValue)
{
    // Searches through rawValue so the spellings live in one place; the match is exact, and
    // unknown text gives nothing.
    for (LocalNote note : { LocalNote::normal, LocalNote::skipped, LocalNote::repeated }) {
        if (ZoneRules::rawValue(note) == rawValue)
            return note;
    }
    return std::nullopt;
}

} // namespace vt
