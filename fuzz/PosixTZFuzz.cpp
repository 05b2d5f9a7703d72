// POSIX TZ strings from TZif footers: parsing must accept or refuse, never
// crash, and an accepted rule must answer at every instant without overflow.
#include "timezones/PosixTZ.h"

#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto rule
        = vt::PosixTZ::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!rule)
        return 0;
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t t : { lo, lo + 1, std::int64_t(-2208988800), std::int64_t(0), std::int64_t(1700000000),
             std::int64_t(4102444800), hi - 1, hi })
        rule->offsetAtUTC(t);
    for (std::int64_t year : { lo, std::int64_t(-1), std::int64_t(1970), std::int64_t(2100), hi }) {
        if (rule->start)
            vt::PosixTZ::instant(*rule->start, year);
        if (rule->end)
            vt::PosixTZ::instant(*rule->end, year);
    }
    return 0;
}
