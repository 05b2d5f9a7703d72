// Decodes the library's stored records from arbitrary property lists. A decode
// either fails with a reason or gives a record that survives encoding and a
// second decoding unchanged.
#include "filestate/FileStamp.h"
#include "library/AssetMetadata.h"
#include "library/FileIdentityCoding.h"
#include "library/ShownPlace.h"
#include "platform/BinaryPlist.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <class R>
void check(const vt::PlistValue& stored)
{
    const vt::Decoded<R> decoded = R::fromPlist(stored);
    if (!decoded) {
        if (decoded.errorText().isEmpty())
            std::abort();
        return;
    }
    const vt::PlistValue encoded = decoded->toPlist();
    const vt::Decoded<R> again = R::fromPlist(encoded);
    if (!again || !(*again == *decoded) || qHash(*again) != qHash(*decoded) || again->toPlist() != encoded)
        std::abort();
}

void checkIdentity(const vt::PlistValue& stored)
{
    vt::FileIdentity identity;
    if (vt::Coding::decode(stored, identity))
        return;
    vt::FileIdentity again;
    if (vt::Coding::decode(vt::Coding::encode(identity), again) || !(again == identity))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const vt::PlistValue root = vt::BinaryPlist::read(bytes);
    if (!root.isValid())
        return 0;
    check<vt::AssetMetadata>(root);
    check<vt::ExtendedMetadata>(root);
    check<vt::ShownPlace>(root);
    check<vt::FileStamp>(root);
    checkIdentity(root);
    // Records also sit one level down, as in a catalog's item records.
    if (root.isDictionary()) {
        for (const vt::PlistValue& value : root.toDictionary()) {
            check<vt::AssetMetadata>(value);
            check<vt::ExtendedMetadata>(value);
            checkIdentity(value);
        }
    }
    return 0;
}
