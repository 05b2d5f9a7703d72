#pragma once

#include "library/AssetMetadata.h"
#include "library/ImageAsset.h"

#include <QUuid>

#include <functional>

namespace vt::test {

// An item at `path` whose stored facts `fill` writes.
inline ImageAsset findItem(const QString& path,
    const std::function<void(AssetMetadata&, ExtendedMetadata&)>& fill = {},
    MediaKind kind = MediaKind::image)
{
    ImageAsset item(
        QUuid::createUuid(), path, ImageAsset::extensionOf(path), std::nullopt, std::nullopt, kind);
    if (fill) {
        AssetMetadata facts;
        ExtendedMetadata extended;
        fill(facts, extended);
        facts.extendedMetadata.edit() = extended;
        item.setMetadata(facts);
    }
    return item;
}

} // namespace vt::test
