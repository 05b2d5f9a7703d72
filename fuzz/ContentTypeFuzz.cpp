// Identifies arbitrary leading bytes; every answer must be a code of the table.
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> code = vt::ContentType::identify(bytes);
    if (code) {
        namespace F = vt::MediaFormats;
        const bool known = F::imageExtensions().contains(*code) || F::videoExtensions().contains(*code)
            || F::audioExtensions().contains(*code) || F::documentExtensions().contains(*code)
            || F::designExtensions().contains(*code);
        if (!known)
            std::abort();
    }
    return 0;
}
