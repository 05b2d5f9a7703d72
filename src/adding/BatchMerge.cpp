/*
 * Merges batches of found files into the library's item list, treating each as a duplicate, a
 * moved file or a new item. A run starts with runState, which indexes the present paths and
 * identities; the same State then goes to append for each batch, which keeps it current.
 * Duplicates and moves are settled while the batch is walked, but new items are collected and
 * inserted together afterwards. Staged edits come last, since they are applied by item id.
 */
#include "adding/BatchMerge.h"

#include "filestate/DriveStatus.h"
#include "filestate/FileStamp.h"
#include "filestate/FileStateCheck.h"
#include "library/ItemOrder.h"
#include "library/LibraryCarriedEdits.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/PathText.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace vt {

namespace {

// The file is gone from its old path, and nothing else failed on the way.
bool goneFrom(const QString& path)
{
    struct stat info { };
    // lstat doesn't follow links, so a dangling link at the old path still counts as present.
    // Errors such as a denied permission don't count as gone either.
    return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
}

// The item of a catalogued file found at a new path.
ImageAsset relocated(const ImageAsset& old, const ImageAsset& found)
{
    const QString path = found.path();
    QString extension = MediaFormats::pathExtension(path).toLower();
    std::optional<QString> contentType;
    // A file without an extension uses its content type in that place, taken from the found item
    // or else from what is already known for the path.
    if (extension.isEmpty()) {
        const std::optional<QString> code
            = found.contentType() ? found.contentType() : ContentType::known(path);
        if (code && !code->isEmpty()) {
            ContentType::remember(path, *code);
            contentType = code;
            extension = *code;
        }
    }
    ImageAsset item(
        old.id(), path, extension, contentType, FileStateCheck::volumesRoot(path), found.mediaKind());
    item.setIdentity(found.identity());
    // Freshly read metadata wins; the catalogued metadata stays only when the found item brings
    // none.
    std::optional<AssetMetadata> metadata = found.metadata() ? found.metadata() : old.metadata();
    // The user's GPS trust choice lives in the catalog, not in the moved file.
    if (found.metadata())
        ImageAsset::carryGPS(old.metadata(), metadata, true);
    item.setMetadata(std::move(metadata));
    // The label already in the catalog wins over one found with the file.
    item.setLabel(old.label() ? old.label() : found.label());
    return item;
}

} // namespace

QString BatchMerge::identityKey(const FileIdentity& identity)
{
    return identity.volumeID + QLatin1Char(':') + QString::number(identity.fileID);
}

BatchMerge::BatchMerge(ImageLibrary& library)
    : m_library(library)
{
}

BatchMerge::State BatchMerge::runState(std::optional<qsizetype> insertAt) const
{
    State run;
    run.insertAt = insertAt;
    run.seen.reserve(m_library.assets->size());
    for (const ImageAsset& asset : m_library.assets.get()) {
        run.seen.insert(PathText::canonical(asset.path()));
        // If two items share an identity, the later one replaces the earlier in the index, so only
        // that one can be matched as moved.
        if (asset.identity())
            run.identityIndex.insert(identityKey(*asset.identity()), asset.id());
    }
    return run;
}

