/*
 * Lets this library take over a folder access right that another library holds, so that a file
 * under that folder becomes covered here too. A path that is covered already needs nothing;
 * otherwise the first root of the other library that contains it decides the outcome, and a
 * failure there ends the search.
 */
#include "library/ImageLibrary.h"

#include "platform/PathText.h"
#include "library/LibraryServices.h"
#include "platform/Bookmark.h"

namespace vt {

bool ImageLibrary::isCovered(const QString& filePath) const
{
    const QString path = PathText::canonical(filePath);
    for (const AccessRoot& root : m_accessRoots) {
        // The added slash keeps the match to whole folder names: /photos covers /photos/a.jpg but
        // not /photos2/a.jpg.
        if (path == root.path || path.startsWith(root.path + QLatin1Char('/')))
            return true;
    }
    return false;
}

ImageLibrary::RootAdoption ImageLibrary::adoptAuthorizedRoot(
    const QString& filePath, const ImageLibrary& other)
{
    if (isCovered(filePath))
        return RootAdoption::alreadyCovered;
    const QString path = PathText::canonical(filePath);
    for (const AccessRoot& root : other.accessRoots()) {
        if (!path.startsWith(root.path + QLatin1Char('/')))
            continue;
        // Asked before the bookmark is resolved, so a drive known to be unreachable is not tried.
        // The hook may be unset.
        const auto& unreachable = LibraryServices::shared().driveKnownUnreachable;
        if (unreachable && unreachable(root.path))
            return RootAdoption::notAdopted;
        const auto resolved = Bookmark::resolve(root.bookmark);
        if (!resolved)
            return RootAdoption::notAdopted;
        QByteArray bookmark = root.bookmark;
        // A stale bookmark still resolved, so it stays in use if no new one can be made.
        if (resolved->stale) {
            if (QByteArray renewed = Bookmark::make(resolved->path); !renewed.isEmpty())
                bookmark = std::move(renewed);
        }
        QList<AccessRoot> roots = m_accessRoots;
        roots.append(AccessRoot { bookmark, PathText::canonical(resolved->path) });
        setAccessRoots(std::move(roots));
        rootsRevision.set(rootsRevision.get() + 1);
        return RootAdoption::adopted;
    }
    return RootAdoption::notAdopted;
}

} // namespace vt
