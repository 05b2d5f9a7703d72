/*
 * Turns an access root into a plist dictionary and back, reading the bookmark apart from the
 * record reader, through the catalog's own data coding.
 */
#include "catalog/CatalogAccessRoot.h"

#include "catalog/CatalogDataCoding.h"

namespace vt {

PlistValue CatalogAccessRoot::toPlist() const
{
    PlistValue::Dictionary dictionary;
    dictionary.insert(QStringLiteral("bookmark"), bookmark);
    dictionary.insert(QStringLiteral("path"), path);
    return dictionary;
}

Decoded<CatalogAccessRoot> CatalogAccessRoot::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "CatalogAccessRoot");
    CatalogAccessRoot root;
    reader.field(QStringLiteral("path"), root.path);
    Decoded<CatalogAccessRoot> decoded = reader.finish(std::move(root));
    // A failure from the reader ends the read here, before the bookmark is looked at.
    if (!decoded)
        return decoded;
    root = std::move(decoded).value();
    const QString key = QStringLiteral("bookmark");
    const PlistValue bookmark = stored.value(key);
    if (!bookmark.isValid())
        return CatalogDataCoding::failure(
            "CatalogAccessRoot", key, QStringLiteral("the required key is missing"));
    // A value in `why` means failure, the reverse of `decoded` above, where a value means success.
    if (auto why = CatalogDataCoding::decode(bookmark, root.bookmark))
        return CatalogDataCoding::failure("CatalogAccessRoot", key, *why);
    return root;
}

} // namespace vt
