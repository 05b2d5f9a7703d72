// TZif bytes from anywhere: reading must refuse or succeed, never crash, and
// every answer of the rules read must be defined.
#include "timezones/ZoneRules.h"

#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto rules = vt::ZoneRules::parse(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("Fuzz/Zone"));
    if (!rules)
        return 0;
    std::int64_t instants[] = { std::numeric_limits<std::int64_t>::min(), -2208988800, 0, 1700000000,
        4102444800, std::numeric_limits<std::int64_t>::max(), 0 };
    if (size >= 8)
        std::memcpy(&instants[6], data + size - 8, 8);
    for (std::int64_t t : instants) {
        rules->offsetAtUTC(t);
        rules->resolveLocal(t);
    }
    for (std::int64_t t : rules->transitions) {
        rules->offsetAtUTC(t);
        rules->resolveLocal(t);
    }
    return 0;
}
