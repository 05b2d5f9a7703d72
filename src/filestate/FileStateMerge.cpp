/*
 * Turns the verdicts of one check run into the new record of each item's state and into a short
 * message about what changed outside the application. merge builds the new sets and notes first,
 * from old verdicts and new ones, then derives the unavailable paths from them, and last compares
 * old and new through Known to fill the counters of Outside. Outside values can be added together,
 * so the counts of several runs can end in one message. Nothing here touches the disk or keeps
 * state between calls: the result depends on the arguments, and on the default locale for the way
 * numbers are written.
 */
#include "filestate/FileStateMerge.h"

#include "filestate/FileStateWords.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace vt::FileStateMerge {

namespace {

// Digits are grouped as the default locale does it, so 1234 reads "1,234" in US English.
QString counted(qint64 count)
{
    return QLocale().toString(count);
}

// Long names keep their start and their end.
QString shortened(const QString& name)
{
    if (name.size() <= 40)
        return name;
    // 19 characters, the ellipsis and 20 characters make exactly 40, so a shortened name is never
    // longer than the longest name left whole. The end is kept because it holds the file
    // extension.
    return name.left(19) + QStringLiteral("…") + name.right(20);
}

QString quoted(const QString& name)
{
    return QStringLiteral("“") + shortened(name) + QStringLiteral("”");
}

QString files(qint64 count)
{
    return count == 1 ? QStringLiteral("1 file") : counted(count) + QStringLiteral(" files");
}

} // namespace

// Counts changes of files only. Drives coming and going stay out, so callers that need to know
// whether there is anything to tell must use isEmpty instead.
qint64 Outside::changes() const
{
    return renamed + moved + trashed + replaced + deleted + putBack + changedByApp;
}

// Names survive only while the sum stands for a single file change. With one change here and none
// in the other, the name comes from whichever side has it; with 1 + 1 both names are dropped,
// since the message can then give only counts.
void Outside::add(const Outside& other)
{
    // This test has to run before the counters below are added: afterwards changes() would already
    // include the other side, and a single change would be counted twice.
    if (changes() + other.changes() == 1) {
        oneName = oneName ? oneName : other.oneName;
        oneNewName = oneNewName ? oneNewName : other.oneNewName;
    } else {
        oneName.reset();
        oneNewName.reset();
    }
    renamed += other.renamed;
    moved += other.moved;
    trashed += other.trashed;
    replaced += other.replaced;
    deleted += other.deleted;
    putBack += other.putBack;
    changedByApp += other.changedByApp;
    // A drive present on both sides gets the sum of its counts; a drive new to this side starts
    // from zero, because operator[] inserts a default value.
    for (auto it = other.disconnected.cbegin(); it != other.disconnected.cend(); ++it)
        disconnected[it.key()] += *it;
    for (auto it = other.connected.cbegin(); it != other.connected.cend(); ++it)
        connected[it.key()] += *it;
}

bool Outside::isEmpty() const
{
    return changes() == 0 && disconnected.isEmpty() && connected.isEmpty();
}

// Works on a copy and only ever raises a count. If 3 items were newly found offline on a drive for
// which itemsOnDrive answers 120, the message speaks of 120 files; an answer of 0 leaves the 3.
// Connected drives keep their counts as they are.
Outside Outside::withDriveTotals(const std::function<qint64(const QString& drive)>& itemsOnDrive) const
{
    Outside totals = *this;
    for (auto it = totals.disconnected.begin(); it != totals.disconnected.end(); ++it)
        *it = std::max(*it, itemsOnDrive(it.key()));
    return totals;
}

