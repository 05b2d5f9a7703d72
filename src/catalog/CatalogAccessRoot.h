#pragma once

#include "platform/Coding.h"

#include <QByteArray>
#include <QString>

namespace vt {

// One folder the catalog may reach, as catalog.plist stores it: "bookmark"
// (data) and "path" (string), both required.
struct CatalogAccessRoot {
    QByteArray bookmark;
    QString path;

    bool operator==(const CatalogAccessRoot&) const = default;

    PlistValue toPlist() const;
    static Decoded<CatalogAccessRoot> fromPlist(const PlistValue& stored);
};

} // namespace vt
