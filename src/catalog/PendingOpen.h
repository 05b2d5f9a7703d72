#pragma once

#include "library/AccessRoot.h"
#include "library/ImageAsset.h"
#include "library/ListColumnSpec.h"
#include "library/MetaFieldSet.h"
#include "library/PositionIndex.h"
#include "library/ShownPlace.h"
#include "library/SortField.h"
#include "library/TileDetails.h"
#include "library/TileTextSize.h"
#include "library/ViewMode.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <future>
#include <optional>

namespace vt {

// The state read from catalog.plist and not yet applied to the library. Every
// value is repaired or defaulted already, so applying it never fails.
struct PendingOpen {
    template <class T> using IDMap = QHash<QUuid, T>;

    QList<ImageAsset> assets;
    // The index of `assets` by id, being made on a thread of its own: a
    // million items take a fifth of a second, which the main thread would
    // otherwise spend when the window has just shown. Invalid when none is made.
    std::shared_future<PositionIndex> positions;
    QList<AccessRoot> roots;
    std::optional<SortField> sortField;
    bool sortAscending = true;
    std::optional<SortField> lastSortField;
    std::optional<bool> lastSortAscending;
    ViewMode viewMode = ViewMode::thumbnails;
    double thumbnailSize = 286.0;
    ListSize listSize = ListSize::small;
    QList<ListColumnSpec> listColumns;
    double infoPaneWidth = 280.0;
    double infoPaneTabOffset = 10.0;
    QSet<QString> infoPaneExpandedSections;
    TileDetails tileDetails;
    TileTextSize tileTextSize = TileTextSize::small;
    QStringList skippedFiles;
    bool skippedAlertOff = false;
    std::optional<double> unreadAlertOffAt; // seconds since 1970-01-01 UTC
    QStringList leftOutFiles;
    std::optional<QList<double>> windowFrame;
    std::optional<QString> windowDisplayUUID;
    std::optional<QList<double>> windowDisplayFrame;
    bool needsResave = false;
    IDMap<MetaFieldSet> pendingEmbedFields;
    QSet<QUuid> individuallyHiddenIDs;
    QSet<int> hiddenLabelClasses;
    IDMap<int> editedRatings;
    IDMap<int> editedOrientations;
    IDMap<QString> editedCaptions;
    QHash<MetaField, IDMap<QString>> editedTexts;
    IDMap<QList<ShownPlace>> editedPlaces;
    QHash<MetaField, IDMap<QStringList>> editedLists;
};

} // namespace vt
