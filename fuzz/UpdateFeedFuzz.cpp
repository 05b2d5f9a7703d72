// Answers of the update address from anywhere: a version comes out only of a
// feed signed by the key, and only as dotted numbers; the signed document
// alone is read the same way.
#include "settings/UpdateFeed.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace Feed = vt::UpdateFeed;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The public key of the seeds' signer (RFC 8032, test 1).
    static const QByteArray key
        = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const Feed::Outcome outcome = Feed::read(bytes, key);
    if (outcome.status == Feed::Outcome::Status::ok ? !Feed::isVersion(outcome.version)
                                                    : !outcome.version.isEmpty())
        std::abort();
    if (const auto version = Feed::version(bytes); version && !Feed::isVersion(*version))
        std::abort();
    return 0;
}
