#pragma once

#include "filestate/FileNote.h"
#include "library/ImageAsset.h"
#include "library/MetaFieldSet.h"
#include "library/ShownPlace.h"
#include "library/StoredPicture.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// One item with all its catalog state, taken before it is updated from its file.
struct ItemSnapshot {
    ImageAsset asset;
    std::optional<int> rating;
    std::optional<QString> caption;
    QHash<MetaField, QString> texts;
    QHash<MetaField, QStringList> lists;
    std::optional<QList<ShownPlace>> places;
    std::optional<int> orientation;
    std::optional<MetaFieldSet> pending;
    bool placesRefused = false;
    std::optional<StoredPicture> thumbnail;
    bool wasReplaced = false;
    std::optional<FileNote> note;

    bool operator==(const ItemSnapshot&) const = default;
};

} // namespace vt
