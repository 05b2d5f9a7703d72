#include "support/DesktopTrash.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vt::test::DesktopTrash {

namespace {

QString infoOf(const QString& trashedPath)
{
    const QFileInfo item(trashedPath);
    return QFileInfo(item.path()).path() + QStringLiteral("/info/") + item.fileName()
        + QStringLiteral(".trashinfo");
}

// The path a ".trashinfo" names, made absolute from the drive's top folder
// for a Trash on a drive.
std::optional<QString> recordedPath(const QString& info, const QString& trash)
{
    QFile file(info);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("Path="))
            continue;
        const QString path = QUrl::fromPercentEncoding(line.mid(5));
        if (path.startsWith(u'/'))
            return path;
        // "$topdir/.Trash-UID" or "$topdir/.Trash/UID".
        QString top = QFileInfo(trash).path();
        if (QFileInfo(top).fileName() == QLatin1String(".Trash"))
            top = QFileInfo(top).path();
        return top + u'/' + path;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> trash(const QStringList& paths)
{
    const QString gio = findTool(QStringLiteral("gio"));
    if (gio.isEmpty())
        return QStringLiteral("gio is not installed (libglib2.0-bin)");
    QProcess process;
    process.start(gio, QStringList { QStringLiteral("trash") } + paths);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QStringLiteral("gio trash: ")
            + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return std::nullopt;
}

std::optional<QString> whereTrashed(const QString& original, const QString& trash)
{
    const QFileInfoList infos
        = QDir(trash + QStringLiteral("/info"))
              .entryInfoList({ QStringLiteral("*.trashinfo") }, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : infos) {
        if (recordedPath(info.filePath(), trash) != original)
            continue;
        const QString name = info.fileName().chopped(int(strlen(".trashinfo")));
        return trash + QStringLiteral("/files/") + name;
    }
    return std::nullopt;
}

std::optional<QString> restore(const QString& trashedPath)
{
    const QString info = infoOf(trashedPath);
    const std::optional<QString> original
        = recordedPath(info, QFileInfo(QFileInfo(trashedPath).path()).path());
    if (!original)
        return QStringLiteral("no .trashinfo for ") + trashedPath;
    if (::renameat2(AT_FDCWD, QFile::encodeName(trashedPath).constData(), AT_FDCWD,
            QFile::encodeName(*original).constData(), RENAME_NOREPLACE)
        != 0)
        return QStringLiteral("cannot move back: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (!QFile::remove(info))
        return QStringLiteral("cannot remove ") + info;
    return std::nullopt;
}

} // namespace vt::test::DesktopTrash
