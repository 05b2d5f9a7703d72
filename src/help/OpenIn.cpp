#include "help/OpenIn.h"

#include "filestate/DriveStatus.h"
#include "help/MimeAssociations.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/DesktopExec.h"
#include "platform/DesktopLocale.h"
#include "platform/TextCompare.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <mutex>

namespace vt::OpenIn {
namespace {

using Entry = DesktopEntry;

struct Cache {
    std::mutex lock;
    QHash<Key, OpenInApps> apps;
    QHash<QString, QString> names;
};
Cache& cache()
{
    static Cache shared;
    return shared;
}

} // namespace

Places systemPlaces()
{
    Places p;
    p.applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    p.configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString& name :
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        p.desktops.append(name.toLower());
    return p;
}

namespace {

std::optional<Entry> readEntry(const QString& path)
{
    QFile file(path);
    // Entries are small; a larger file is no entry.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return std::nullopt;
    std::optional<Entry> entry = parseEntry(file.readAll());
    if (entry)
        entry->location = path;
    return entry;
}

} // namespace

std::optional<DesktopEntry> parseEntry(const QByteArray& bytes)
{
    return parseEntry(bytes, DesktopLocale::ofRun());
}

std::optional<DesktopEntry> parseEntry(const QByteArray& bytes, const QStringList& localeKeys)
{
    Entry entry;
    // Name[xx] for each xx the entry translates its name into.
    QHash<QString, QString> names;
    bool inGroup = false;
    bool application = false;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = DesktopExec::unescaped(value);
        else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(QLatin1Char(']')))
            names.insert(key.mid(5, key.size() - 6), DesktopExec::unescaped(value));
        else if (key == QLatin1String("Exec"))
            entry.exec = DesktopExec::unescaped(value);
        else if (key == QLatin1String("Icon"))
            entry.icon = DesktopExec::unescaped(value);
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Type"))
            application = value == QLatin1String("Application");
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = DesktopExec::unescaped(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
        else if (key == QLatin1String("NoDisplay"))
            entry.noDisplay = value == QLatin1String("true");
    }
    if (!application || entry.exec.isEmpty())
        return std::nullopt;
    for (const QString& locale : localeKeys) {
        if (const auto found = names.constFind(locale); found != names.constEnd()) {
            entry.name = *found;
            break;
        }
    }
    return entry;
}

const Places& runPlaces()
{
    static const Places run = systemPlaces();
    return run;
}

void forgetCache()
{
    std::lock_guard guard(cache().lock);
    cache().apps.clear();
    cache().names.clear();
}

MimeApps parseMimeApps(const QByteArray& bytes)
{
    MimeApps apps;
    QHash<QString, QStringList>* group = nullptr;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line == QLatin1String("[Default Applications]"))
                group = &apps.defaults;
            else if (line == QLatin1String("[Added Associations]"))
                group = &apps.added;
            else if (line == QLatin1String("[Removed Associations]"))
                group = &apps.removed;
            else
                group = nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!group || eq <= 0)
            continue;
        const QString type = line.left(eq).trimmed();
        QStringList& ids = (*group)[type];
        for (const QString& id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = id.trimmed();
            if (!trimmed.isEmpty() && !ids.contains(trimmed))
                ids.append(trimmed);
        }
    }
    return apps;
}

namespace {

// The text after the last point of a path's file name, as its extension is
// read; empty for a name without one, whose tag may come from its content.
QStringView nameSuffix(const QString& path)
{
    QStringView name(path);
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.sliced(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QStringView() : name.sliced(dot + 1);
}

} // namespace

std::optional<Key> key(const QStringList& paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    Key k;
    // Files of one name suffix share their tag: a selection of many files has
    // few suffixes, each looked at once.
    QSet<QStringView> seen;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QStringView suffix = nameSuffix(paths[i]);
        if (!suffix.isEmpty()) {
            if (seen.contains(suffix))
                continue;
            seen.insert(suffix);
        }
        QString tag = MediaFormats::pathExtension(paths[i]).toLower();
        if (tag.isEmpty())
            tag = ContentType::known(paths[i]).value_or(QString());
        if (i == 0)
            k.first = tag;
        if (!k.exts.contains(tag))
            k.exts.append(tag);
    }
    std::sort(k.exts.begin(), k.exts.end());
    return k;
}

