/*
 * Applies openings, closings and saves to the list of catalogs to reopen, and works out where a
 * listed catalog is and how to tell the user it was not reopened. During a quit, closings are only
 * recorded on the side, so the list still describes what was open; quitCancelled() then applies
 * them. whereabouts() classifies a path, and its result decides both what dropUnreachable() keeps
 * and which words and groups the messages use.
 */
#include "app/ReopenModel.h"

#include "app/ReopenWords.h"
#include "filestate/FileStateCheck.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vt {

namespace {

// The last path component without its extension.
QString baseName(const QString& path)
{
    return QFileInfo(PathText::canonical(path)).completeBaseName();
}

QString driveOrQuestionMark(const QString& path)
{
    return ReopenModel::driveName(path).value_or(QStringLiteral("?"));
}

// The user's own Trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
QString homeTrash()
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or unset XDG_DATA_HOME falls back to the default under the home folder.
    const QString base = dataHome.startsWith(QLatin1Char('/'))
        ? dataHome
        : QDir::homePath() + QStringLiteral("/.local/share");
    return PathText::canonical(base + QStringLiteral("/Trash"));
}

bool isTrashFolderName(const QString& name)
{
    // The anchors and digits make this match .Trash-1000 but not .Trash-old or My.Trash-1000.
    static const QRegularExpression perUser(QStringLiteral("^\\.Trash-[0-9]+$"));
    return name == QLatin1String(".Trash") || name == QLatin1String(".Trashes")
        || perUser.match(name).hasMatch();
}

QString phrase(ReopenModel::Whereabouts w, bool plural, const QString& drive)
{
    switch (w) {
    case ReopenModel::Whereabouts::inTrash:
        return ReopenWords::inTrash(plural);
    case ReopenModel::Whereabouts::notFound:
        return ReopenWords::cannotBeFound(plural);
    case ReopenModel::Whereabouts::driveNotConnected:
        return ReopenWords::onDriveNotConnected(drive, plural);
    case ReopenModel::Whereabouts::here:
        break;
    }
    return {};
}

} // namespace

bool ReopenModel::opened(const std::optional<QString>& path)
{
    // While quitting nothing is added, so the list for the next launch stays as it was when the
    // quit began, apart from first saves.
    if (!path || quitting || paths.contains(*path))
        return false;
    paths.append(*path);
    return true;
}

bool ReopenModel::closed(const std::optional<QString>& path)
{
    if (!path)
        return false;
    if (quitting) {
        // Stays listed so that the next launch reopens it, unless the quit is cancelled.
        if (!closedDuringQuit.contains(*path))
            closedDuringQuit.append(*path);
        return false;
    }
    return paths.removeOne(*path);
}

bool ReopenModel::saved(const std::optional<QString>& from, const QString& to)
{
    // While quitting the list keeps what was open then; a catalog saved for
    // the first time then was open too, and is reopened under its new place.
    if (quitting && from)
        return false;
    // Saving in place changes nothing, so the owner has nothing to write.
    if (from && *from == to)
        return false;
    if (from) {
        // Save As replaces the entry where it stands, so the reopening order is kept. A previous
        // path that is not listed falls through, and the new one is appended.
        if (const qsizetype index = paths.indexOf(*from); index >= 0) {
            paths[index] = to;
            return true;
        }
    }
    if (!paths.contains(to))
        paths.append(to);
    return true;
}

bool ReopenModel::quitCancelled()
{
    quitting = false;
    // Emptied as it is read, so a second cancel finds nothing to remove and a later quit starts
    // with a fresh record.
    const QStringList taken = std::exchange(closedDuringQuit, {});
    bool removed = false;
    // removeOne() stands first because || would skip it once removed is true, leaving the
    // remaining closed catalogs listed.
    for (const QString& path : taken)
        removed = paths.removeOne(path) || removed;
    return removed;
}

void ReopenModel::dropUnreachable(const std::function<Whereabouts(const QString&)>& whereabouts)
{
    QStringList kept;
    for (const QString& path : std::as_const(paths)) {
        const Whereabouts w = whereabouts(path);
        if (w == Whereabouts::here || w == Whereabouts::driveNotConnected)
            kept.append(path);
    }
    paths = kept;
}

std::optional<QStringList> ReopenModel::launch(
    const std::optional<QStringList>& list, bool shift, bool settingOn)
{
    // Tested before the setting, so that a list never stored stays distinct from a list that is
    // deliberately not used.
    if (!list)
        return std::nullopt;
    if (!settingOn || shift)
        return QStringList {};
    return list;
}

ReopenModel::Whereabouts ReopenModel::whereabouts(
    const QString& path, bool exists, const QSet<QString>& mountedVolumes)
{
    const QString canonical = PathText::canonical(path);
    const QStringList parts = canonical.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole components are compared, at any depth: /media/x/.Trash-1000/files/Trips counts as in
    // the Trash, a folder named Trash alone does not. This comes before the exists test because a
    // trashed catalog is still a file on disk.
    for (const QString& part : parts)
        if (isTrashFolderName(part))
            return Whereabouts::inTrash;
    if (PathText::isInside(canonical, homeTrash()))
        return Whereabouts::inTrash;
    if (exists)
        return Whereabouts::here;
    // A missing file on a mounted drive is truly not found, but with the drive absent nothing is
    // known about the file, so it gets the answer that keeps it listed.
    if (const std::optional<QString> drive = driveName(canonical))
        return mountedVolumes.contains(*drive) ? Whereabouts::notFound : Whereabouts::driveNotConnected;
    return Whereabouts::notFound;
}

std::optional<QString> ReopenModel::driveName(const QString& path)
{
    const std::optional<QString> root = FileStateCheck::volumesRoot(path);
    if (!root)
        return std::nullopt;
    // The part after the last slash: a root ending in /Photos gives Photos.
    return root->section(QLatin1Char('/'), -1);
}

std::optional<QString> ReopenModel::notReopenedWords(const QString& path, Whereabouts w)
{
    if (w == Whereabouts::here)
        return std::nullopt;
    return ReopenWords::notReopenedPrefix()
        + ReopenWords::group(baseName(path), 0, phrase(w, false, driveOrQuestionMark(path)));
}

std::optional<QString> ReopenModel::notReopenedSummary(const QList<NotReopened>& items)
{
    struct Group {
        Whereabouts w;
        QString drive; // only for drives that are not connected
        QStringList paths;
    };
    QList<Group> groups;
    for (const NotReopened& item : items) {
        if (item.w == Whereabouts::here)
            continue;
        // Left empty for the other reasons, so that those items form one group whatever drive they
        // are on, while unconnected drives get a group each.
        const QString drive
            = item.w == Whereabouts::driveNotConnected ? driveOrQuestionMark(item.path) : QString();
        // A linear search over a list keeps the groups in the order in which their first items
        // came.
        auto found = std::find_if(
            groups.begin(), groups.end(), [&](const Group& g) { return g.w == item.w && g.drive == drive; });
        if (found == groups.end())
            groups.append({ item.w, drive, { item.path } });
        else
            found->paths.append(item.path);
    }
    if (groups.isEmpty())
        return std::nullopt;
    QStringList texts;
    for (const Group& g : std::as_const(groups)) {
        // The first path is named and the rest are counted: three trashed catalogs give others = 2
        // and the plural phrase, a single one gives 0 and the singular.
        const qsizetype others = g.paths.size() - 1;
        texts.append(ReopenWords::group(baseName(g.paths.first()), others, phrase(g.w, others > 0, g.drive)));
    }
    return ReopenWords::notReopenedPrefix() + texts.join(ReopenWords::groupSeparator());
}

} // namespace vt
