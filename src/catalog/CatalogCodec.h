#pragma once

#include "catalog/CatalogData.h"
#include "platform/BinaryPlist.h"

#include <QByteArray>
#include <QString>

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
        // version does not know); only the generic path keeps it.
        keptContent,
    };
    Outcome outcome = Outcome::failed;
    CatalogData data;
    QString why;
};

// The root record of a checked file whose top object is a dictionary. Items are
// decoded on several threads.
Decoding decode(const BinaryPlist::View& view);

// The record as "bplist00" bytes, exactly as it stands (versions included).
// Empty when the record cannot be written.
QByteArray encode(const CatalogData& data);

} // namespace CatalogCodec
} // namespace vt
