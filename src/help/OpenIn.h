#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The applications able to open every file of a list, as the desktop's
// associations give them (MimeAssociations): the default of the first file's
// type when it opens them all, and the others sorted by name, this program
// left out. An application is the path of its desktop entry.
struct OpenInApps {
    std::optional<QString> defaultApp;
    QStringList others;

    bool isEmpty() const { return !defaultApp && others.isEmpty(); }
    bool operator==(const OpenInApps&) const = default;
};

// What the info pane reads of a desktop entry, its string values unescaped.
struct DesktopEntry {
    QString name;
    QString exec;
    QString icon;
    QStringList mimeTypes;
    QString tryExec;
    bool hidden = false; // deleted: as if the file were not there
    bool noDisplay = false; // left out of application menus, still opens its types
    QString location; // the entry's own file, when it was read from one
};

// What a mimeapps.list says, by MIME type: desktop-file ids in their order.
struct MimeApps {
    QHash<QString, QStringList> defaults;
    QHash<QString, QStringList> added;
    QHash<QString, QStringList> removed;
};

namespace OpenIn {

// The [Desktop Entry] group of an application's entry; none for anything else.
// Its name is the translation the locale keys pick (DesktopLocale), the
// user's language unless others are given, else the untranslated one.
std::optional<DesktopEntry> parseEntry(const QByteArray& bytes);
std::optional<DesktopEntry> parseEntry(const QByteArray& bytes, const QStringList& localeKeys);
MimeApps parseMimeApps(const QByteArray& bytes);

// Where desktop entries and the MIME associations are looked for: the run's,
// unless a caller hands in others (tests hand in their own folders).
struct Places {
    QStringList applicationDirs; // folders holding *.desktop files and mimeapps.list, most important first
    QStringList configDirs; // folders holding mimeapps.list, before every application folder
    QStringList desktops; // the current desktop's names in lower case, for their $desktop-mimeapps.list
    QString own = QStringLiteral("vantorelle.desktop"); // this program's entry
};
// The places of the environment now: XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME, XDG_CONFIG_DIRS
// and XDG_CURRENT_DESKTOP.
Places systemPlaces();
// The places of this run: the environment's when first asked.
const Places& runPlaces();

// The type tags of a list of files: the tag of the first file, and every
// distinct tag sorted. A tag is the lower-cased extension, else the kind
// identified from the file's content, else empty (any data).
struct Key {
    QString first;
    QStringList exts;

    bool operator==(const Key&) const = default;
};
std::optional<Key> key(const QStringList& paths);
// The MIME type a tag stands for.
QString mimeTypeOf(const QString& tag);
// The cached answer for a key, if any. Answers are cached by key alone: a
// caller handing in other places forgets the cache first. Any thread.
std::optional<OpenInApps> cached(const Key& key);
// Works the applications out from the places (reads desktop entries; blocks)
// and caches them, leaving out the places' own entry. Any thread.
OpenInApps compute(const Key& key, const Places& where);
// The cached answer, else computed (blocks). Any thread.
OpenInApps apps(const QStringList& paths, const Places& where = runPlaces());
// Starts working the answer out in the background unless it is cached.
void warm(const QStringList& paths, const Places& where = runPlaces());
// The application's display name from its desktop entry, cached. Any thread.
QString name(const QString& app);

// The program and arguments that open the files with the application, one
// launch per list (an application that takes one file at a time gets one
// launch per file). Empty when its entry has no usable command.
QList<QStringList> commands(const QString& app, const QStringList& paths);
// The same from an entry. Each file is one argument; none goes through a
// shell except quoted for it in the script of a shell's -c.
QList<QStringList> commandsFor(const DesktopEntry& entry, const QStringList& paths);
// Whether the entry has a command that can be run: a line the rules refuse
// leaves the application out of the lists.
bool runnable(const DesktopEntry& entry);
// Opens the files with the application without a shell, leaving out files on
// drives known not to answer; the caller tells the user when nothing opened.
enum class Opened { opened, nothingReachable, failed };
Opened open(const QStringList& paths, const QString& app);

void forgetCache();

size_t qHash(const Key& key, size_t seed = 0);

} // namespace OpenIn

} // namespace vt
