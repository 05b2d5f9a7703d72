#pragma once

#include "catalog/CatalogBytes.h"
#include "catalog/CatalogData.h"
#include "catalog/CatalogTileSource.h"
#include "catalog/CatalogError.h"
#include "platform/BinaryPlistBuilder.h"
#include "platform/PlistValue.h"

#include <QByteArray>

#include <memory>
#include <stdexcept>

namespace vt {

class KeptFields;

// The container of catalog.plist: the check that runs before any decoding, the
// decoding of the root record and the encoding of a record into the file's bytes.
namespace CatalogFormat {

// The verdict on a file that may be read.
struct Opening {
    enum class Kind { current, newer };
    Kind kind = Kind::current;
    // The "formatVersion" found; greater than 1 for a newer file.
    qint64 version = CatalogData::kFormatVersion;

    static Opening newer(qint64 version) { return { Kind::newer, version }; }
    bool operator==(const Opening&) const = default;
};

struct Opened {
    Opening opening;
    PlistValue raw; // the root dictionary as parsed
};

// Thrown when a record cannot be turned into bytes; nothing is written then.
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the bytes once and judges their format and version. Throws
// CatalogError: `oldFormat` for a property list in another format than
// binary, `olderVersion` for an older layout, `damaged` for everything else.
Opened open(const QByteArray& bytes);

struct Loaded {
    Opening opening;
    CatalogData data;
    // Content of a newer version to put back on saving; null when there is none.
    std::shared_ptr<const KeptFields> kept;
};

// open(), decode() and KeptFields::find() in one: the same verdicts, record and
// kept content, read straight into the record. The bytes are let go before it
// returns, so a caller that hands them over holds only the record.
Loaded load(QByteArray bytes);

// The root record of what open() returned. Any decoding error throws
// CatalogError::damaged.
CatalogData decode(const PlistValue& raw);

// The bytes of catalog.plist: the record with "schemaVersion" 10 and
// "formatVersion" 1 in the binary format, with the kept content of a newer
// version put back when `kept` is given. Throws EncodeError.
QByteArray encode(const CatalogData& data, const KeptFields* kept = nullptr);
// The same bytes in the pieces they were made in, for a writer that writes
// them as they stand instead of joining them first.
BinaryPlist::Pieces encodeInPieces(const CatalogData& data, const KeptFields* kept = nullptr);
// The same bytes made as a writer takes them, so that the whole file is never
// held at once (unless kept content must be restored into it whole). Its
// size() throws EncodeError. `kept` must outlive it.
CatalogBytes encodeStreamed(const CatalogData& data, const KeptFields* kept = nullptr);
// The same with the items made by `tiles` as they are written (`root.tiles`
// is not read), so that they are never all held at once either.
CatalogBytes encodeStreamed(const CatalogData& root, const CatalogTileSource& tiles, const KeptFields* kept);

} // namespace CatalogFormat
} // namespace vt
