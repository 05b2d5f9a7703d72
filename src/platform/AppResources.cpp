#include "platform/AppResources.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifndef VT_BUILD_RESOURCES
#define VT_BUILD_RESOURCES ""
#endif

namespace vt::AppResources {

QString folder()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        candidates << here + QStringLiteral("/resources") << here + QStringLiteral("/../share/vantorelle");
    }
    candidates << QString::fromUtf8(VT_BUILD_RESOURCES);
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

QString path(const QString& name)
{
    const QString root = folder();
    if (root.isEmpty())
        return {};
    const QString entry = root + u'/' + name;
    return QFileInfo::exists(entry) ? entry : QString();
}

} // namespace vt::AppResources
