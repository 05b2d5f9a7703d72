#include "window/FileManagerReveal.h"

#include "help/MimeAssociations.h"
#include "help/OpenIn.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace vt::FileManagerReveal {

namespace {

const QString kManager = QStringLiteral("org.freedesktop.FileManager1");

bool callManager(const QString& method, const QStringList& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names)
        return false;
    // Nothing owns the name and nothing would be started for it: no file
    // manager is there to ask.
    if (!names->isServiceRegistered(kManager).value()
        && !names->activatableServiceNames().value().contains(kManager))
        return false;
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kManager, QStringLiteral("/org/freedesktop/FileManager1"), kManager, method);
    call << uris << QString();
    return bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

// The application the desktop opens folders with. A general launcher such as
// xdg-open starts even when nothing handles folders, and then shows nothing.
bool launchFolder(const QString& folder)
{
    const OpenIn::Places places = OpenIn::systemPlaces();
    const MimeAssociations associations(places.applicationDirs, places.configDirs, places.desktops);
    const std::optional<QString> app = associations.defaultApplication(QStringLiteral("inode/directory"));
    return app && OpenIn::open({ folder }, associations.path(*app)) == OpenIn::Opened::opened;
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
