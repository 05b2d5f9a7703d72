/*
 * Stores one catalog's unfinished add as a small binary property list and decides, when a catalog
 * opens, between that copy and the saved one. Writing wraps the record in an entry with a time,
 * and reading gives an entry back only if every step succeeds. `pick` compares the entry's time
 * with the saved record's, so the stamp set on each change settles which is taken.
 */
#include "adding/AddRecordStore.h"

#include "platform/AppFolders.h"
#include "platform/BinaryPlist.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vt::AddRecordStore {

namespace {

// A record never stamped counts from its start.
double lastTouched(const UnfinishedAdd& record)
{
    return (record.updated ? *record.updated : record.started).secondsSince2001;
}

} // namespace

PlistValue Entry::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("record"), record);
    writer.field(QStringLiteral("updated"), updated);
    return writer.result();
}

Decoded<Entry> Entry::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "AddRecordStore.Entry");
    Entry entry;
    reader.field(QStringLiteral("record"), entry.record);
    reader.field(QStringLiteral("updated"), entry.updated);
    return reader.finish(std::move(entry));
}

QString folder()
{
    static const QString made = AppFolders::dataFolder() + QStringLiteral("/Unfinished Adds");
    return made;
}

QString filePath(const QString& catalogID)
{
    // A slash in the identifier would otherwise name a subfolder: "a/b:c" gives "a_b_c.plist".
    QString name = catalogID;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + name + QStringLiteral(".plist");
}

std::optional<Entry> read(const QString& catalogID)
{
    const RegularFile regular = RegularFile::open(filePath(catalogID));
    QFile file;
    if (!regular.attach(file))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Other property list forms are refused before parsing.
    if (!BinaryPlist::looksBinary(bytes))
        return std::nullopt;
    QString error;
    const PlistValue root = BinaryPlist::read(bytes, &error);
    if (!error.isEmpty())
        return std::nullopt;
    Decoded<Entry> decoded = Entry::fromPlist(root);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

bool write(const std::optional<UnfinishedAdd>& record, const QString& catalogID, const QDateTime& now)
{
    Entry entry;
    entry.record = record;
    // A record's own stamp wins over `now`, so writing it again does not make it look newer. A
    // cleared record has no stamp and takes `now`.
    entry.updated = record && record->updated ? *record->updated : PlistDate::fromDateTime(now);
    const QByteArray bytes = BinaryPlist::write(entry.toPlist());
    if (bytes.isEmpty())
        return false;
    QDir().mkpath(folder());
    QSaveFile file(filePath(catalogID));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // After a short write the previous mirror stays in place.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void remove(const QString& catalogID)
{
    QFile::remove(filePath(catalogID));
}

std::optional<UnfinishedAdd> pick(
    const std::optional<UnfinishedAdd>& saved, const std::optional<Entry>& local)
{
    if (!local)
        return saved;
    // The mirror's record may itself be none. That answer counts too: one cleared at 500 beats a
    // saved record last touched at 490, and no add is offered.
    if (!saved)
        return local->record;
    // Ties go to the mirror: it is written after the save it matches.
    if (local->updated.secondsSince2001 >= lastTouched(*saved))
        return local->record;
    return saved;
}

} // namespace vt::AddRecordStore
