// Reads the in-use marker of a package as opening and refreshing do. Whatever
// decodes must encode into a marker that decodes to the same one.
#include "catalog/CatalogInUse.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vt::CatalogInUse::Marker> marker = vt::CatalogInUse::decode(bytes);
    if (!marker)
        return 0;
    const std::optional<vt::CatalogInUse::Marker> again
        = vt::CatalogInUse::decode(vt::CatalogInUse::encode(*marker));
    if (!again || again->session != marker->session || again->pid != marker->pid
        || again->machineID != marker->machineID)
        std::abort();
    return 0;
}
