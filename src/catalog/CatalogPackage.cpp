/*
 * Reads a catalog package into a tree of wrappers: the property list at once, the thumbnails as
 * names whose bytes are fetched later through readPicture(). Entries are opened relative to a
 * folder descriptor rather than by full path. Only a package that cannot be opened throws; a
 * missing property list or thumbnail folder is simply absent from the result.
 */
#include "catalog/CatalogPackage.h"

#include "platform/DocumentError.h"
#include "platform/FilePackage.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::CatalogPackage {

FileWrapper read(const QString& url)
{
    // O_DIRECTORY makes a plain file fail with ENOTDIR, which the next test tells apart from real
    // access errors.
    const int package
        = ::open(QFile::encodeName(url).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (package < 0 && errno == ENOTDIR)
        return FileWrapper::file({}); // no package: damaged
    if (package < 0)
        throw DocumentError::posix(errno, url);
    FileWrapper result = FileWrapper::folder();
    // Anything else the package holds (leftovers of a killed save, files put
    // there by others) is never read.
    if (std::optional<QByteArray> plist
        = FilePackage::readFileAt(package, QStringLiteral("catalog.plist"), catalogLimit))
        result.children.insert(QStringLiteral("catalog.plist"), FileWrapper::file(std::move(*plist)));
    const int thumbnails = FilePackage::openFolderAt(package, QStringLiteral("Thumbnails"));
    ::close(package);
    if (thumbnails < 0)
        return result;
    FileWrapper folder = FileWrapper::folder();
    // On success fdopendir() takes over the descriptor and closedir() closes it; on failure it is
    // still ours to close.
    if (DIR* dir = ::fdopendir(thumbnails)) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            // The listing's own type spares a look at each of many pictures.
            if (entry->d_type != DT_REG) {
                // Some file systems report DT_UNKNOWN, and only then is the entry examined. Links
                // are not followed, so a link to a picture is left out.
                struct stat info { };
                if (entry->d_type != DT_UNKNOWN
                    || ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0
                    || !S_ISREG(info.st_mode))
                    continue;
            }
            const QString name = QFile::decodeName(entry->d_name);
            // Captures the path and name, not a descriptor, so nothing stays open; a picture
            // deleted meanwhile yields none.
            folder.children.insert(
                name, FileWrapper::deferredFile([url, name] { return readPicture(url, name); }));
        }
        ::closedir(dir);
    } else {
        ::close(thumbnails);
    }
    result.children.insert(QStringLiteral("Thumbnails"), std::move(folder));
    return result;
}

std::optional<QByteArray> readPicture(const QString& package, const QString& name)
{
    // The name must be a single visible entry: a slash or ".." would lead out of the thumbnail
    // folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const int root = ::open(QFile::encodeName(package).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return std::nullopt;
    const int folder = FilePackage::openFolderAt(root, QStringLiteral("Thumbnails"));
    ::close(root);
    if (folder < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes = FilePackage::readFileAt(folder, name, pictureLimit);
    ::close(folder);
    return bytes;
}

} // namespace vt::CatalogPackage
