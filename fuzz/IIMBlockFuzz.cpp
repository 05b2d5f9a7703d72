// Reads arbitrary bytes as a JPEG or TIFF file's legacy IIM block, as image
// resources and as bare IIM datasets.
#include "details/IIMBlock.h"
#include "details/KeywordRules.h"
#include "metadata/ReadAhead.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    vt::ReadAhead reader(bytes);
    const std::optional<vt::IIMBlock> block = vt::IIMBlock::read(reader);
    if (block) {
        if (block->digest.size() != 16 || (block->storedDigest && block->storedDigest->size() != 16))
            std::abort();
        const auto replaced = vt::KeywordRules::reconciled(block->keywords, block);
        if (replaced && replaced->size() > block->keywords.size())
            std::abort();
    }
    (void)vt::IIMBlock::fromResources(bytes);
    const vt::IIMBlock bare = vt::IIMBlock::make(bytes, std::nullopt);
    if (bare.digest.size() != 16)
        std::abort();
    return 0;
}
