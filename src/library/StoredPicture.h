#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace vt {

class PackagePictureRead;

// One item's stored tile picture, as undo carries it and the picture store keeps it.
struct StoredPicture {
    QByteArray data;
    QString ext; // "heic" or "jpg"
    bool provisional = false; // made from a small preview in the file
    // A picture of the catalog's package kept for undo: its bytes come from
    // this read, and `data` stays empty.
    std::shared_ptr<PackagePictureRead> inPackage;
    bool operator==(const StoredPicture&) const = default;
};

} // namespace vt
