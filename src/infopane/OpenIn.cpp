/*
 * Finds the applications that can open a list of files and starts one on them. apps() turns the
 * paths into sorted MIME types, joins these into a key, and on a cache miss reads the desktop
 * entries under places() and keeps those that take every type. open() reads the chosen entry
 * again, lets commandsFor() expand its Exec value into argument lists and starts each as a
 * detached process. One mutex guards the cached data and is not held while files are read.
 */
#include "infopane/OpenIn.h"

#include "filestate/DriveStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <mutex>

namespace vt::OpenIn {
namespace {

using Entry = DesktopEntry;

// The lock covers the four containers. apps is keyed by the joined types, names by the path of the
// entry; lastPaths and lastTypes are written together, so they describe the same files. Nothing
// expires: what is cached stays until forgetCache().
struct Cache {
    std::mutex lock;
    QHash<QString, OpenInApps> apps;
    QHash<QString, QString> names;
    // The types of the last list: the pane asks for the same files at every draw.
    QStringList lastPaths;
    QStringList lastTypes;
};
Cache& cache()
{
    static Cache shared;
    return shared;
}

Places defaultPlaces()
{
    Places p;
    p.applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        p.mimeappsLists.append(dir + QStringLiteral("/mimeapps.list"));
    for (const QString& dir : p.applicationDirs)
        p.mimeappsLists.append(dir + QStringLiteral("/mimeapps.list"));
    return p;
}

std::optional<Entry> readEntry(const QString& path)
{
    QFile file(path);
    // Entries are small; a larger file is no entry.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return std::nullopt;
    return parseEntry(file.readAll());
}

// Every visible application entry by its desktop-file id; the first folder wins.
QHash<QString, QString> entryPaths()
{
    QHash<QString, QString> paths;
    for (const QString& dir : places().applicationDirs) {
        QDir folder(dir);
        const QStringList files = folder.entryList({ QStringLiteral("*.desktop") }, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // The file is not read here, so an entry in an earlier folder masks a later one of the
            // same name even when it is hidden. apps() then finds the hidden entry under that id
            // and drops it, which switches the later one off too.
            if (!paths.contains(file))
                paths.insert(file, folder.filePath(file));
        }
    }
    return paths;
}

QStringList mimeTypesOf(const QStringList& paths)
{
    {
        std::lock_guard guard(cache().lock);
        if (paths == cache().lastPaths)
            return cache().lastTypes;
    }
    QMimeDatabase db;
    QStringList types;
    for (const QString& path : paths) {
        // By name only: no file is opened, so a slow drive cannot stall this.
        const QString type = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
        if (!types.contains(type))
            types.append(type);
    }
    // Sorted so that the order of the files does not matter: b.png with a.jpg and a.jpg with b.png
    // both give image/jpeg, image/png, and so one cache key.
    types.sort();
    std::lock_guard guard(cache().lock);
    cache().lastPaths = paths;
    cache().lastTypes = types;
    return types;
}

// The MIME type and every type it is a kind of.
QSet<QString> withAncestors(const QString& type)
{
    // An entry for a general type also takes its special kinds: for text/x-csrc the set holds
    // text/plain too, so an editor that names just text/plain counts as able.
    QMimeDatabase db;
    QSet<QString> all { type };
    const QMimeType mime = db.mimeTypeForName(type);
    for (const QString& parent : mime.allAncestors())
        all.insert(parent);
    return all;
}

// Takes the first usable answer in the order of mimeappsLists. A line
// image/png=a.desktop;b.desktop gives a.desktop; an empty value, or a list that cannot be opened,
// passes the search on. The id returned need not be installed, which apps() checks.
std::optional<QString> defaultFor(const QString& type)
{
    for (const QString& list : places().mimeappsLists) {
        QFile file(list);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        bool inGroup = false;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inGroup = line == QLatin1String("[Default Applications]");
                continue;
            }
            if (!inGroup)
                continue;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0 || line.left(eq).trimmed() != type)
                continue;
            const QStringList ids = line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (!ids.isEmpty())
                return ids.first().trimmed();
        }
    }
    return std::nullopt;
}

// Splits an Exec value into arguments by the desktop-entry quoting rules.
QStringList splitExec(const QString& exec)
{
    QStringList args;
    QString current;
    bool quoted = false;
    // Records that a quote was opened, so that an empty pair of quotes still yields an argument.
    // The value "my app" "" %f becomes three arguments: my app, an empty one and %f.
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c.isSpace()) {
            if (any || !current.isEmpty())
                args.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        args.append(current);
    return args;
}

} // namespace

