#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// One item's stored tile picture, as undo carries it and the picture store keeps it.
struct StoredPicture {
    QByteArray data;
    QString ext; // "heic" or "jpg"
    bool provisional = false; // made from a small preview in the file
    bool operator==(const StoredPicture&) const = default;
};

} // namespace vt
