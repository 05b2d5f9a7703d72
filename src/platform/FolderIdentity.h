#pragma once

#include "platform/FileOrigin.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace vt {

// What tells a folder from another put under its name since: its device, its
// inode there and its origin (a folder removed and made again may be given
// the same inode at once).
struct FolderIdentity {
    quint64 device = 0;
    quint64 number = 0;
    std::optional<FileOrigin> origin;

    bool operator==(const FolderIdentity& other) const = default;

    // Of the folder open as `fd`; none when it cannot be examined.
    static std::optional<FolderIdentity> of(int fd);

    // Whether `found` is this folder: the same device and number, and the same
    // origin where both have one of the same kind.
    bool isSameFolder(const FolderIdentity& found) const;

    // "DEVICE:NUMBER" in decimal, then ":" and the origin's text when it has one.
    QByteArray text() const;
    // None for anything but such a text.
    static std::optional<FolderIdentity> fromText(QByteArrayView text);
};

} // namespace vt
