#pragma once

#include "library/MetaField.h"
#include "library/ShownPlace.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

class ImageAsset;

// The values shown for an item: the catalog's unsaved edit when there is one,
// else what was read from the file. A view over edit maps held elsewhere (the
// library's own, or a snapshot's), valid as long as they are.
class EditedValues {
public:
    struct Maps {
        const QHash<QUuid, QString>& captions;
        const QHash<MetaField, QHash<QUuid, QString>>& texts;
        const QHash<MetaField, QHash<QUuid, QStringList>>& lists;
        const QHash<QUuid, QList<ShownPlace>>& places;
        const QHash<QUuid, int>& orientations;
        const QHash<QUuid, int>& ratings;
    };

    explicit EditedValues(const Maps& maps)
        : m(maps)
    {
    }

    std::optional<QString> caption(const ImageAsset& asset) const;
    std::optional<QString> text(MetaField field, const ImageAsset& asset) const;
    QStringList list(MetaField field, const ImageAsset& asset) const;
    QList<ShownPlace> shown(const ImageAsset& asset) const;
    // The rating as shown: any stored number made a legal rating.
    std::optional<qint64> rating(const ImageAsset& asset) const;
    // The EXIF orientation the item is shown with, 1 when none is known.
    int orientation(const ImageAsset& asset) const;
    // The turn to draw the item's picture with: a video's track turn combined
    // with the edit; none for a still without edit or stored orientation.
    std::optional<int> shownOrientation(const ImageAsset& asset) const;
    static std::optional<int> shownOrientation(const ImageAsset& asset, std::optional<int> edit);
    // Whether the item has a label or an edit its file does not hold.
    bool hasCatalogOnlyChanges(const ImageAsset& asset) const;

private:
    Maps m;
};

} // namespace vt
