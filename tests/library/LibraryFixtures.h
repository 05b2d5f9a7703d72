#pragma once

#include "library/ImageAsset.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt::test {

// An item of a picture with a metadata record that the caller can fill.
inline ImageAsset picture(const QString& name, const std::function<void(ExtendedMetadata&)>& fill = {},
    std::optional<LabelColor> label = std::nullopt, MediaKind kind = MediaKind::image)
{
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name),
        std::nullopt, std::nullopt, kind);
    AssetMetadata record;
    record.typeDescription = QStringLiteral("JPEG image");
    record.pixelWidth = 4000;
    record.pixelHeight = 3000;
    ExtendedMetadata ext;
    if (fill)
        fill(ext);
    record.extendedMetadata = ext;
    asset.setMetadata(record);
    asset.setLabel(label);
    return asset;
}

// The file names of items, in order.
inline QStringList namesOf(const QList<ImageAsset>& items)
{
    QStringList names;
    for (const ImageAsset& asset : items)
        names << asset.path().section(QLatin1Char('/'), -1);
    return names;
}

// An item whose file has not been read.
inline ImageAsset unread(const QString& name)
{
    return ImageAsset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name));
}

} // namespace vt::test
