/*
 * Recognises folders that count as one file by their extension, and opens or reads what they hold
 * relative to an open folder.
 */
#include "platform/FilePackage.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::FilePackage {

bool isPackageName(const QString& name)
{
    static const QSet<QString> extensions { "vantorelle", "app", "bundle", "pages", "numbers", "key",
        "photoslibrary", "photolibrary", "aplibrary", "migratedphotolibrary", "fcpbundle", "imovielibrary",
        "lrlibrary", "cocatalog", "rtfd" };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension counts, in any case: "Trip.PAGES" is a package name. A dot in front
    // does not start an extension, so ".app" is none.
    return dot > 0 && extensions.contains(name.sliced(dot + 1).toLower());
}

bool isPackage(const QString& path)
{
    QString name = path;
    // Trailing slashes would leave an empty last part; a lone "/" is kept.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.sliced(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isPackageName(name))
        return false;
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<QByteArray> readFileAt(int folder, const QString& name, qint64 limit, int* error)
{
    RegularFile file = RegularFile::openAt(folder, QFile::encodeName(name), RegularFile::Links::refuse);
    if (!file) {
        if (error)
            *error = file.error();
        return std::nullopt;
    }
    return file.readAll(limit, error);
}

std::optional<QByteArray> readFile(const QString& path, qint64 limit, int* error)
{
    // With AT_FDCWD a relative path starts at the working directory.
    return readFileAt(AT_FDCWD, path, limit, error);
}

int openFolderAt(int folder, const QString& name)
{
    // O_NOFOLLOW guards the last part of the name alone; links in folders before it are followed.
    return ::openat(folder, QFile::encodeName(name).constData(),
        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

} // namespace vt::FilePackage
