#pragma once

// What the kill test and its child process share: the catalog the child saves
// again and again, and how the parent checks that it still opens.

#include "catalog/CatalogData.h"
#include "platform/BinaryPlist.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUuid>

namespace vt::test::kill {

inline constexpr int kItems = 10000;
// Written beside the package by the child when it has stopped before the chosen call.
inline constexpr char kStoppedFile[] = "stopped";

inline QByteArray encoded(int round)
{
    CatalogData data;
    data.tiles = QList<CatalogTile>();
    data.tiles->reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        CatalogTile tile;
        tile.id = QUuid::fromRfc4122(QByteArray::number(i).rightJustified(16, '0'))
                      .toString(QUuid::WithoutBraces)
                      .toUpper();
        tile.path = QStringLiteral("/photos/round-%1/IMG_%2.jpg").arg(round).arg(i);
        tile.editedCaption = QStringLiteral("caption %1").arg(round);
        tile.fileStamp = FileStamp { 1700000000.5 + i, qint64(i) * 1000 };
        data.tiles->append(tile);
    }
    data.formatVersion = CatalogData::kFormatVersion;
    return BinaryPlist::write(data.toPlist());
}

} // namespace vt::test::kill
