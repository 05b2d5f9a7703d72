// The library's side of Locate Missing: declined and pending relocations,
// the paths it compares, folder roots, and the hand-overs to the relocation.
#include "library/ImageLibrary.h"

#include "platform/PathText.h"

namespace vt {

// Remembers the refusal on each asset with a pending proposal, then drops the proposals. The asset
// list is changed as a copy and set once, so observers see one change.
void ImageLibrary::dismissRelocations()
{
    const IDMap<QString> pending = pendingRelocations.get();
    if (!pending.isEmpty()) {
        Items items = assets.get();
        for (ImageAsset& asset : items)
            if (pending.contains(asset.id()))
                asset.setRelocationDeclined(true);
        assets.set(std::move(items));
    }
    pendingRelocations.set({});
}

QSet<QString> ImageLibrary::catalogPaths() const
{
    QSet<QString> paths;
    paths.reserve(assets->size());
    // Stored in canonical form; a path looked up in this set must be made canonical as well.
    for (const ImageAsset& asset : assets.get())
        paths.insert(PathText::canonical(asset.path()));
    return paths;
}

QStringList ImageLibrary::accessRootPaths() const
{
    QStringList paths;
    for (const AccessRoot& root : m_accessRoots)
        paths.append(root.path);
    return paths;
}

// Takes back the mark dismissRelocations left on these items. When none of them carries it, the
// asset list is not set.
void ImageLibrary::rearmRelocation(const IDSet& ids)
{
    Items items = assets.get();
    for (ImageAsset& asset : items) {
        if (!ids.contains(asset.id()) || !asset.relocationDeclined())
            continue;
        asset.setRelocationDeclined(false);
        assets.set(items);
    }
}

void ImageLibrary::relocateMissing(const IDSet& missing)
{
    if (m_relocating)
        m_relocating->relocateMissing(missing);
}

void ImageLibrary::findRelocations(const QList<QPair<QUuid, FileIdentity>>& pairs,
    const QStringList& rootPaths, std::function<void(const IDMap<QString>& found)> found)
{
    if (m_relocating)
        m_relocating->findRelocations(pairs, rootPaths, std::move(found));
    else
        found({});
}

int ImageLibrary::reconnect(const IDMap<QString>& located, bool announce)
{
    return m_relocating ? m_relocating->reconnect(located, announce) : 0;
}

// Adds nothing without a usable mark or when an existing root already covers the path, which keeps
// the list free of needless entries.
void ImageLibrary::registerLooseFile(const QString& path, const std::optional<QByteArray>& mark)
{
    if (!mark || mark->isEmpty() || isCovered(path))
        return;
    // Changed as a copy and handed to setAccessRoots, so the new list takes the same way in as any
    // other.
    QList<AccessRoot> roots = m_accessRoots;
    roots.append(AccessRoot { *mark, PathText::canonical(path) });
    setAccessRoots(std::move(roots));
}

void ImageLibrary::addFolderRoot(const QString& path)
{
    registerLooseFile(path);
}

} // namespace vt
