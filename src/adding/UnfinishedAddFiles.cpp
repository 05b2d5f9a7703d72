/*
 * Searches the roots on disk and gathers the paths of files that the caller accepts and the
 * catalog lacks. A root that is a file is tested directly; a folder goes to a recursive walk, and
 * both append to one list. A stop request travels up the recursion as false, and what was found
 * until then is still returned.
 */
#include "adding/UnfinishedAddFiles.h"

#include "metadata/SystemFiles.h"
#include "platform/FilePackage.h"
#include "platform/PathPresence.h"
#include "platform/PathText.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace vt::UnfinishedAddFiles {

namespace {

// Depth first, names in byte order within a folder. Links are not followed
// and are not regular files.
bool walk(const QString& folder, const QSet<QString>& catalogPaths,
    const std::function<bool(const QString&)>& addable, const std::function<bool()>& stop, QStringList& found)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened counts as empty. True lets the walk go on with its siblings,
    // while false would end the whole search.
    if (!dir)
        return true;
    // The names are read in full and the folder closed before descending, so the walk holds one
    // folder open at a time however deep the tree is. Sorting is needed because readdir promises
    // no order.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const QByteArray& raw : names) {
        if (stop && stop())
            return false;
        const QString name = QFile::decodeName(raw);
        // Hidden entries, and everything the system keeps, with what is below.
        if (name.startsWith(QLatin1Char('.')) || SystemFiles::isSystem(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // lstat describes a link itself, not its target, so a link to a parent folder cannot send
        // the walk round in circles.
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (FilePackage::isPackage(path))
                continue;
            if (!walk(path, catalogPaths, addable, stop, found))
                return false;
            continue;
        }
        if (!S_ISREG(info.st_mode))
            continue;
        // The canonical form serves the comparison only; the list receives the path as it was
        // walked.
        if (addable(path) && !catalogPaths.contains(PathText::canonical(path)))
            found.append(path);
    }
    return true;
}

} // namespace

QStringList notYetAdded(const QStringList& roots, const QSet<QString>& catalogPaths,
    const std::function<bool(const QString& path)>& addable, const std::function<bool()>& stop)
{
    QStringList found;
    for (const QString& root : roots) {
        if (stop && stop())
            return found;
        bool isFolder = false;
        if (!PathPresence::reaches(root, &isFolder))
            continue;
        if (isFolder) {
            if (!walk(root, catalogPaths, addable, stop, found))
                return found;
            continue;
        }
        if (addable(root) && !catalogPaths.contains(PathText::canonical(root)))
            found.append(root);
    }
    return found;
}

} // namespace vt::UnfinishedAddFiles
