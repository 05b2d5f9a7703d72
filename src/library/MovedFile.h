#pragma once

#include "platform/FileIdentity.h"
#include "platform/PlistValue.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// One file moved on disk or given a new name.
struct MovedFile {
    QUuid id;
    QString originalURL; // path before the move
    QString destinationURL; // path after it
    std::optional<FileIdentity> identity;
    std::optional<qint64> size;
    std::optional<PlistDate> modified;

    bool operator==(const MovedFile&) const = default;
};

} // namespace vt
