#pragma once

#include "filestate/FileNote.h"
#include "library/EditedValues.h"
#include "library/MetaField.h"
#include "library/ShownPlace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

namespace vt {

class ImageAsset;

// A frozen copy of a catalog's unsaved edits, taken on the main thread and read
// by background sorting and find. Each reader gives the edit when there is one,
// else the file's value.
struct EditSnapshot {
    QHash<QUuid, QString> captions;
    QHash<MetaField, QHash<QUuid, QString>> texts;
    QHash<MetaField, QHash<QUuid, QStringList>> lists;
    QHash<QUuid, QList<ShownPlace>> places;
    QHash<QUuid, int> orientations;
    QHash<QUuid, int> ratings;
    // The file states, held as the library had them: a table of ranks made
    // when the snapshot is taken would walk a million noted items on the main
    // thread for every sort and every check of the order.
    QSet<QUuid> changedFiles;
    QSet<QUuid> missingFiles;
    QHash<QUuid, FileNote> fileNotes;

    std::optional<QString> caption(const ImageAsset& asset) const;
    std::optional<QString> text(MetaField field, const ImageAsset& asset) const;
    QStringList list(MetaField field, const ImageAsset& asset) const;
    QList<ShownPlace> shown(const ImageAsset& asset) const;
    // The rating as shown: any stored number made a legal rating.
    std::optional<qint64> rating(const ImageAsset& asset) const;
    // The picture's size as shown: width and height swapped for quarter turns.
    std::pair<qint64, qint64> displayedSize(const ImageAsset& asset) const;
    // The rank of the item's file state in the file-status order (FileStatus::rank).
    int fileStatusRank(const QUuid& id) const;

    // The shown values over this snapshot's edits.
    EditedValues values() const
    {
        return EditedValues({ captions, texts, lists, places, orientations, ratings });
    }

    // A snapshot without any edit.
    static const EditSnapshot& noEdits();
};

} // namespace vt