QString mimeTypeOf(const QString& tag)
{
    static const QString data = QStringLiteral("application/octet-stream");
    if (tag.isEmpty())
        return data;
    QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + tag, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : data;
}

std::optional<OpenInApps> cached(const Key& k)
{
    std::lock_guard guard(cache().lock);
    const auto found = cache().apps.constFind(k);
    if (found == cache().apps.constEnd())
        return std::nullopt;
    return *found;
}

OpenInApps compute(const Key& k, const Places& where)
{
    const QString& own = where.own;
    const MimeAssociations system(where.applicationDirs, where.configDirs, where.desktops);
    QStringList candidates;
    for (qsizetype i = 0; i < k.exts.size(); ++i) {
        QStringList able = system.applications(mimeTypeOf(k.exts[i]));
        able.removeAll(own);
        if (i == 0) {
            candidates = able;
            continue;
        }
        QStringList kept;
        for (const QString& id : std::as_const(candidates)) {
            if (able.contains(id))
                kept.append(id);
        }
        candidates = kept;
    }
    OpenInApps result;
    if (const auto id = system.defaultApplication(mimeTypeOf(k.first));
        id && *id != own && candidates.contains(*id)) {
        result.defaultApp = system.path(*id);
        candidates.removeAll(*id);
    }
    QStringList others;
    for (const QString& id : std::as_const(candidates))
        others.append(system.path(id));
    std::stable_sort(others.begin(), others.end(), [](const QString& a, const QString& b) {
        return TextCompare::localizedStandard(name(a), name(b)) < 0;
    });
    result.others = others;
    std::lock_guard guard(cache().lock);
    cache().apps.insert(k, result);
    return result;
}

OpenInApps apps(const QStringList& paths, const Places& where)
{
    const std::optional<Key> k = key(paths);
    if (!k)
        return {};
    if (auto known = cached(*k))
        return *known;
    return compute(*k, where);
}

void warm(const QStringList& paths, const Places& where)
{
    const std::optional<Key> k = key(paths);
    if (!k || cached(*k))
        return;
    WorkPool::start([k = *k, where] { compute(k, where); });
}

QString name(const QString& app)
{
    {
        std::lock_guard guard(cache().lock);
        const auto found = cache().names.constFind(app);
        if (found != cache().names.constEnd())
            return *found;
    }
    const auto entry = readEntry(app);
    QString shown = entry && !entry->name.isEmpty() ? entry->name : QFileInfo(app).completeBaseName();
    // Names copied from bundles of other systems keep no ".app".
    shown.remove(QStringLiteral(".app"));
    std::lock_guard guard(cache().lock);
    cache().names.insert(app, shown);
    return shown;
}

QList<QStringList> commands(const QString& app, const QStringList& paths)
{
    const auto entry = readEntry(app);
    if (!entry)
        return {};
    return commandsFor(*entry, paths);
}

QList<QStringList> commandsFor(const DesktopEntry& entry, const QStringList& paths)
{
    const std::optional<DesktopExec::Line> line = DesktopExec::parse(entry.exec);
    if (!line || paths.isEmpty())
        return {};
    return DesktopExec::expand(*line, { entry.icon, entry.name, entry.location }, paths);
}

bool runnable(const DesktopEntry& entry)
{
    return DesktopExec::parse(entry.exec).has_value();
}

Opened open(const QStringList& paths, const QString& app)
{
    QStringList reachable;
    for (const QString& path : paths) {
        if (!DriveStatus::shared().isKnownUnreachable(path))
            reachable.append(path);
    }
    if (reachable.isEmpty())
        return Opened::nothingReachable;
    bool started = false;
    for (QStringList command : commands(app, reachable)) {
        if (command.isEmpty())
            continue;
        const QString program = command.takeFirst();
        if (QProcess::startDetached(program, command))
            started = true;
    }
    return started ? Opened::opened : Opened::failed;
}

size_t qHash(const Key& key, size_t seed)
{
    return qHashMulti(seed, key.first, key.exts.size(), key.exts);
}

} // namespace vt::OpenIn
