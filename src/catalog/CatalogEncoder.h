#pragma once

#include "catalog/CatalogBytes.h"
#include "catalog/CatalogData.h"
#include "catalog/CatalogTileSource.h"
#include "catalog/KeptFields.h"
#include "platform/BinaryPlistBuilder.h"

#include <QByteArray>

#include <optional>

namespace vt {

// The catalog record written straight into "bplist00" bytes, the items on
// several threads, with what the file kept for a newer version put back where
// it stood. CatalogCodec::encode is its entry.
namespace CatalogEncoder {

// Empty bytes when the record cannot be written.
QByteArray encode(const CatalogData& data, const KeptFields* kept);
// The same file left in the pieces it was made in; empty when it cannot be written.
BinaryPlist::Pieces encodeInPieces(const CatalogData& data, const KeptFields* kept);

// The bytes encodeInPieces() makes, made again for each pass over them and
// handed out in pieces of about `pieceBytes`, a part's on a thread of its
// own: a pass holds about that much a thread. The first size() encodes the
// whole record once and answers 0 when it cannot be written. `kept` must
// outlive it.
inline constexpr size_t kPieceBytes = size_t(512) << 10;
CatalogBytes encodeStreamed(CatalogData data, const KeptFields* kept, size_t pieceBytes = kPieceBytes);
// The same with the items made by `tiles` as they are encoded (no "tiles"
// key when none); `root.tiles` is not read.
CatalogBytes encodeStreamed(CatalogData root, std::optional<CatalogTileSource> tiles, const KeptFields* kept,
    size_t pieceBytes = kPieceBytes);

// Whether encode() puts back all of `kept`.
bool keepsInPlace(const KeptFields& kept);

} // namespace CatalogEncoder
} // namespace vt
