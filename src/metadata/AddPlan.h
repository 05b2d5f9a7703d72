#pragma once

#include "metadata/MediaFormats.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// Sorting what the user drops or chooses into folders to scan and loose files,
// planning the loose files, and naming the files an add did not take.
namespace MediaFormats {

// One file an add did not take, with the reason shown for it.
struct Skipped {
    QString url;
    QString type;
    bool operator==(const Skipped& other) const = default;
};

// The verdict on a file that a folder walk does not add.
enum class Decision {
    leftOut, // of an add group that is switched off
    cannotBeAdded, // of no add group
    skip, // a system file or a link; never reported
};

struct DropSplit {
    QStringList folders;
    QStringList files;
    bool operator==(const DropSplit& other) const = default;
};

struct LoosePlan {
    QStringList add; // files that become items
    QStringList leftOut; // supported files whose add group is off
    QStringList cannotBeAdded; // paths where nothing is, links, pipes, sockets, devices, names that
                               // are not text, and files of no supported type
    int neverAdded = 0; // hidden and system files, folders and packages not allowed
    bool operator==(const LoosePlan& other) const = default;
};

// Real folders go to `folders`; files, packages, links and unreadable paths to `files`.
DropSplit sortDrop(const QStringList& paths);

// Sniffs and remembers the type of extension-less files on the way.
LoosePlan planLooseFiles(const QStringList& paths, const Extensions& allowed);

// The files of `paths` that are not in `added` (path texts), each with its
// reason; sidecars of added RAW files are passed over.
QList<Skipped> skipped(const QStringList& paths, const QSet<QString>& added);

// The reason shown for a path that is no plain file: nothing there (no such
// name, or a file where a folder on the way should be), a link, a pipe, socket
// or device, or a file whose name is not valid text; none for anything else,
// also when the path cannot be read for another reason.
std::optional<QString> notPlainFileReason(const QString& path);

// The user-facing type name of a file.
QString typeName(const QString& filePath);

// The symbol name standing for the file's kind, or none for photos and unknown files.
std::optional<QString> kindSymbol(const QString& filePath);

} // namespace MediaFormats
} // namespace vt
