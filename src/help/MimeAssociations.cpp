#include "help/MimeAssociations.h"

#include "help/OpenIn.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace vt {
namespace {

// The name the database gives a type; a name it does not know, a wildcard
// among them, stays as written and so matches only itself.
QString canonical(const QString& type)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    return mime.isValid() ? mime.name() : type;
}

std::optional<QByteArray> readSmall(const QString& path)
{
    QFile file(path);
    // Entries and lists are small; a larger file is neither.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return std::nullopt;
    return file.readAll();
}

void append(QHash<QString, QStringList>& into, const QHash<QString, QStringList>& from)
{
    for (auto it = from.constBegin(); it != from.constEnd(); ++it) {
        QStringList& ids = into[canonical(it.key())];
        for (const QString& id : it.value()) {
            if (!ids.contains(id))
                ids.append(id);
        }
    }
}

// What the Desktop Entry rules let be launched: an application that is not
// deleted (Hidden), whose TryExec program is there and whose command can be
// run. NoDisplay only keeps it out of menus of applications, not from types.
bool launchable(const DesktopEntry& entry)
{
    if (entry.hidden || !OpenIn::runnable(entry))
        return false;
    return entry.tryExec.isEmpty() || !QStandardPaths::findExecutable(entry.tryExec).isEmpty();
}

} // namespace

MimeAssociations::MimeAssociations(
    const QStringList& applicationDirs, const QStringList& configDirs, const QStringList& desktops)
{
    for (const QString& dir : configDirs)
        readLists(dir, desktops);
    firstApplicationLevel_ = int(levels_.size());
    for (const QString& dir : applicationDirs) {
        readEntries(dir, int(levels_.size()));
        readLists(dir, desktops);
    }
}

void MimeAssociations::readLists(const QString& dir, const QStringList& desktops)
{
    Level level;
    // A desktop's own list only names defaults.
    for (const QString& desktop : desktops) {
        if (const auto bytes = readSmall(dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list")))
            append(level.defaults, OpenIn::parseMimeApps(*bytes).defaults);
    }
    if (const auto bytes = readSmall(dir + QStringLiteral("/mimeapps.list"))) {
        const MimeApps list = OpenIn::parseMimeApps(*bytes);
        append(level.defaults, list.defaults);
        append(level.added, list.added);
        append(level.removed, list.removed);
    }
    levels_.append(level);
}

void MimeAssociations::readEntries(const QString& dir, int level)
{
    QStringList relative;
    QDirIterator it(dir, { QStringLiteral("*.desktop") }, QDir::Files,
        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    const QDir root(dir);
    while (it.hasNext())
        relative.append(root.relativeFilePath(it.next()));
    relative.sort();
    QStringList& ids = idsByLevel_[level];
    for (const QString& file : std::as_const(relative)) {
        const QString id = QString(file).replace(QLatin1Char('/'), QLatin1Char('-'));
        if (entries_.contains(id))
            continue;
        Entry entry;
        entry.path = root.filePath(file);
        entry.level = level;
        if (const auto bytes = readSmall(entry.path)) {
            if (std::optional<DesktopEntry> parsed = OpenIn::parseEntry(*bytes)) {
                entry.usable = launchable(*parsed);
                for (const QString& type : std::as_const(parsed->mimeTypes))
                    entry.types.append(canonical(type));
            }
        }
        entries_.insert(id, entry);
        ids.append(id);
    }
}

bool MimeAssociations::masked(const QString& id, int level) const
{
    const auto found = entries_.constFind(id);
    return found != entries_.constEnd() && found->level < level;
}

bool MimeAssociations::usable(const QString& id) const
{
    const auto found = entries_.constFind(id);
    return found != entries_.constEnd() && found->usable;
}

void MimeAssociations::collect(const QString& type, QStringList& hits, QStringList& blocked) const
{
    for (int l = 0; l < levels_.size(); ++l) {
        const Level& level = levels_[l];
        // A list speaks for the entries of its own folder and the folders after it.
        for (const QString& id : level.added.value(type)) {
            if (!masked(id, l) && !blocked.contains(id) && !hits.contains(id))
                hits.append(id);
        }
        for (const QString& id : level.removed.value(type)) {
            if (!masked(id, l) && !hits.contains(id) && !blocked.contains(id))
                blocked.append(id);
        }
        for (const QString& id : idsByLevel_.value(l)) {
            if (entries_.value(id).types.contains(type) && !blocked.contains(id) && !hits.contains(id))
                hits.append(id);
        }
    }
}

QStringList MimeAssociations::kinds(const QString& type)
{
    static const QString data = QStringLiteral("application/octet-stream");
    QMimeDatabase db;
    QStringList all { canonical(type) };
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (const QString& parent : db.mimeTypeForName(all[i]).parentMimeTypes()) {
            const QString name = canonical(parent);
            if (name != data && !all.contains(name))
                all.append(name);
        }
    }
    return all;
}

QStringList MimeAssociations::applications(const QString& type) const
{
    QStringList hits;
    QStringList blocked;
    for (const QString& kind : kinds(type))
        collect(kind, hits, blocked);
    hits.removeIf([this](const QString& id) { return !usable(id); });
    return hits;
}

std::optional<QString> MimeAssociations::defaultApplication(const QString& type) const
{
    QStringList hits;
    QStringList blocked;
    // The able applications of the type, to know which ones came with each kind.
    const QStringList able = applications(type);
    for (const QString& kind : kinds(type)) {
        for (const Level& level : levels_) {
            for (const QString& id : level.defaults.value(kind)) {
                if (able.contains(id))
                    return id;
            }
        }
        collect(kind, hits, blocked);
        for (const QString& id : std::as_const(hits)) {
            if (usable(id))
                return id;
        }
    }
    return std::nullopt;
}

QString MimeAssociations::path(const QString& id) const
{
    return entries_.value(id).path;
}

} // namespace vt
