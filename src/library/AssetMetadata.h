#pragma once

#include "library/ExtendedMetadata.h"
#include "library/SharedRecord.h"
#include "platform/Coding.h"
#include "platform/PlistValue.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vt {

// The file facts of an item and everything read from its file.
struct AssetMetadata {
    qint64 sizeBytes = 0;
    std::optional<PlistDate> created;
    std::optional<PlistDate> modified;
    QString typeDescription;
    // As stored for a picture (orientation not applied), as displayed for a video;
    // 0 until read.
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    // Shared between copies of the record; see SharedRecord::edit().
    SharedRecord<ExtendedMetadata> extendedMetadata;
    std::optional<QString> contentTypeID;
    std::optional<qint64> xmpPacketBytes;
    std::optional<bool> detailsPending;
    // Fractional seconds as digits, as many as the file system keeps.
    std::optional<QString> createdFraction;
    std::optional<QString> modifiedFraction;

    // Every field in declaration order; texts under canonical equivalence.
    bool operator==(const AssetMetadata& other) const;

    PlistValue toPlist() const;
    static Decoded<AssetMetadata> fromPlist(const PlistValue& stored);
};

std::size_t qHash(const AssetMetadata& record, std::size_t seed = 0);

} // namespace vt