// Picks the most specific wording the counts allow: a sentence with the file's name for one lone
// change, a sentence with a count for one kind of change, a list for several kinds. Drive
// sentences follow. An empty Outside gives an empty string.
QString Outside::message() const
{
    if (changes() == 1 && disconnected.isEmpty() && connected.isEmpty() && oneName) {
        const QString name = quoted(*oneName);
        // A rename without its new name matches none of the cases here and falls through to the
        // counted wording, "1 file renamed outside Vantorelle".
        if (renamed == 1 && oneNewName)
            return name + QStringLiteral(" renamed to ") + quoted(*oneNewName)
                + QStringLiteral(" outside Vantorelle");
        if (moved == 1)
            return name + QStringLiteral(" moved outside Vantorelle");
        if (trashed == 1)
            return name + QStringLiteral(" moved to the Trash outside Vantorelle");
        if (replaced == 1)
            return name + QStringLiteral(" replaced outside Vantorelle");
        if (deleted == 1)
            return name + QStringLiteral(" cannot be found: moved or deleted outside Vantorelle");
        if (putBack == 1)
            return name + QStringLiteral(" put back outside Vantorelle");
        if (changedByApp == 1)
            return name + QStringLiteral(" changed by another app");
    }
    // The order of this table is the order in the message. Changes by another app are held apart
    // because their wording does not end in "outside Vantorelle".
    QList<QPair<qint64, QString>> kinds;
    for (const auto& [count, words] : { QPair<qint64, QString> { renamed, QStringLiteral("renamed") },
             QPair<qint64, QString> { moved, QStringLiteral("moved") },
             QPair<qint64, QString> { trashed, QStringLiteral("moved to the Trash") },
             QPair<qint64, QString> { replaced, QStringLiteral("replaced") },
             QPair<qint64, QString> { deleted, QStringLiteral("not found") },
             QPair<qint64, QString> { putBack, QStringLiteral("put back") } })
        if (count > 0)
            kinds.append({ count, words });
    QStringList lines;
    const qint64 byApp = changedByApp;
    if (kinds.isEmpty() && byApp > 0) {
        lines << counted(byApp) + QStringLiteral(" file") + (byApp == 1 ? QString() : QStringLiteral("s"))
                + QStringLiteral(" changed by another app");
    } else if (kinds.size() == 1 && byApp == 0) {
        const auto& [count, words] = kinds.first();
        // The comparison relies on the exact text in the table above; changing the words in one
        // place only would send missing files to the generic sentence.
        if (words == QLatin1String("not found"))
            lines << files(count) + QStringLiteral(" cannot be found: moved or deleted outside Vantorelle");
        else
            lines << counted(count) + QStringLiteral(" file") + (count == 1 ? QString() : QStringLiteral("s"))
                    + QLatin1Char(' ') + words + QStringLiteral(" outside Vantorelle");
    } else if (!kinds.isEmpty()) {
        // Two or more kinds share one line, such as "Outside Vantorelle: 2 renamed, 1 put back, 3
        // changed by another app".
        if (byApp > 0)
            kinds.append({ byApp, QStringLiteral("changed by another app") });
        QStringList parts;
        for (const auto& [count, words] : std::as_const(kinds))
            parts << counted(count) + QLatin1Char(' ') + words;
        lines << QStringLiteral("Outside Vantorelle: ") + parts.join(QStringLiteral(", "));
    }
    // QMap keeps its drives in code-point order of their names.
    for (auto it = disconnected.cbegin(); it != disconnected.cend(); ++it)
        lines << QStringLiteral("The drive “") + it.key() + QStringLiteral("” is not connected. ")
                + files(*it) + QStringLiteral(" on it will be available again when it is reconnected.");
    for (auto it = connected.cbegin(); it != connected.cend(); ++it)
        lines << QStringLiteral("Drive connected: ") + it.key() + QStringLiteral(" (")
                + (*it == 1 ? QStringLiteral("1 item") : counted(*it) + QStringLiteral(" items"))
                + QLatin1Char(')');
    return lines.join(QStringLiteral(" · "));
}

