#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The applications able to open a list of files, by the desktop entries that
// name their MIME types. An application is the path of its desktop entry.
struct OpenInApps {
    std::optional<QString> defaultApp;
    QStringList others;

    bool isEmpty() const { return !defaultApp && others.isEmpty(); }
    bool operator==(const OpenInApps&) const = default;
};

// What the info pane reads of a desktop entry.
struct DesktopEntry {
    QString name;
    QString exec;
    QStringList mimeTypes;
    bool hidden = false;
};

namespace OpenIn {

// The [Desktop Entry] group of an application's entry; none for anything else.
std::optional<DesktopEntry> parseEntry(const QByteArray& bytes);

// The cache key of a list of files: their distinct MIME types; none for no file.
std::optional<QString> key(const QStringList& paths);
// The cached answer for a key, if any. Any thread.
std::optional<OpenInApps> cached(const QString& key);
// The cached answer for the last list whose types were worked out, when these
// are its files; never works types out. Any thread.
std::optional<OpenInApps> cachedForLast(const QStringList& paths);
// Works the applications out (reads desktop entries; blocks) and caches them. Any thread.
OpenInApps apps(const QStringList& paths);
// The application's display name from its desktop entry, cached. Any thread.
QString name(const QString& app);

// The program and arguments that open the files with the application, one
// launch per list (an application that takes one file at a time gets one
// launch per file). Empty when its entry has no usable command.
QList<QStringList> commands(const QString& app, const QStringList& paths);
// The same from an entry's Exec value.
QList<QStringList> commandsFor(const QString& exec, const QStringList& paths);
// Opens the files with the application without a shell, leaving out files on
// drives known not to answer; the caller tells the user when nothing opened.
enum class Opened { opened, nothingReachable, failed };
Opened open(const QStringList& paths, const QString& app);

// Where desktop entries and the MIME defaults are looked for; tests set their own.
struct Places {
    QStringList applicationDirs; // folders holding *.desktop files, most important first
    QStringList mimeappsLists; // mimeapps.list files, most important first
};
Places& places();
void forgetCache();

} // namespace OpenIn
} // namespace vt
