// Reads arbitrary bookmark bytes; whatever is accepted must name a path.
#include "platform/Bookmark.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto contents = vt::Bookmark::read(bytes);
    if (contents && contents->path.isEmpty())
        std::abort();
    return 0;
}
