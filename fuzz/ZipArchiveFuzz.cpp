// Zip bytes from anywhere: listing and extracting refuse with the zip error or
// succeed with exactly the stated size, never crash or over-allocate.
#include "timezones/ConvertError.h"
#include "timezones/ZipArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vt::TimeZoneMapBuilder::ConvertError;
    try {
        const vt::ZipArchive archive(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        if (archive.entries().empty())
            std::abort();
        for (const auto& entry : archive.entries()) {
            try {
                if (archive.extract(entry).size() != entry.size)
                    std::abort();
            } catch (const ConvertError& e) {
                if (e.kind() != ConvertError::Kind::zip || !e.message().startsWith(entry.name))
                    std::abort();
            }
        }
    } catch (const ConvertError& e) {
        if (e.kind() != ConvertError::Kind::zip)
            std::abort();
    }
    return 0;
}
