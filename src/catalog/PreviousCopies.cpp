/*
 * Keeps backup packages of catalogs in one folder and finds them again by the extended attributes
 * written on them. make() builds a backup under a temporary name, gives it the catalog file and
 * both attributes, flushes it and only then moves it to its final name; an earlier backup of the
 * same catalog goes last. The lookups walk the folder in name order and return the first match.
 */
#include "catalog/PreviousCopies.h"

#include "catalog/Identity.h"
#include "platform/AppFolders.h"
#include "platform/DurableWrite.h"
#include "platform/FilePackage.h"
#include "platform/PathPresence.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::PreviousCopies {

namespace {

const QString packageExtension = QStringLiteral("vantorelle");

// Every entry, hidden ones included, in a stable order.
QStringList entries(const QString& folderPath)
{
    QDir dir(folderPath);
    if (!dir.exists())
        return {};
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool hasPackageExtension(const QString& name)
{
    return QFileInfo(name).suffix().toLower() == packageExtension;
}

// A catalog file is never copied beyond this size.
constexpr qint64 kCopyLimit = qint64(1) << 30;

// Writes a new file and flushes it; false on any failure.
bool copyDurably(const QByteArray& bytes, const QString& path)
{
    // O_EXCL and O_NOFOLLOW make this fail when the name is taken, so nothing already there is
    // written over.
    const int fd
        = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        // A short write goes on where it stopped: with 4 of 10 bytes written, data moves on by 4
        // and left becomes 6.
        ok = written > 0;
        if (ok) {
            data += written;
            left -= size_t(written);
        }
    }
    // EINVAL says that this file cannot be synced and counts as done. After this, close() stands
    // first in its condition so that the descriptor is closed even when a write failed.
    ok = ok && (DurableWrite::currentSysCalls().fsync(fd) == 0 || errno == EINVAL);
    return ::close(fd) == 0 && ok;
}

// A second name for a plain file that was flushed when it was written; false
// when it is not a plain file or the two places are on different drives.
bool linkedDurably(const QString& file, const QString& path)
{
    const QByteArray from = file.toUtf8();
    struct stat info { };
    // lstat() does not follow a symbolic link, so a link is refused here and the caller turns to
    // copying.
    if (::lstat(from.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::linkat(AT_FDCWD, from.constData(), AT_FDCWD, path.toUtf8().constData(), 0) == 0;
}

void removeTree(const QString& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ignored);
}

} // namespace

QString folder()
{
    return AppFolders::dataFolder() + QStringLiteral("/Catalog Backups");
}

bool isInBackups(const std::optional<QString>& package)
{
    if (!package || package->isEmpty())
        return false;
    const QString path = PathText::canonical(*package);
    // Only a direct child of the folder counts; for "/a" the slash is at 0 and the parent is the
    // root.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    return parent == PathText::canonical(folder());
}

std::optional<QString> find(const QString& package)
{
    const std::optional<QString> id = Identity::get(package, Identity::catalogIDKey);
    const QString path = PathText::canonical(package);
    const QString backups = folder();
    for (const QString& name : entries(backups)) {
        if (!hasPackageExtension(name))
            continue;
        const QString entry = backups + QLatin1Char('/') + name;
        // A package with an ID is matched by that alone; the original path serves only for one
        // without.
        if (id) {
            if (Identity::get(entry, Identity::catalogIDKey) == id)
                return entry;
        } else if (Identity::get(entry, Identity::originalPathKey) == path) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<QString> findByCatalogID(const QString& catalogID)
{
    const QString backups = folder();
    for (const QString& name : entries(backups)) {
        // make() calls this when its own temporary package already carries the ID; without the
        // prefix test it could take that one for the earlier backup and remove it.
        if (!hasPackageExtension(name) || name.startsWith(QLatin1String(temporaryPrefix)))
            continue;
        const QString entry = backups + QLatin1Char('/') + name;
        if (Identity::get(entry, Identity::catalogIDKey) == catalogID)
            return entry;
    }
    return std::nullopt;
}

// The name goes down to the minute only, so two saves of a catalog within one minute get the same
// name, which make() has to settle.
QString baseName(const QString& catalogName, const QDateTime& savedAt)
{
    const QLocale posix(QLocale::C);
    return catalogName + QStringLiteral(" - backup (")
        + posix.toString(savedAt.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm")) + QLatin1Char(')');
}

void make(const QString& file, const QString& catalogID, const QString& catalogName,
    const QString& originalPackage, const QDateTime& savedAt)
{
    const QString backups = folder();
    if (!AppFolders::ensureFolder(backups))
        return;
    const QString base = backups + QLatin1Char('/') + baseName(catalogName, savedAt);
    QString candidate = base + QStringLiteral(".vantorelle");
    // A taken name is used only if its backup carries this catalog's ID; when another catalog
    // holds it, " 2" is tried before the extension, then " 3".
    for (int number = 2;
         PathPresence::exists(candidate) && Identity::get(candidate, Identity::catalogIDKey) != catalogID;
         ++number)
        candidate = base + QLatin1Char(' ') + QString::number(number) + QStringLiteral(".vantorelle");

    const QString temporary = backups + QLatin1Char('/') + QLatin1String(temporaryPrefix)
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".vantorelle");
    if (::mkdir(temporary.toUtf8().constData(), 0755) != 0)
        return;
    // The new copy and its folder are on the disk before the older copy goes.
    // The file handed in is never written again, so on the same drive a second
    // name for it is the copy, made at once however large the catalog.
    if (!linkedDurably(file, temporary + QStringLiteral("/catalog.plist"))) {
        const std::optional<QByteArray> bytes = FilePackage::readFile(file, kCopyLimit);
        if (!bytes || !copyDurably(*bytes, temporary + QStringLiteral("/catalog.plist"))) {
            removeTree(temporary);
            return;
        }
    }
    // Written while the name is still temporary, since the lookups know a backup by these.
    Identity::set(catalogID, temporary, Identity::catalogIDKey);
    Identity::set(PathText::canonical(originalPackage), temporary, Identity::originalPathKey);
    if (!DurableWrite::syncFolder(temporary).ok) {
        removeTree(temporary);
        return;
    }

    const std::optional<QString> earlier = findByCatalogID(catalogID);
    // Same catalog and same name: rename() cannot put a folder over one that has content, so
    // replaceFolder() does it.
    if (earlier && PathText::canonical(*earlier) == PathText::canonical(candidate)) {
        const DurableWrite::FolderResult swapped = DurableWrite::replaceFolder(temporary, candidate);
        // Exchanged: the earlier backup is under the temporary name now.
        if (swapped.exchanged || !swapped.ok)
            removeTree(temporary);
        return;
    }
    if (::rename(temporary.toUtf8().constData(), candidate.toUtf8().constData()) != 0) {
        removeTree(temporary);
        return;
    }
    // The older backup goes only once the new name is flushed; if that fails, both stay.
    if (!DurableWrite::syncFolder(backups).ok)
        return;
    if (earlier)
        removeTree(*earlier);
}

} // namespace vt::PreviousCopies
