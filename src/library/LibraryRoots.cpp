// The roots a library may reach, and the files and folders that join them.
#include "library/LibraryRoots.h"

#include "library/ImageLibrary.h"
#include "platform/Bookmark.h"
#include "platform/PathText.h"

namespace vt::LibraryRoots {

bool isCovered(const ImageLibrary& library, const QString& filePath)
{
    const QString path = PathText::canonical(filePath);
    for (const AccessRoot& root : library.accessRoots()) {
        if (path == root.path || path.startsWith(root.path + QLatin1Char('/')))
            return true;
    }
    return false;
}

QStringList paths(const ImageLibrary& library)
{
    QStringList paths;
    for (const AccessRoot& root : library.accessRoots())
        paths.append(root.path);
    return paths;
}

void registerLooseFile(ImageLibrary& library, const QString& path)
{
    if (isCovered(library, path))
        return;
    const QByteArray mark = Bookmark::make(path);
    if (mark.isEmpty())
        return;
    QList<AccessRoot> roots = library.accessRoots();
    roots.append({ mark, PathText::canonical(path) });
    library.setAccessRoots(std::move(roots));
}

void registerLooseFile(ImageLibrary& library, const QString& path, const std::optional<QByteArray>& mark)
{
    if (!mark || mark->isEmpty() || isCovered(library, path))
        return;
    QList<AccessRoot> roots = library.accessRoots();
    roots.append(AccessRoot { *mark, PathText::canonical(path) });
    library.setAccessRoots(std::move(roots));
}

Adoption adoptAuthorizedRoot(ImageLibrary& library, const QString& filePath, const ImageLibrary& other)
{
    if (isCovered(library, filePath))
        return Adoption::alreadyCovered;
    const QString path = PathText::canonical(filePath);
    for (const AccessRoot& root : other.accessRoots()) {
        if (!path.startsWith(root.path + QLatin1Char('/')))
            continue;
        const auto& unreachable = library.services.driveKnownUnreachable;
        if (unreachable && unreachable(root.path))
            return Adoption::notAdopted;
        const auto resolved = Bookmark::resolve(root.bookmark);
        if (!resolved)
            return Adoption::notAdopted;
        QByteArray bookmark = root.bookmark;
        if (resolved->stale) {
            if (QByteArray renewed = Bookmark::make(resolved->path); !renewed.isEmpty())
                bookmark = std::move(renewed);
        }
        QList<AccessRoot> roots = library.accessRoots();
        roots.append(AccessRoot { bookmark, PathText::canonical(resolved->path) });
        library.setAccessRoots(std::move(roots));
        library.rootsRevision.set(library.rootsRevision.get() + 1);
        return Adoption::adopted;
    }
    return Adoption::notAdopted;
}

} // namespace vt::LibraryRoots
