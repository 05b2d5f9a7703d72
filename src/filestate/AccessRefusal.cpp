#include "filestate/AccessRefusal.h"

#include "platform/PathText.h"

#include <QLocale>

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::AccessRefusal {

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("“") + PathText::nameOf(path) + QStringLiteral("”");
}

// There is no access switch to turn on here; the folder's permissions decide.
QString permissionAdvice(const QString& action)
{
    return QStringLiteral("Check that you may read the folder, then ") + action + QLatin1Char('.');
}

} // namespace

Kind kind(std::optional<int> errorNumber)
{
    if (!errorNumber)
        return Kind::other;
    switch (*errorNumber) {
    case EPERM:
    case EACCES:
        return Kind::refused;
    case ENXIO:
    case ENODEV:
    case EIO:
    case ENOTCONN:
    case ETIMEDOUT:
    case ESTALE:
    case ENETDOWN:
    case EHOSTDOWN:
        return Kind::driveGone;
    default:
        return Kind::other;
    }
}

bool readRefused(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(encoded.constData(), &info) == 0 && ::access(encoded.constData(), R_OK) == 0)
        return false;
    return errno == EPERM || errno == EACCES;
}

bool isProtected(const QString& path)
{
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    for (const char* open : { "/usr/local/", "/run/media/", "/run/user/" })
        if (folder.startsWith(QLatin1String(open)))
            return false;
    for (const char* root : { "/proc/", "/sys/", "/dev/", "/run/", "/boot/", "/etc/", "/usr/", "/bin/",
             "/sbin/", "/lib/", "/lib32/", "/lib64/", "/libx32/" })
        if (folder.startsWith(QLatin1String(root)))
            return true;
    return false;
}

Sorted sort(const QList<Refused>& refused, bool fullDiskAccessOn)
{
    Sorted sorted;
    for (const Refused& one : refused) {
        if (isProtected(one.path))
            sorted.protectedPlaces << one.path;
        else if (!fullDiskAccessOn)
            sorted.needsFullDiskAccess << one.path;
        else if (one.code == EACCES)
            sorted.noPermission << one.path;
        else
            sorted.protectedPlaces << one.path;
    }
    return sorted;
}

QString names(const QStringList& folders)
{
    QString text = quoted(folders.value(0));
    if (folders.size() > 1)
        text += QStringLiteral(" and ") + QString::number(folders.size() - 1) + QStringLiteral(" more");
    return text;
}

QString protectedWords(const QStringList& folders)
{
    if (folders.size() == 1)
        return quoted(folders.first()) + QStringLiteral(" is protected by the system and cannot be added.");
    return QLocale().toString(folders.size())
        + QStringLiteral(" folders are protected by the system and cannot be added.");
}

QString noPermissionWords(const QStringList& folders)
{
    const QString head = folders.size() == 1
        ? quoted(folders.first()) + QStringLiteral(" cannot be read: its permissions do not allow it.")
        : QLocale().toString(folders.size())
            + QStringLiteral(" folders cannot be read: their permissions do not allow it.");
    return head + QStringLiteral(" On a network drive, you may need permission from its administrator.");
}

std::optional<Alert> addAlert(const QStringList& refused, const QStringList& disconnected,
    const QStringList& protectedPlaces, const QStringList& noPermission)
{
    const QString driveWords
        = QStringLiteral("The drive with ") + (disconnected.isEmpty() ? QString() : names(disconnected));
    if (!protectedPlaces.isEmpty() || !noPermission.isEmpty()) {
        QStringList sentences;
        if (!protectedPlaces.isEmpty())
            sentences << protectedWords(protectedPlaces);
        if (!noPermission.isEmpty())
            sentences << noPermissionWords(noPermission);
        if (!refused.isEmpty())
            sentences << permissionAdvice(refused.size() == 1
                    ? QStringLiteral("add the folder ") + names(refused) + QStringLiteral(" again")
                    : QStringLiteral("add those folders again"));
        if (!disconnected.isEmpty())
            sentences << driveWords
                    + QStringLiteral(
                        " was disconnected or stopped responding while adding; reconnect it and add the "
                        "folder again. Files already added are skipped.");
        const QStringList all = protectedPlaces + noPermission + refused + disconnected;
        QString title;
        if (all.size() == 1)
            title = QStringLiteral("Vantorelle could not add the folder ") + names(all) + QLatin1Char('.');
        else if (!disconnected.isEmpty())
            title = QStringLiteral("Vantorelle could not add some folders.");
        else
            title = QStringLiteral("Vantorelle could not add ") + QLocale().toString(all.size())
                + QStringLiteral(" folders (") + names(all) + QStringLiteral(").");
        return Alert { title, sentences.join(QLatin1Char(' ')), false };
    }
    if (!refused.isEmpty() && !disconnected.isEmpty())
        return Alert { QStringLiteral("Vantorelle could not add some folders."),
            QStringLiteral(
                "A folder's permissions may not allow reading it, or a drive was disconnected while adding. "
                "Fix the problem, then add the folders again; files already added are skipped."),
            false };
    if (!refused.isEmpty()) {
        if (refused.size() == 1)
            return Alert { QStringLiteral("Vantorelle could not add the folder ") + names(refused)
                    + QLatin1Char('.'),
                permissionAdvice(QStringLiteral("add the folder again")), false };
        return Alert { QStringLiteral("Vantorelle could not add ") + QLocale().toString(refused.size())
                + QStringLiteral(" folders (") + names(refused) + QStringLiteral(")."),
            permissionAdvice(QStringLiteral("add the folders again")), false };
    }
    if (!disconnected.isEmpty())
        return Alert { QStringLiteral("Adding stopped before the end."),
            driveWords
                + QStringLiteral(
                    " was disconnected or stopped responding, or the folder changed while being added. "
                    "Reconnect the drive and add the folder again; files already added are skipped."),
            false };
    return std::nullopt;
}

} // namespace vt::AccessRefusal