BatchMerge::Counts BatchMerge::append(const ImageLibrary::Items& batch, State& run)
{
    struct Carried {
        QString key;
        QUuid id;
        bool clobberExisting = false;
    };
    Counts counts;
    ImageLibrary::Items added;
    QList<Carried> carried;
    // Remembers the answer per volume for this batch, so the mount table is consulted once for
    // each volume rather than for each file.
    QHash<QString, bool> stableVolumes;
    // Both items must have an identity, as both are dereferenced here. The checks run in order and
    // the first failure means the found file is treated as new.
    auto moveTrusted = [&](const ImageAsset& found, const ImageAsset& old) {
        const QString& oldPath = old.path();
        const QString volume = found.identity()->volumeID;
        auto stable = stableVolumes.constFind(volume);
        if (stable == stableVolumes.constEnd()) {
            const QString root = FileStateCheck::volumesRoot(found.path()).value_or(QStringLiteral("/"));
            const QString type = FileStateCheck::mountTableFSType(root).value_or(QString());
            stable = stableVolumes.insert(volume, FileStateCheck::stableFileSystems().contains(type));
        }
        if (!*stable)
            return false;
        // Tested before the old path is looked at: a drive known not to answer can't show that the
        // file is gone.
        if (DriveStatus::shared().isKnownUnreachable(oldPath))
            return false;
        if (!goneFrom(oldPath))
            return false;
        // Not a new file that was given the number of the catalogued one.
        const std::optional<FileStamp> stamp = old.fileStamp() ? FileStamp::of(found.path()) : std::nullopt;
        return old.identity()->isSameFile(*found.identity(), stamp && *stamp == *old.fileStamp());
    };

    for (const ImageAsset& found : batch) {
        const QString key = PathText::canonical(found.path());
        if (run.seen.contains(key)) {
            ++counts.duplicates;
            // The file is left alone, but edits staged for its path still go to the existing item,
            // without clobbering. A path first appended in this same batch isn't in the library
            // yet, so the search finds nothing; its edits were queued when it was appended.
            if (m_library.pendingCarriedEdits.contains(key)) {
                for (const ImageAsset& asset : m_library.assets.get())
                    if (PathText::canonical(asset.path()) == key) {
                        carried.append({ key, asset.id(), false });
                        break;
                    }
            }
            continue;
        }
        if (found.identity()) {
            const auto known = run.identityIndex.constFind(identityKey(*found.identity()));
            // The index may name an item that is no longer in the library, or one still waiting in
            // added. Without a position there is nothing to relocate, and the file is appended.
            const std::optional<qsizetype> at
                = known == run.identityIndex.constEnd() ? std::nullopt : m_library.positionOf(*known);
            if (at && moveTrusted(found, m_library.assets->at(*at))) {
                ImageLibrary::Items items = m_library.assets.get();
                // Copied, because the slot is overwritten below while the old path and id are
                // still needed.
                const ImageAsset old = items[*at];
                // Frees the old path, so a file found there later in the run isn't taken for a
                // duplicate. The identity entry stays valid because the item keeps its id.
                run.seen.remove(PathText::canonical(old.path()));
                items[*at] = relocated(old, found);
                m_library.assets.set(std::move(items));
                if (m_library.missingIDs->contains(old.id())) {
                    ImageLibrary::IDSet missing = m_library.missingIDs.get();
                    missing.remove(old.id());
                    m_library.missingIDs.set(std::move(missing));
                }
                run.seen.insert(key);
                ++counts.relocated;
                if (m_library.pendingCarriedEdits.contains(key))
                    carried.append({ key, old.id(), false });
                continue;
            }
        }
        // Recorded at once, so a repeat of this path later in the batch counts as a duplicate.
        run.seen.insert(key);
        if (found.identity())
            run.identityIndex.insert(identityKey(*found.identity()), found.id());
        if (m_library.pendingCarriedEdits.contains(key))
            carried.append({ key, found.id(), true });
        added.append(found);
    }

    if (!added.isEmpty()) {
        if (!run.insertAt && !m_library.sortField.get()) {
            m_library.assets.set(m_library.assets.get() + added);
        } else if (!run.insertAt) {
            m_library.assets.set(inserting(added, m_library.assets.get(), *m_library.sortField.get(),
                m_library.sortAscending.get(), m_library.editSnapshot(), m_library.services));
        } else {
            ImageLibrary::Items items = m_library.assets.get();
            // The list may have shrunk between batches. An insertAt of 12 with 10 items becomes
            // 10, and after 3 additions the next batch starts at 13.
            const qsizetype at = std::clamp<qsizetype>(*run.insertAt, 0, items.size());
            for (qsizetype i = 0; i < added.size(); ++i)
                items.insert(at + i, added[i]);
            run.insertAt = at + added.size();
            m_library.assets.set(std::move(items));
        }
    }
    // Edits are applied only once their items are in.
    for (const Carried& entry : carried) {
        const auto staged = m_library.pendingCarriedEdits.constFind(entry.key);
        // The same path can be queued twice in a batch; the first entry has then already used up
        // the edits.
        if (staged == m_library.pendingCarriedEdits.constEnd())
            continue;
        // Copied before the erase, which destroys the stored value.
        const CarriedEdits edits = *staged;
        m_library.pendingCarriedEdits.erase(staged);
        LibraryCarriedEdits::apply(m_library, edits, entry.id, entry.clobberExisting);
    }
    counts.added = int(added.size());
    return counts;
}

ImageLibrary::Items BatchMerge::inserting(const ImageLibrary::Items& added,
    const ImageLibrary::Items& current, SortField field, bool ascending, const EditSnapshot& edits,
    const LibraryServices& services)
{
    if (added.isEmpty())
        return current;
    if (current.isEmpty())
        return ItemOrder::sorted(added, field, ascending, edits, services);
    // Built over both lists, because it has to compare items of one with items of the other.
    const ItemOrder::Test before = ItemOrder::inOrder(current + added, field, ascending, edits, services);
    ImageLibrary::Items fresh = added;
    std::stable_sort(fresh.begin(), fresh.end(), before);
    ImageLibrary::Items merged;
    merged.reserve(current.size() + fresh.size());
    // Since fresh is sorted, each search can resume where the last one ended. Merging 20 and 25
    // into 10, 20, 20, 30 puts the new 20 after the old ones and 25 before 30. This relies on
    // current already being in the same order.
    auto from = current.cbegin();
    for (const ImageAsset& item : fresh) {
        // The first current item ordered strictly after the new one.
        const auto to = std::upper_bound(from, current.cend(), item, before);
        merged.append(from, to);
        merged.append(item);
        from = to;
    }
    merged.append(from, current.cend());
    return merged;
}

} // namespace vt
