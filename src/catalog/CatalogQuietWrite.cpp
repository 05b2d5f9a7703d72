#include "catalog/CatalogQuietWrite.h"

#include "catalog/Catalog.h"

#include "adding/PackageDate.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogPackage.h"
#include "catalog/CatalogRecord.h"
#include "catalog/CatalogSaveWords.h"
#include "catalog/CatalogWriter.h"
#include "catalog/Identity.h"
#include "catalog/PreviousCopies.h"
#include "library/ImageLibrary.h"
#include "platform/FilePackage.h"
#include "platform/PathPresence.h"

namespace vt {

namespace {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

std::optional<CatalogData> CatalogQuietWrite::savedRecordOnDisk(const Catalog& catalog, const QString& url)
{
    if (!catalog.m_diskStamp || CatalogStamp::of(url) != catalog.m_diskStamp)
        return std::nullopt;
    const std::optional<QByteArray> bytes
        = FilePackage::readFile(url + QStringLiteral("/catalog.plist"), CatalogPackage::catalogLimit);
    if (!bytes || CatalogStamp::of(url) != catalog.m_diskStamp)
        return std::nullopt;
    try {
        return CatalogFormat::load(*bytes).data;
    } catch (...) {
        return std::nullopt;
    }
}

void CatalogQuietWrite::writeIfNeeded(Catalog& catalog)
{
    if (!catalog.m_quietDirty || PreviousCopies::isInBackups(catalog.fileURL()) || catalog.m_openReadOnly
        || !catalog.fileURL() || catalog.fileType().isEmpty() || !catalog.m_lastSavedData
        || !PathPresence::exists(*catalog.fileURL()))
        return;
    // Closing waits for a save in flight; its job must not be taken for this write.
    if (catalog.isSaving())
        return;
    const QString url = *catalog.fileURL();
    ImageLibrary& lib = *catalog.m_library;

    QSet<QString> embedded;
    for (const QUuid& id : std::as_const(lib.embeddedSinceSave))
        embedded.insert(uuidText(id));
    // A package changed since is not written quietly (the write would refuse it anyway).
    if (!catalog.m_diskStamp || CatalogStamp::of(url) != catalog.m_diskStamp)
        return;
    // The saved items as the baseline of the change check remembers them, made
    // as they are written; only when it cannot tell them all are they read
    // back from the package.
    const CatalogData currentRoot = catalog.currentCatalogRoot();
    const CatalogTileSource currentTiles = CatalogRecord::tiles(lib);
    QList<QUuid> currentIDs;
    currentIDs.reserve(lib.assets->size());
    for (const ImageAsset& asset : lib.assets.get())
        currentIDs.append(asset.id());
    std::optional<CatalogSaveModel::QuietRecord> merged
        = CatalogSaveModel::quietMergeFromBaseline(*catalog.m_lastSavedData, currentRoot, currentTiles,
            currentIDs, catalog.m_changes.baseline(), embedded);
    // The ids of the merged items read back from the package.
    std::optional<QSet<QString>> readBackItems;
    if (!merged) {
        const std::optional<CatalogData> lastSaved = savedRecordOnDisk(catalog, url);
        if (!lastSaved)
            return;
        CatalogData current = currentRoot;
        current.tiles = currentTiles.list();
        CatalogData record = CatalogSaveModel::quietMerge(*lastSaved, current, embedded);
        readBackItems.emplace();
        if (record.tiles)
            for (const CatalogTile& tile : std::as_const(*record.tiles))
                readBackItems->insert(tile.id.toUpper());
        merged = CatalogSaveModel::QuietRecord {};
        if (record.tiles)
            merged->tiles = CatalogTileSource::of(std::move(*record.tiles));
        record.tiles.reset();
        merged->root = std::move(record);
    }
    // A catalog given an identifier of its own at opening keeps it in what it writes.
    if (catalog.m_catalogID)
        merged->root.catalogID = catalog.m_catalogID;
    catalog.m_quietOverride = merged;
    // The ids of the merged items, for the pictures that go with them: only
    // asked for when pictures are written, as a million of them take a while.
    const auto itemsOf = [&merged, &readBackItems] {
        if (readBackItems)
            return *readBackItems;
        QSet<QString> items;
        items.reserve(merged->ids.size());
        for (const QUuid& each : std::as_const(merged->ids))
            items.insert(uuidText(each));
        return items;
    };

    const std::optional<QString> id = catalog.m_catalogID ? catalog.m_catalogID : merged->root.catalogID;
    if (CatalogWriter::canWriteInPlace(url) && id) {
        std::lock_guard lock(catalog.writeLock());
        // Only the pictures of the items the merged record keeps: a picture of
        // an item added since the last save would be left without its item, and
        // a kept item must not lose its picture.
        CatalogThumbnails::SaveSnapshot store = CatalogThumbnails::snapshot(lib.thumbnailStore);
        if (!store.writes.isEmpty() || !store.deletes.isEmpty())
            store = CatalogThumbnails::keptOnly(store, itemsOf());
        CatalogWriteFiles files;
        CatalogThumbnails::addTo(files, store);
        files.thumbDeletes = QStringList(store.deletes.cbegin(), store.deletes.cend());
        files.makePreviousCopy = false;
        files.catalogID = *id;
        const QString name = catalog.displayName();
        files.catalogName = name.isEmpty() ? CatalogSaveWords::catalogFallbackName() : name;
        files.expected = catalog.m_diskStamp;
        files.changedBy = catalog.m_openElsewhereBy;
        bool written = false;
        std::optional<CatalogStamp> stamp;
        PackageDate::keep(url, { QStringLiteral("Thumbnails") }, {}, [&] {
            try {
                stamp = CatalogWriter::writeInPlace(
                    files, url, merged->bytes(catalog.m_keptFields.get()), catalog.m_writerCalls);
                written = true;
            } catch (...) {
                // Dropped: a quiet write never troubles the user.
            }
        });
        if (written) {
            if (stamp)
                catalog.m_diskStamp = stamp;
            CatalogThumbnails::markSaved(lib.thumbnailStore, store);
            catalog.m_quietDirty = false;
        }
    } else {
        catalog.m_quietItems = itemsOf();
        std::lock_guard lock(catalog.writeLock());
        bool written = false;
        PackageDate::keep(url, { QStringLiteral("Thumbnails") }, {}, [&] {
            try {
                catalog.writeSafely(url, catalog.fileType(), Catalog::SaveOperation::save);
                written = true;
            } catch (...) {
            }
        });
        if (written) {
            if (id)
                Identity::set(*id, url, Identity::catalogIDKey);
            catalog.m_diskStamp = CatalogStamp::of(url);
            catalog.m_quietDirty = false;
        }
    }
    catalog.m_quietOverride.reset();
    catalog.m_quietItems.reset();
}

} // namespace vt
