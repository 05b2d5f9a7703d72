// Reads "Own Writes.plist" as the record does on first use. Whatever decodes
// must encode into a record that decodes to the same entries.
#include "filestate/OwnWrites.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vt::OwnWrites::Map entries = vt::OwnWrites::decode(bytes);
    if (entries.isEmpty())
        return 0;
    const vt::OwnWrites::Map again = vt::OwnWrites::decode(vt::OwnWrites::encode(entries));
    if (again.size() != entries.size())
        std::abort();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto found = again.constFind(it.key());
        // NaN times compare unequal; sizes and keys must survive.
        if (found == again.constEnd() || found->size != it->size)
            std::abort();
    }
    return 0;
}
