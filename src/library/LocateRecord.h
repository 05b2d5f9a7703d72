#pragma once

#include "filestate/FileNote.h"
#include "platform/FileIdentity.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

// One item reconnected by Locate Missing, with what it was before.
struct LocateRecord {
    QUuid id;
    QString fromURL;
    std::optional<FileIdentity> fromIdentity;
    bool fromDeclined = false;
    bool wasMissing = false;
    std::optional<FileNote> wasNote;
    QString toURL;

    bool operator==(const LocateRecord&) const = default;
};

} // namespace vt
