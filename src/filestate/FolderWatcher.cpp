#include "filestate/FolderWatcher.h"

#include "platform/PathText.h"

#include <QSet>

#include <algorithm>

namespace vt {

QStringList FolderWatcher::watchFolders(const QStringList& itemPaths, const QStringList& roots)
{
    QStringList canonicalRoots;
    canonicalRoots.reserve(roots.size());
    for (const QString& root : roots)
        canonicalRoots << PathText::canonical(root);
    QSet<QString> outside;
    for (const QString& path : itemPaths) {
        const QString canonical = PathText::canonical(path);
        const bool covered = std::any_of(canonicalRoots.cbegin(), canonicalRoots.cend(),
            [&canonical](const QString& root) { return PathText::isInside(canonical, root); });
        if (covered)
            continue;
        const qsizetype slash = canonical.lastIndexOf(QLatin1Char('/'));
        outside.insert(slash <= 0 ? QStringLiteral("/") : canonical.left(slash));
    }
    QStringList folders(outside.cbegin(), outside.cend());
    std::sort(folders.begin(), folders.end());
    return roots + folders;
}

} // namespace vt
