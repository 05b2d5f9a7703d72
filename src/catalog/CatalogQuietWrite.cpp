#include "catalog/Catalog.h"

#include "adding/PackageDate.h"
#include "catalog/CatalogFormat.h"
#include "catalog/CatalogSaveWords.h"
#include "catalog/CatalogWriter.h"
#include "catalog/Identity.h"
#include "catalog/PreviousCopies.h"
#include "library/ImageLibrary.h"
#include "platform/FilePackage.h"

#include <sys/stat.h>

namespace vt {

namespace {

bool exists(const QString& path)
{
    struct stat st { };
    return ::lstat(path.toUtf8().constData(), &st) == 0;
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

std::optional<CatalogData> Catalog::savedRecordOnDisk(const QString& url) const
{
    if (!m_diskStamp || CatalogStamp::of(url) != m_diskStamp)
        return std::nullopt;
    const std::optional<QByteArray> bytes
        = FilePackage::readFile(url + QStringLiteral("/catalog.plist"), catalogLimit);
    if (!bytes || CatalogStamp::of(url) != m_diskStamp)
        return std::nullopt;
    try {
        return CatalogFormat::load(*bytes).data;
    } catch (...) {
        return std::nullopt;
    }
}

void Catalog::writeQuietlyIfNeeded()
{
    if (!m_quietDirty || PreviousCopies::isInBackups(fileURL()) || m_openReadOnly || !fileURL()
        || fileType().isEmpty() || !m_lastSavedData || !exists(*fileURL()))
        return;
    // Closing waits for a save in flight; its job must not be taken for this write.
    if (isSaving())
        return;
    const QString url = *fileURL();
    ImageLibrary& lib = *m_library;

    QSet<QString> embedded;
    for (const QUuid& id : std::as_const(lib.embeddedSinceSave))
        embedded.insert(uuidText(id));
    // What was last saved is read back from the package; a package changed
    // since is not written quietly (the write would refuse it anyway).
    const std::optional<CatalogData> lastSaved = savedRecordOnDisk(url);
    if (!lastSaved)
        return;
    CatalogData merged = CatalogSaveModel::quietMerge(*lastSaved, currentCatalogData(), embedded);
    // A catalog given an identifier of its own at opening keeps it in what it writes.
    if (m_catalogID)
        merged.catalogID = m_catalogID;
    QSet<QString> items;
    if (merged.tiles)
        for (const CatalogTile& tile : std::as_const(*merged.tiles))
            items.insert(tile.id.toUpper());
    m_quietOverride = merged;
    m_quietItems = items;

    const std::optional<QString> id = m_catalogID ? m_catalogID : merged.catalogID;
    if (CatalogWriter::canWriteInPlace(url) && id) {
        std::lock_guard lock(writeLock());
        // Only the pictures of the items the merged record keeps: a picture of
        // an item added since the last save would be left without its item, and
        // a kept item must not lose its picture.
        const CatalogThumbnails::SaveSnapshot store
            = CatalogThumbnails::keptOnly(CatalogThumbnails::snapshot(lib.thumbnailStore), items);
        CatalogWriteFiles files;
        for (auto it = store.writes.cbegin(); it != store.writes.cend(); ++it)
            files.thumbWrites.insert(it.key(), it->data);
        files.thumbDeletes = QStringList(store.deletes.cbegin(), store.deletes.cend());
        files.makePreviousCopy = false;
        files.catalogID = *id;
        const QString name = displayName();
        files.catalogName = name.isEmpty() ? CatalogSaveWords::catalogFallbackName() : name;
        files.expected = m_diskStamp;
        files.changedBy = m_openElsewhereBy;
        bool written = false;
        std::optional<CatalogStamp> stamp;
        PackageDate::keep(url, { QStringLiteral("Thumbnails") }, {}, [&] {
            try {
                stamp = CatalogWriter::writeInPlace(
                    files, url, [&] { return CatalogFormat::encode(merged, m_keptFields.get()); });
                written = true;
            } catch (...) {
                // Dropped: a quiet write never troubles the user.
            }
        });
        if (written) {
            if (stamp)
                m_diskStamp = stamp;
            CatalogThumbnails::markSaved(lib.thumbnailStore, store);
            m_quietDirty = false;
        }
    } else {
        std::lock_guard lock(writeLock());
        bool written = false;
        PackageDate::keep(url, { QStringLiteral("Thumbnails") }, {}, [&] {
            try {
                writeSafely(url, fileType(), SaveOperation::save);
                written = true;
            } catch (...) {
            }
        });
        if (written) {
            if (id)
                Identity::set(*id, url, Identity::catalogIDKey);
            m_diskStamp = CatalogStamp::of(url);
            m_quietDirty = false;
        }
    }
    m_quietOverride.reset();
    m_quietItems.reset();
}

} // namespace vt
