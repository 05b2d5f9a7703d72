#pragma once

#include "catalog/CatalogAccessRoot.h"
#include "catalog/CatalogTile.h"
#include "library/ListColumnSpec.h"
#include "library/UnfinishedAdd.h"
#include "platform/Coding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The root record of catalog.plist. Keys are the field names; "schemaVersion",
// "sortAscending" and "viewModeRaw" are required, every other key is left out
// when unset. A missing required key or a value of the wrong type anywhere
// fails the whole record.
struct CatalogData {
    static constexpr qint64 kSchemaVersion = 10;
    static constexpr qint64 kFormatVersion = 1;

    qint64 schemaVersion = kSchemaVersion;
    std::optional<QList<CatalogAccessRoot>> accessRoots;
    std::optional<QList<CatalogTile>> tiles;
    std::optional<QString> sortFieldRaw;
    bool sortAscending = true;
    std::optional<QString> lastSortFieldRaw;
    std::optional<bool> lastSortAscending;
    QString viewModeRaw = QStringLiteral("thumbnails");
    std::optional<QList<double>> windowFrame; // x, y, width, height
    std::optional<QString> windowDisplayUUID;
    std::optional<QList<double>> windowDisplayFrame; // x, y, width, height
    std::optional<double> thumbnailSize;
    std::optional<QString> listSizeRaw;
    std::optional<QList<ListColumnSpec>> listColumns;
    std::optional<double> infoPaneWidth;
    std::optional<double> infoPaneTabOffset;
    std::optional<QStringList> infoPaneExpandedSections; // ascending
    std::optional<QString> catalogID;
    std::optional<qint64> tileDetails;
    std::optional<QString> tileTextSizeRaw;
    std::optional<QStringList> skippedFiles;
    std::optional<bool> skippedAlertOff;
    std::optional<double> unreadAlertOffAt; // seconds since 1970-01-01 UTC
    std::optional<QStringList> leftOutFiles;
    std::optional<QList<qint64>> hiddenLabelClasses; // ascending
    std::optional<UnfinishedAdd> unfinishedAdd;
    std::optional<qint64> formatVersion;

    bool operator==(const CatalogData&) const = default;

    PlistValue toPlist() const;
    static Decoded<CatalogData> fromPlist(const PlistValue& stored);
};

} // namespace vt
