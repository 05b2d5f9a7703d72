#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// Which installed applications open a MIME type, and which one opens it by
// default, as the MIME Applications Associations rules give them over the
// desktop entries of the application folders (an entry in a subfolder has the
// id "kde-foo.desktop" for kde/foo.desktop; the first folder holding an id
// wins, also when its entry is Hidden) and the mimeapps.list files of the
// config folders and then of the application folders, each folder's
// $desktop-mimeapps.list files before its mimeapps.list. Everything is read
// once, when it is made (blocks).
class MimeAssociations {
public:
    // Folders most important first; desktops as XDG_CURRENT_DESKTOP names them, in lower case.
    MimeAssociations(
        const QStringList& applicationDirs, const QStringList& configDirs, const QStringList& desktops);

    // The ids of the installed applications that open the type or a type it
    // is a kind of, most preferred first.
    QStringList applications(const QString& type) const;
    // The first installed application the lists name as the type's default
    // that opens it; else the most preferred one that opens it, the type
    // itself before each type it is a kind of.
    std::optional<QString> defaultApplication(const QString& type) const;
    // The file of an application's entry.
    QString path(const QString& id) const;

    // The type as the shared MIME database names it (an alias gives its
    // type), then every type it is a kind of, nearest first. Anything being
    // data is not one of them: no one offers a data editor for a photo.
    static QStringList kinds(const QString& type);

private:
    struct Entry {
        QString path;
        int level = 0; // of the folder it was found in
        QStringList types;
        bool usable = false;
    };
    // One folder's associations by type; an application folder's entries also count.
    struct Level {
        QHash<QString, QStringList> defaults;
        QHash<QString, QStringList> added;
        QHash<QString, QStringList> removed;
    };

    void readLists(const QString& dir, const QStringList& desktops);
    void readEntries(const QString& dir, int level);
    // Adds the applications associated with exactly this type to `hits`, as
    // the folders say in their order; a removal keeps an application out
    // for the types still to come as well.
    void collect(const QString& type, QStringList& hits, QStringList& blocked) const;
    // Whether the id is taken by an entry of a more important folder than the level's.
    bool masked(const QString& id, int level) const;
    bool usable(const QString& id) const;

    QList<Level> levels_;
    int firstApplicationLevel_ = 0;
    QHash<QString, Entry> entries_;
    QHash<int, QStringList> idsByLevel_;
};

} // namespace vt
