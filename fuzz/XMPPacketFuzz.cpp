// Walks arbitrary bytes as a JPEG, TIFF or PNG file for its XMP packet size, and
// parses them as an XMP packet for its subject list.
#include "details/IIMBlock.h"
#include "details/XMPPacket.h"
#include "metadata/ReadAhead.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vt::ReadAhead reader(bytes);
    if (const auto count = vt::XMPPacket::byteCount(reader); count && (*count < 0 || *count > 0xFFFFFFFFLL))
        std::abort();
    if (const auto subject = vt::IIMBlock::xmpSubject(bytes)) {
        for (const QString& item : *subject) {
            if (item.isEmpty() || item.trimmed() != item)
                std::abort();
        }
    }
    return 0;
}
