#pragma once

#include "catalog/CatalogStamp.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// What one write into a package holds besides the catalog record itself.
struct CatalogWriteFiles {
    // Thumbnail files to create or replace in "Thumbnails", name to bytes.
    QMap<QString, QByteArray> thumbWrites;
    // Thumbnail files to create or replace in "Thumbnails" with the bytes of a
    // file already on disk, name to that file's path: linked where the file
    // system allows it, so the bytes are not written again, else copied. The
    // file must stay as it is while the write runs.
    QMap<QString, QString> thumbLinks;
    // Thumbnail files to remove from "Thumbnails".
    QStringList thumbDeletes;
    // Make the catalog file being replaced the catalog's backup.
    bool makePreviousCopy = false;
    // Written onto the package folder.
    QString catalogID;
    // Named in the refusal message and in the backup's name.
    QString catalogName;
    // The stamp catalog.plist must still have; none means no check.
    std::optional<CatalogStamp> expected;
    // Who has the catalog open elsewhere, named in the refusal message.
    std::optional<QString> changedBy;
};

} // namespace vt
