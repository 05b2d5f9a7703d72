#pragma once

#include <QStringList>

namespace vt {

// Watching the folders of a catalog for changes made by other applications.
class FolderWatcher {
public:
    // The folders to watch: the roots, then the folders of item paths that lie
    // under none of the roots, sorted and each once.
    static QStringList watchFolders(const QStringList& itemPaths, const QStringList& roots);
};

} // namespace vt
