#pragma once

#include "catalog/CatalogBytes.h"
#include "catalog/CatalogData.h"
#include "catalog/CatalogTileSource.h"
#include "catalog/KeptFields.h"
#include "platform/BinaryPlist.h"
#include "platform/BinaryPlistBuilder.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace vt {

// catalog.plist read straight into the record and written straight from it,
// with no tree of property-list values in between. Same verdicts and the same
// record as decoding the generic tree with CatalogData::fromPlist.
namespace CatalogCodec {

struct Decoding {
    enum class Outcome {
        decoded,
        // The record does not decode; `why` says where.
        failed,
        // The file holds content a newer version wrote (keys or names this
        // version does not know) inside a list other than the items, where only
        // the generic path can match it up again.
        keptContent,
    };
    Outcome outcome = Outcome::failed;
    CatalogData data;
    QString why;
    // When decoded: what the file holds that this version does not know, in
    // the root record, the items and the records they reach by keys. The
    // items' table is made from the file when first read (see
    // KeptFields::Items::fillLater), and holds the file's bytes until then.
    std::shared_ptr<const KeptFields> kept;
    // The threads that fill the kept table of the items, each its shares;
    // 0 when no item keeps anything.
    int keptItemParts = 0;
};

// The root record of a checked file whose top object is a dictionary. Items are
// decoded on several threads.
Decoding decode(const BinaryPlist::View& view);

// The record as "bplist00" bytes, exactly as it stands (versions included),
// with `kept` put back where keepsInPlace() says it can be. Empty when the
// record cannot be written.
QByteArray encode(const CatalogData& data, const KeptFields* kept = nullptr);
// The same file left in the pieces it was made in, to be written as they stand.
BinaryPlist::Pieces encodeInPieces(const CatalogData& data, const KeptFields* kept = nullptr);
// The same file made as it is handed out (see CatalogEncoder::encodeStreamed);
// its size is 0 when the record cannot be written.
CatalogBytes encodeStreamed(CatalogData data, const KeptFields* kept = nullptr);
// The same with the items made by `tiles` as they are written.
CatalogBytes encodeStreamed(
    CatalogData root, std::optional<CatalogTileSource> tiles, const KeptFields* kept = nullptr);

// Whether encode() puts back all of `kept`: content under keys and in name
// lists, with items matched by their ids. Otherwise KeptFields::restore() must.
bool keepsInPlace(const KeptFields& kept);

} // namespace CatalogCodec
} // namespace vt
