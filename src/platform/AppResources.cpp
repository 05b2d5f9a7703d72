#include "platform/AppResources.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <mutex>
#include <optional>

#ifndef VT_BUILD_RESOURCES
#define VT_BUILD_RESOURCES ""
#endif

namespace vt::AppResources {

namespace {

QString find()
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

} // namespace

QString folder()
{
    // Found once while the application is there: a session started on a
    // worker as the application ends would otherwise ask the dying
    // application where it is. Never destroyed, for workers at the exit.
    static std::mutex* const lock = new std::mutex;
    static std::optional<QString>* const found = new std::optional<QString>;
    const std::lock_guard guard(*lock);
    if (*found)
        return **found;
    const bool application = QCoreApplication::instance() != nullptr;
    QString folder = find();
    if (application)
        *found = folder;
    return folder;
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
