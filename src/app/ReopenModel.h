#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vt {

// The in-memory list of catalogs to reopen at the next launch, with the rules of
// what opening, closing and saving a catalog do to it while the application runs
// and while it quits. Paths are the catalogs' canonical path texts, compared as
// exact text. A plain value; its owner stores it and writes it after every
// operation that answers true.
struct ReopenModel {
    // Where a listed catalog is now.
    enum class Whereabouts { here, inTrash, notFound, driveNotConnected };

    struct NotReopened {
        QString path;
        Whereabouts w = Whereabouts::here;
        bool operator==(const NotReopened&) const = default;
    };

    QStringList paths;
    bool quitting = false;
    // Catalogs closed by the quit under way, each once; they leave `paths` only
    // when the quit is cancelled.
    QStringList closedDuringQuit;

    bool operator==(const ReopenModel&) const = default;

    // Each answers whether `paths` changed. A catalog without a file passes none.
    bool opened(const std::optional<QString>& path);
    bool closed(const std::optional<QString>& path);
    bool saved(const std::optional<QString>& from, const QString& to);
    bool quitCancelled();
    // Drops the catalogs in the Trash or not found; keeps those on a drive that
    // is not connected.
    void dropUnreachable(const std::function<Whereabouts(const QString&)>& whereabouts);

    // The catalogs to reopen: none when no list was ever stored; empty when the
    // setting is off or Shift was held; else the list.
    static std::optional<QStringList> launch(
        const std::optional<QStringList>& list, bool shift, bool settingOn);

    // Where a catalog is, from its path, whether a file is there and the names of
    // the mounted drives. Any Trash folder on the way (".Trash", ".Trashes",
    // ".Trash-<uid>", or the user's own Trash) wins even over an existing file.
    static Whereabouts whereabouts(const QString& path, bool exists, const QSet<QString>& mountedVolumes);
    // The name of the removable drive or share that holds the path: its mount
    // folder's last component; none on the start-up disk.
    static std::optional<QString> driveName(const QString& path);

    static std::optional<QString> notReopenedWords(const QString& path, Whereabouts w);
    // One status-bar text for all the catalogs that were not reopened, grouped by
    // reason; none when every item is here.
    static std::optional<QString> notReopenedSummary(const QList<NotReopened>& items);
};

} // namespace vt
