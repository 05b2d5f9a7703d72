#include "window/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vt::FileManagerReveal {

namespace {

bool showItems(const QStringList& paths)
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
    const QDBusMessage reply = manager.call(QStringLiteral("ShowItems"), uris, QString());
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool openFolder(const QStringList& paths)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
}

bool systemReveal(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    return showItems(paths) || openFolder(paths);
}

} // namespace

std::function<bool(const QStringList& paths)>& revealer()
{
    static std::function<bool(const QStringList&)> installed = systemReveal;
    return installed;
}

bool show(const QStringList& paths)
{
    return !paths.isEmpty() && revealer() && revealer()(paths);
}

} // namespace vt::FileManagerReveal
