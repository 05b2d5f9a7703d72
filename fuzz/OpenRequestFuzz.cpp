// Decodes a request another launch sent over the single-instance socket. What
// decodes is a list of checked items that encodes and decodes to itself.
#include "app/SingleInstance.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList items;
    if (!vt::SingleInstance::decodeRequest(bytes, &items))
        return 0;
    QStringList again;
    if (!vt::SingleInstance::decodeRequest(vt::SingleInstance::encodeRequest(items), &again)
        || again != items)
        std::abort();
    return 0;
}
