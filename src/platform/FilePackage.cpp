#include "platform/FilePackage.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace vt::FilePackage {

bool isPackageName(const QString& name)
{
    static const QSet<QString> extensions { "vantorelle", "app", "bundle", "pages", "numbers", "key",
        "photoslibrary", "photolibrary", "aplibrary", "migratedphotolibrary", "fcpbundle", "imovielibrary",
        "lrlibrary", "cocatalog", "rtfd" };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && extensions.contains(name.sliced(dot + 1).toLower());
}

bool isPackage(const QString& path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.sliced(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isPackageName(name))
        return false;
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace vt::FilePackage