namespace {

// The same name can be stored composed or decomposed, as "é" in one code point or as "e" with a
// combining accent. Comparing in form C keeps such a difference from counting as a move or a
// rename. The plain comparison first spares equal strings the normalization.
bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The result has no trailing slash. A file directly under "/" and a name without any slash both
// give an empty folder.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// Counts one item's change of verdict; true when it counted a change of the
// file itself (not only a drive coming or going), the kind a one-file message
// names.
bool countTransition(const Known& before, const Known& after, Outside& outside)
{
    using K = Known::Kind;
    // A drive's return is counted apart from what happened to the file: offline before and
    // replaced now adds to both connected and replaced.
    if (before.kind == K::offline) {
        // A file whose drive came back but is gone counts nothing at all.
        if (after.kind == K::missing)
            return false;
        outside.connected[before.drive] += 1;
    }
    switch (after.kind) {
    case K::offline:
        outside.disconnected[after.drive] += 1;
        return false;
    case K::missing:
        ++outside.deleted;
        return true;
    case K::replaced:
        ++outside.replaced;
        return true;
    case K::inTrash:
        ++outside.trashed;
        return true;
    case K::changed:
        ++outside.changedByApp;
        return true;
    // Moving to cloud-only storage does not count as a change, whatever the item was before.
    case K::cloudOnly:
        return false;
    case K::present:
        // Only a file that had been missing, replaced or in the Trash can be put back. Coming from
        // offline, cloud-only or changed, it is simply present again.
        if (before.kind == K::missing || before.kind == K::replaced || before.kind == K::inTrash) {
            ++outside.putBack;
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

// The drive name matters only between two offline verdicts: an item offline on a different drive
// than before counts as a change.
bool Known::operator==(const Known& other) const
{
    if (kind != other.kind)
        return false;
    return kind != Kind::offline || sameText(drive, other.drive);
}

// The order decides when an id is recorded in more than one place: missing wins over replaced, and
// both win over a note. An id recorded nowhere is present. The `changed` set yields replaced,
// while a note of kind changed yields changed; the two must not be mixed up.
Known Known::of(const QUuid& id, const QSet<QUuid>& missing, const QSet<QUuid>& changed,
    const QHash<QUuid, FileNote>& notes)
{
    if (missing.contains(id))
        return { Kind::missing, {} };
    if (changed.contains(id))
        return { Kind::replaced, {} };
    const auto note = notes.constFind(id);
    if (note == notes.constEnd())
        return { Kind::present, {} };
    switch (note->kind) {
    case FileNote::Kind::cloudOnly:
        return { Kind::cloudOnly, {} };
    case FileNote::Kind::inTrash:
        return { Kind::inTrash, {} };
    case FileNote::Kind::changed:
        return { Kind::changed, {} };
    case FileNote::Kind::offline:
        return { Kind::offline, note->driveName };
    }
    return { Kind::present, {} };
}

// The steps depend on their order: moved items must be known before verdicts are applied, and the
// sets and notes must be complete before the unavailable paths and the outside changes are derived
// from them.
Result merge(const QHash<QUuid, FileState>& states, const QHash<QUuid, QString>& checkedPaths, bool scoped,
    const QList<NowItem>& now, const QSet<QUuid>& oldMissing, const QSet<QUuid>& oldChanged,
    const QHash<QUuid, FileNote>& oldNotes, const QSet<QUuid>& checkedBefore)
{
    Result result;

    // 1. Items whose path changed while the run looked at them.
    for (const NowItem& item : now) {
        const auto checked = checkedPaths.constFind(item.id);
        // The verdict was reached for the old path and says nothing about the new one, so such an
        // item is left out of this run's verdicts, counts and checked set.
        if (checked != checkedPaths.constEnd() && !sameText(item.path, *checked))
            result.moved.insert(item.id);
    }

    // 2. A scoped run speaks only for the items it checked.
    if (scoped) {
        for (const QUuid& id : oldMissing)
            if (!checkedPaths.contains(id))
                result.missing.insert(id);
        for (const QUuid& id : oldChanged)
            if (!checkedPaths.contains(id))
                result.changed.insert(id);
        for (auto it = oldNotes.cbegin(); it != oldNotes.cend(); ++it)
            if (!checkedPaths.contains(it.key()))
                result.notes.insert(it.key(), *it);
    }

    // 3. This run's verdicts.
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const QUuid& id = it.key();
        if (result.moved.contains(id))
            continue;
        switch (it->kind) {
        case FileState::Kind::moved:
        case FileState::Kind::rebased:
            // The payload is the path where the file was found. The item gets no other record, so
            // it reads as present from now on.
            result.follows.insert(id, it->payload);
            break;
        case FileState::Kind::inTrash:
            result.notes.insert(id, FileNote::inTrash());
            break;
        case FileState::Kind::offline:
            result.notes.insert(id, FileNote::offline(it->payload));
            break;
        // Nothing is stored, because having no record is what being present means.
        case FileState::Kind::present:
            break;
        case FileState::Kind::cloudOnly:
            result.notes.insert(id, FileNote::cloudOnly());
            break;
        case FileState::Kind::replaced:
            result.changed.insert(id);
            break;
        case FileState::Kind::missing:
            result.missing.insert(id);
            break;
        case FileState::Kind::changed:
            result.notes.insert(id, FileNote::changed());
            break;
        case FileState::Kind::searching:
            // The check run keeps such items out of its verdicts.
            break;
        }
    }

    // 4. Items that moved meanwhile keep what they had.
    for (const QUuid& id : std::as_const(result.moved)) {
        if (oldMissing.contains(id))
            result.missing.insert(id);
        if (oldChanged.contains(id))
            result.changed.insert(id);
        const auto note = oldNotes.constFind(id);
        if (note != oldNotes.constEnd())
            result.notes.insert(id, *note);
    }

    // 5.
    QList<QPair<QUuid, QString>> pairs;
    pairs.reserve(now.size());
    for (const NowItem& item : now)
        pairs.append({ item.id, item.path });
    // Uses the paths the items have now, not the ones checked, so reasons kept for moved items are
    // found under their new path.
    result.unreachable = unreachableMap(pairs, result.missing, result.changed, result.notes);

    // 6. What changed outside the application since the last run.
    for (auto it = checkedPaths.cbegin(); it != checkedPaths.cend(); ++it) {
        const QUuid& id = it.key();
        if (result.moved.contains(id))
            continue;
        result.checked.insert(id);
        const auto follow = result.follows.constFind(id);
        if (follow != result.follows.constEnd()) {
            // The folder alone decides here, for moved and rebased verdicts alike. From "/a/x.jpg"
            // to "/a/y.jpg" is a rename; to "/b/x.jpg" or "/b/y.jpg" it is a move, and the new
            // name is not kept.
            if (!sameText(folderOf(*follow), folderOf(*it))) {
                ++result.outside.moved;
                result.outside.oneName = nameOf(*it);
            } else {
                ++result.outside.renamed;
                result.outside.oneName = nameOf(*it);
                result.outside.oneNewName = nameOf(*follow);
            }
            continue;
        }
        // The first check of an item has no earlier verdict to compare with, so a file found
        // missing then is recorded but not announced. Followed files are counted above even on
        // their first check.
        if (!checkedBefore.contains(id))
            continue;
        const Known after = Known::of(id, result.missing, result.changed, result.notes);
        const Known before = Known::of(id, oldMissing, oldChanged, oldNotes);
        if (before == after)
            continue;
        // Only a counted change names its file: a one-file message must name
        // the file it speaks of, not one whose change counted nothing.
        if (countTransition(before, after, result.outside))
            result.outside.oneName = nameOf(*it);
    }

    // 7.
    for (const NowItem& item : now)
        if (item.declined && checkedPaths.contains(item.id) && !states.contains(item.id))
            result.clearDeclined.insert(item.id);

    return result;
}

// Maps each path that cannot be used to the reason shown for it. Paths that are missing from the
// map are usable. When two items share a path, the later one with a reason sets it.
QHash<QString, QString> unreachableMap(const QList<QPair<QUuid, QString>>& pairs, const QSet<QUuid>& missing,
    const QSet<QUuid>& changed, const QHash<QUuid, FileNote>& notes)
{
    QHash<QString, QString> reasons;
    // With nothing missing or replaced and only cloud-only or changed notes, no item can have a
    // reason, so the walk over all pairs is skipped.
    if (missing.isEmpty() && changed.isEmpty()) {
        bool usable = true;
        for (const FileNote& note : notes)
            if (note.kind != FileNote::Kind::cloudOnly && note.kind != FileNote::Kind::changed) {
                usable = false;
                break;
            }
        if (usable)
            return reasons;
    }
    reasons.reserve(std::min(pairs.size(), missing.size() + changed.size() + notes.size()));
    for (const auto& [id, path] : pairs) {
        const auto note = notes.constFind(id);
        const std::optional<QString> reason = unavailableReason(missing.contains(id), changed.contains(id),
            note == notes.constEnd() ? std::nullopt : std::optional<FileNote>(*note));
        if (reason)
            reasons.insert(path, *reason);
    }
    return reasons;
}

// Must stay in step with unavailableReason, which gives a reason in exactly these cases. A null
// note means the item has none.
bool unusable(bool missing, bool changed, const FileNote* note)
{
    return missing || changed
        || (note && (note->kind == FileNote::Kind::inTrash || note->kind == FileNote::Kind::offline));
}

// The first match wins, in the same order as Known::of, so a missing file with an offline note is
// reported as not found. Cloud-only and changed notes give no reason: those files stay usable.
std::optional<QString> unavailableReason(bool missing, bool changed, const std::optional<FileNote>& note)
{
    if (missing)
        return FileStateWords::notFound();
    if (changed)
        return FileStateWords::replaced();
    if (note && note->kind == FileNote::Kind::inTrash)
        return FileStateWords::inTrash();
    if (note && note->kind == FileNote::Kind::offline)
        return FileStateWords::driveNotConnected(note->driveName);
    return std::nullopt;
}

} // namespace vt::FileStateMerge
