#pragma once

#include "catalog/CatalogBytes.h"
#include "catalog/CatalogData.h"
#include "catalog/CatalogTileSource.h"
#include "library/AssetMetadata.h"
#include "library/ShownPlace.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace vt {

struct ExtendedMetadata;
class KeptFields;

// Tells the user's changes from quiet ones against the last saved catalog, and
// builds the record a quiet write stores. Pure functions over values.
namespace CatalogSaveModel {

// The annotations of one item. Texts compare under canonical equivalence.
struct TileContent {
    std::optional<qint64> label;
    std::optional<qint64> rating;
    std::optional<QString> caption;
    QMap<QString, QString> fields; // by MetaField raw value
    QMap<QString, QStringList> lists; // by MetaField raw value
    std::optional<QList<ShownPlace>> places;
    std::optional<qint64> orientation;

    bool operator==(const TileContent& other) const;
    static TileContent empty() { return {}; }
};

// One item's annotations with what equals the file left out.
struct TileSig {
    QString id;
    TileContent content;
    bool operator==(const TileSig& other) const { return id == other.id && content == other.content; }
};

// What the last saved catalog said of an item's fields still to be written
// into its file, for the items that had any.
struct SavedEmbed {
    std::optional<bool> needsEmbed;
    std::optional<QStringList> pendingEmbedFields;
    bool operator==(const SavedEmbed&) const = default;
};

// What the last saved catalog said, condensed for comparison.
struct Baseline {
    QList<std::optional<QUuid>> order;
    QHash<QUuid, TileContent> annotated;
    QHash<QUuid, AssetMetadata> savedMeta;
    QSet<QUuid> annotatedIDs;
    // Of each item in `order`, whether annotatedIDs holds its id: an item met at
    // its saved place is told without a look into the set.
    std::vector<char> annotatedAt;
    // Of each item in `order`, where its file was: placeHash() of its path and identity.
    QList<quint64> places;
    QHash<QUuid, SavedEmbed> embeds;

    static Baseline empty() { return {}; }
};

// An item's current annotations and metadata record.
struct Current {
    TileContent content;
    std::optional<AssetMetadata> meta;
};

// A UUID text in any of the usual forms; none for anything else.
std::optional<QUuid> parseID(const QString& text);

// A hash of a file's path and identity, to tell whether a followed file is back
// where it was saved without keeping every path twice.
quint64 placeHash(const QString& path, const std::optional<FileIdentity>& identity);

TileContent content(const CatalogTile& tile);
Baseline baseline(const std::optional<CatalogData>& data);
Baseline baseline(const CatalogTileSource& tiles);
TileSig sig(const QString& id, const TileContent& content, const ExtendedMetadata* ext);
bool hasRealChanges(const QHash<QUuid, Current>& current, const Baseline& baseline);
CatalogData quietMerge(
    const CatalogData& lastSaved, const CatalogData& current, const QSet<QString>& embedded);
// The record quietMerge() makes, from the last saved record without its items
// (`lastSavedRoot`) and the baseline of what it saved, instead of the saved
// items read again; its items are made as they are written. `current` are the
// items now, `currentIDs` their ids in the same order (a null id for one that
// is no UUID). None when the baseline cannot stand for the saved items: one is
// no longer among the current ones, or the saved ids were not each a UUID of
// its own.
struct QuietRecord {
    CatalogData root; // `tiles` unset
    // None: the record has no list of items at all.
    std::optional<CatalogTileSource> tiles;
    QList<QUuid> ids; // of `tiles`, in order

    // The record's file, made as it is written.
    CatalogBytes bytes(const KeptFields* kept) const;
};
std::optional<QuietRecord> quietMergeFromBaseline(const CatalogData& lastSavedRoot,
    const CatalogData& currentRoot, const CatalogTileSource& current, const QList<QUuid>& currentIDs,
    const Baseline& baseline, const QSet<QString>& embedded);
CatalogTile keepEmbedded(CatalogTile tile, const CatalogTile& now, const QSet<QString>& waiting);

} // namespace CatalogSaveModel
} // namespace vt
