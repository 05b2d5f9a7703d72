#include "window/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vt::FileManagerReveal {

namespace {

bool callManager(const QString& method, const QStringList& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"), bus);
    if (!manager.isValid())
        return false;
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    manager.setTimeout(3000);
    const QDBusMessage reply = manager.call(method, uris, QString());
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool launchFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool systemReveal(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    return callManager(QStringLiteral("ShowItems"), paths)
        || launchFolder(QFileInfo(paths.first()).absolutePath());
}

bool systemOpenFolder(const QString& folder)
{
    return callManager(QStringLiteral("ShowFolders"), { folder }) || launchFolder(folder);
}

} // namespace

bool show(const QStringList& paths)
{
    return !paths.isEmpty() && systemReveal(paths);
}

bool openFolder(const QString& folder)
{
    return !folder.isEmpty() && systemOpenFolder(folder);
}

} // namespace vt::FileManagerReveal
