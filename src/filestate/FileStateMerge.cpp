#include "filestate/FileStateMerge.h"

#include "filestate/FileStateWords.h"

#include <QLocale>
#include <QStringList>

namespace vt::FileStateMerge {

namespace {

QString counted(qint64 count)
{
    return QLocale().toString(count);
}

// Long names keep their start and their end.
QString shortened(const QString& name)
{
    if (name.size() <= 40)
        return name;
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

qint64 Outside::changes() const
{
    return renamed + moved + trashed + replaced + deleted + putBack + changedByApp;
}

void Outside::add(const Outside& other)
{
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
    for (auto it = other.disconnected.cbegin(); it != other.disconnected.cend(); ++it)
        disconnected[it.key()] += *it;
    for (auto it = other.connected.cbegin(); it != other.connected.cend(); ++it)
        connected[it.key()] += *it;
}

bool Outside::isEmpty() const
{
    return changes() == 0 && disconnected.isEmpty() && connected.isEmpty();
}

Outside Outside::withDriveTotals(const std::function<qint64(const QString& drive)>& itemsOnDrive) const
{
    Outside totals = *this;
    for (auto it = totals.disconnected.begin(); it != totals.disconnected.end(); ++it)
        *it = std::max(*it, itemsOnDrive(it.key()));
    return totals;
}

QString Outside::message() const
{
    if (changes() == 1 && disconnected.isEmpty() && connected.isEmpty() && oneName) {
        const QString name = quoted(*oneName);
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
        if (words == QLatin1String("not found"))
            lines << files(count) + QStringLiteral(" cannot be found: moved or deleted outside Vantorelle");
        else
            lines << counted(count) + QStringLiteral(" file") + (count == 1 ? QString() : QStringLiteral("s"))
                    + QLatin1Char(' ') + words + QStringLiteral(" outside Vantorelle");
    } else if (!kinds.isEmpty()) {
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
