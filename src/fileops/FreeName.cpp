#include "fileops/FreeName.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace vt::FreeName {

namespace {

bool taken(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString next(const QString& path, QSet<QString>& reserved)
{
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = folder + u'/' + stem + u' ' + QString::number(n) + extension;
        if (!reserved.contains(candidate) && !taken(candidate)) {
            reserved.insert(candidate);
            return candidate;
        }
    }
}

} // namespace vt::FreeName
