#pragma once

#include "platform/PlistValue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vt {

class StopFlag;

// Looking for missing items in a folder the user chose: the scan that lists
// the media files under it, the matching of missing items against them, and
// the report of what was found. The matching and the report are pure.
namespace LocateMissing {

// One file found under the chosen folder.
struct Candidate {
    QString path; // canonical
    QString name; // as found on disk
    std::optional<qint64> size;
    std::optional<PlistDate> modified;
    std::optional<PlistDate> created;

    bool operator==(const Candidate&) const = default;
};

// One missing item to look for.
struct Target {
    QUuid id;
    QString name; // file name of its last known place
    std::optional<qint64> size;
    std::optional<PlistDate> modified;
    std::optional<PlistDate> created;
};

// The verdict for one target.
struct Match {
    enum class Kind { byName, several, renamed, alreadyInCatalog, notFound };
    Kind kind = Kind::notFound;
    // One path for byName and alreadyInCatalog; ascending for several and renamed.
    QStringList paths;

    static Match byName(const QString& path) { return { Kind::byName, { path } }; }
    static Match several(QStringList paths) { return { Kind::several, std::move(paths) }; }
    static Match renamed(QStringList paths) { return { Kind::renamed, std::move(paths) }; }
    static Match alreadyInCatalog(const QString& path) { return { Kind::alreadyInCatalog, { path } }; }
    static Match notFound() { return {}; }

    bool operator==(const Match&) const = default;
};

// Scans 200 counted entries between two looks at the stop flag.
constexpr int kCheckpointEvery = 200;

// What a scan found, and how many folders it could not read: those it could
// not open or list to the end, the chosen folder among them, and those that
// went away while it was inside them.
struct Scan {
    QList<Candidate> found;
    int unreadableFolders = 0;
};

// Lists the files under `root` whose lower-case extension is in `extensions`,
// in the order the walk meets them. Hidden and system entries are skipped with
// what lies below them, packages are not entered, unreadable folders are passed
// over and counted. `progress` gets the number found so far at every checkpoint
// and at the end, on the scanning thread; a set stop flag ends the walk at the
// next checkpoint with what was found until then. A root that cannot be read
// gives nothing and no progress. Holds a few descriptors however deep the tree
// is. Touches the disk: background only.
Scan list(const QString& root, const QSet<QString>& extensions, const StopFlag& stop,
    const std::function<void(int count)>& progress);

// The name as matching compares it: precomposed, then lower-cased.
QString nameKey(const QString& name);

// Exactly one verdict per target. `inCatalog` holds the canonical paths that
// must not be offered.
QHash<QUuid, Match> match(
    const QList<Target>& targets, const QList<Candidate>& candidates, const QSet<QString>& inCatalog);

// The report shown before the review: what was found of `total` items in the
// folder, `sameDrive` of them already found by identity (not in `verdicts`),
// and how many folders the scan could not read.
QString summary(const QHash<QUuid, Match>& verdicts, int total, int sameDrive, const QString& folder,
    int unreadableFolders);

// Ascending path order: by Unicode scalar values of the precomposed texts.
bool pathBefore(const QString& a, const QString& b);

} // namespace LocateMissing
} // namespace vt
