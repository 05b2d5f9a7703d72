#pragma once

#include "catalog/CatalogData.h"
#include "catalog/KeptFields.h"
#include "platform/BinaryPlistBuilder.h"

#include <QByteArray>

namespace vt {

// The catalog record written straight into "bplist00" bytes, the items on
// several threads, with what the file kept for a newer version put back where
// it stood. CatalogCodec::encode is its entry.
namespace CatalogEncoder {

// Empty bytes when the record cannot be written.
QByteArray encode(const CatalogData& data, const KeptFields* kept);
// The same file left in the pieces it was made in; empty when it cannot be written.
BinaryPlist::Pieces encodeInPieces(const CatalogData& data, const KeptFields* kept);

// Whether encode() puts back all of `kept`.
bool keepsInPlace(const KeptFields& kept);

} // namespace CatalogEncoder
} // namespace vt
