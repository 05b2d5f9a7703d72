// Reads arbitrary bytes; whatever is accepted must survive a write and a second read.
#include "platform/BinaryPlist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const vt::PlistValue value = vt::BinaryPlist::read(bytes, &error);
    if (!value.isValid()) {
        // A refusal must say why.
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (!error.isEmpty())
        std::abort();
    const QByteArray written = vt::BinaryPlist::write(value);
    if (written.isEmpty())
        std::abort();
    const vt::PlistValue back = vt::BinaryPlist::read(written, &error);
    if (!back.isValid() || back != value)
        std::abort();
    // Equal values encode alike, so a second write gives the same bytes.
    if (vt::BinaryPlist::write(back) != written)
        std::abort();
    return 0;
}
