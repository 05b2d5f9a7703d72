#include "help/AppInfo.h"

#include "help/BuildVersion.h" // generated at every build

#include <QGuiApplication>

#ifndef VT_COPYRIGHT
#define VT_COPYRIGHT ""
#endif

namespace vt::AppInfo {

QString name()
{
    // The display name, which Qt takes from the application name when unset.
    const QString set = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::applicationDisplayName()
        : QString();
    return set.isEmpty() ? QStringLiteral("Vantorelle") : set;
}

QString version()
{
    return QStringLiteral(VT_VERSION);
}

QString build()
{
    return QString::fromUtf8(VT_BUILD_VERSION);
}

QString copyright()
{
    return QString::fromUtf8(VT_COPYRIGHT);
}

} // namespace vt::AppInfo
