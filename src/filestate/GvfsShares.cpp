/*
 * Recognises gvfs share folders in path text and turns their names into readable ones.
 * layoutShareFolder() checks the /run/user layout and leaves the cut after the share component to
 * shareFolder(). driveName() falls back to the raw folder name when displayName() cannot parse it.
 */
#include "filestate/GvfsShares.h"

#include <QHash>
#include <QStringList>
#include <QUrl>

namespace vt::GvfsShares {

bool isSharesType(const QString& fsType)
{
    return fsType == QLatin1String("fuse.gvfsd-fuse") || fsType == QLatin1String("fuse.gvfs-fuse-daemon");
}

std::optional<QString> shareFolder(const QString& canonicalPath, const QString& mountPoint)
{
    // Requires a slash right after the mount point and at least one character behind it, so a
    // sibling such as "/mnt/gvfs2/x" does not match "/mnt/gvfs".
    if (mountPoint.isEmpty() || canonicalPath.size() <= mountPoint.size() + 1
        || !canonicalPath.startsWith(mountPoint) || canonicalPath[mountPoint.size()] != u'/')
        return std::nullopt;
    const qsizetype end = canonicalPath.indexOf(u'/', mountPoint.size() + 1);
    return canonicalPath.left(end < 0 ? canonicalPath.size() : end);
}

std::optional<QString> layoutShareFolder(const QString& canonicalPath)
{
    static const QString runUser = QStringLiteral("/run/user/");
    if (!canonicalPath.startsWith(runUser))
        return std::nullopt;
    const qsizetype uidEnd = canonicalPath.indexOf(u'/', runUser.size());
    // Rejects both a missing slash (-1) and an empty user part, as in "/run/user//gvfs/".
    if (uidEnd <= runUser.size())
        return std::nullopt;
    bool number = false;
    canonicalPath.mid(runUser.size(), uidEnd - runUser.size()).toUInt(&number);
    if (!number || !QStringView(canonicalPath).mid(uidEnd).startsWith(QLatin1String("/gvfs/")))
        return std::nullopt;
    // For "/run/user/1000/gvfs/x", uidEnd is 14 and the 5 more characters take in "/gvfs", giving
    // the mount point "/run/user/1000/gvfs".
    return shareFolder(canonicalPath, canonicalPath.left(uidEnd + 5));
}

std::optional<QString> displayName(const QString& folderName)
{
    const qsizetype colon = folderName.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    const QString kind = folderName.left(colon);
    QHash<QString, QString> keys;
    // Split before decoding, so "share=a%2Cb" stays one pair and yields "a,b".
    for (const QString& pair : folderName.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals <= 0)
            return std::nullopt;
        // Values are escaped as in a URI: a comma in a share's name is "%2C".
        keys.insert(pair.left(equals), QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8()));
    }
    const QString server = keys.value(QStringLiteral("server"), keys.value(QStringLiteral("host")));
    if (server.isEmpty())
        return std::nullopt;
    // Other kinds show the server alone: "sftp:host=nas" gives "nas".
    const QString share = kind == QLatin1String("smb-share") ? keys.value(QStringLiteral("share"))
        : kind == QLatin1String("afp-volume")                ? keys.value(QStringLiteral("volume"))
                                                             : QString();
    return share.isEmpty() ? server : share + QStringLiteral(" on ") + server;
}

QString driveName(const QString& root)
{
    const QString folder = root.section(u'/', -1);
    // Only a folder of the gvfs mount is a share's: the mount is always named "gvfs".
    if (root.section(u'/', -2, -2) != QLatin1String("gvfs"))
        return folder;
    return displayName(folder).value_or(folder);
}

} // namespace vt::GvfsShares