std::optional<DesktopEntry> parseEntry(const QByteArray& bytes)
{
    Entry entry;
    bool inGroup = false;
    bool application = false;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as those of extra actions, have Name and Exec keys of their own;
            // skipping them keeps them from replacing the application's.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')))
            continue;
        // Split at the first equals sign, so an Exec value may hold more of them. A key with a
        // language, such as Name[de], matches none of the names below and is passed over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("Type"))
            application = value == QLatin1String("Application");
        else if ((key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden"))
            && value == QLatin1String("true"))
            entry.hidden = true;
    }
    // Links, folders and entries without a command end here. A hidden entry does not: it is
    // returned with its flag, and the caller decides.
    if (!application || entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

// Built on first use and returned for changing; lists cached under the old folders remain until
// forgetCache() runs.
Places& places()
{
    static Places shared = defaultPlaces();
    return shared;
}

void forgetCache()
{
    std::lock_guard guard(cache().lock);
    cache().apps.clear();
    cache().names.clear();
    cache().lastPaths.clear();
    cache().lastTypes.clear();
}

std::optional<QString> key(const QStringList& paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    return mimeTypesOf(paths).join(QLatin1Char('|'));
}

std::optional<OpenInApps> cached(const QString& k)
{
    std::lock_guard guard(cache().lock);
    const auto found = cache().apps.constFind(k);
    if (found == cache().apps.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<OpenInApps> cachedForLast(const QStringList& paths)
{
    std::lock_guard guard(cache().lock);
    if (paths.isEmpty() || paths != cache().lastPaths)
        return std::nullopt;
    // Reads lastTypes straight from the cache, since mimeTypesOf() would take the lock held here
    // again, and one thread cannot lock a std::mutex twice.
    const auto found = cache().apps.constFind(cache().lastTypes.join(QLatin1Char('|')));
    if (found == cache().apps.constEnd())
        return std::nullopt;
    return *found;
}

OpenInApps apps(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const QStringList types = mimeTypesOf(paths);
    const QString k = types.join(QLatin1Char('|'));
    if (auto known = cached(k))
        return *known;
    const QHash<QString, QString> entries = entryPaths();
    QStringList ids = entries.keys();
    ids.sort();
    OpenInApps result;
    QStringList able;
    for (const QString& id : ids) {
        const auto entry = readEntry(entries.value(id));
        if (!entry || entry->hidden)
            continue;
        bool all = true;
        for (const QString& type : types) {
            const QSet<QString> accepted = withAncestors(type);
            bool one = false;
            for (const QString& mime : entry->mimeTypes) {
                if (accepted.contains(mime)) {
                    one = true;
                    break;
                }
            }
            if (!one) {
                all = false;
                break;
            }
        }
        if (all)
            able.append(entries.value(id));
    }
    // A mixed selection takes its default from the alphabetically first type alone, and that
    // application must also be able to open the rest; otherwise defaultApp stays empty. When it is
    // able, it leaves the others, so that it is listed once.
    if (const auto id = defaultFor(types.first()); id && entries.contains(*id)) {
        const QString path = entries.value(*id);
        if (able.contains(path)) {
            result.defaultApp = path;
            able.removeAll(path);
        }
    }
    // name() locks the cache for each comparison, so the lock may not be held here. Names read for
    // the first comparisons are served from the cache in later ones.
    std::sort(able.begin(), able.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(name(a), name(b)) < 0; });
    result.others = able;
    std::lock_guard guard(cache().lock);
    cache().apps.insert(k, result);
    return result;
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
    // An entry that is gone or has no Name falls back to its file name without the last suffix:
    // org.foo.desktop shows as org.foo. The fallback is cached too.
    QString shown = entry && !entry->name.isEmpty() ? entry->name : QFileInfo(app).completeBaseName();
    std::lock_guard guard(cache().lock);
    cache().names.insert(app, shown);
    return shown;
}

QList<QStringList> commands(const QString& app, const QStringList& paths)
{
    const auto entry = readEntry(app);
    if (!entry)
        return {};
    return commandsFor(entry->exec, paths);
}

QList<QStringList> commandsFor(const QString& exec, const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const QStringList args = splitExec(exec);
    if (args.isEmpty())
        return {};
    // The field codes of an argument, "%%" being a plain percent sign.
    auto codesIn = [](const QString& arg) {
        QString codes;
        for (qsizetype i = 0; i + 1 < arg.size(); ++i) {
            if (arg[i] == QLatin1Char('%')) {
                codes += arg[i + 1];
                ++i;
            }
        }
        return codes;
    };
    // many: one command takes all the files. single: the command takes one file, so each file gets
    // a launch. With a.png and b.png, view %F gives one launch with both, view %f gives two, and a
    // bare view gives one with both files added at the end. When both kinds occur, many wins.
    bool many = false;
    bool single = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("%F") || arg == QLatin1String("%U"))
            many = true;
        const QString codes = codesIn(arg);
        if (codes.contains(QLatin1Char('f')) || codes.contains(QLatin1Char('u')))
            single = true;
    }
    auto url = [](const QString& file) { return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded); };
    auto expand = [&](const QStringList& files) {
        QStringList out;
        for (const QString& arg : args) {
            if (arg == QLatin1String("%F")) {
                out += files;
                continue;
            }
            if (arg == QLatin1String("%U")) {
                for (const QString& f : files)
                    out.append(url(f));
                continue;
            }
            // One pass, so that nothing inside a file's name is taken for a code.
            // A single file takes the place of %f and %u; other codes are dropped.
            QString plain;
            bool hadCode = false;
            for (qsizetype i = 0; i < arg.size(); ++i) {
                if (arg[i] != QLatin1Char('%') || i + 1 >= arg.size()) {
                    plain += arg[i];
                    continue;
                }
                const QChar code = arg[++i];
                if (code == QLatin1Char('%')) {
                    plain += code;
                } else if (code == QLatin1Char('f')) {
                    plain += files.first();
                } else if (code == QLatin1Char('u')) {
                    plain += url(files.first());
                } else {
                    hadCode = true;
                }
            }
            // An argument made of dropped codes alone disappears: %i leaves nothing behind. One
            // that was empty in the Exec value had no code and is kept.
            if (!plain.isEmpty() || !hadCode)
                out.append(plain);
        }
        if (!many && !single)
            out += files;
        return out;
    };
    QList<QStringList> launches;
    if (many || !single) {
        launches.append(expand(paths));
    } else {
        for (const QString& path : paths)
            launches.append(expand({ path }));
    }
    return launches;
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
    // commands() gives nothing when the entry is gone or its command is empty, so the loop does
    // not run and the result is failed. With several launches one success is enough for opened.
    for (QStringList command : commands(app, reachable)) {
        if (command.isEmpty())
            continue;
        const QString program = command.takeFirst();
        if (QProcess::startDetached(program, command))
            started = true;
    }
    return started ? Opened::opened : Opened::failed;
}

} // namespace vt::OpenIn
