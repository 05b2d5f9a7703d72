/*
 * Keeps the record of an add that was interrupted: its sources, which of them are done, and its
 * conversion to and from a plist. pending() and resolved() tell what is left and where it lies
 * now, notYetAdded() looks through such places for files the catalog lacks, and merge(),
 * markDone() and afterSave() move the record along. pick() chooses between the saved record and
 * the local mirror.
 */
#include "adding/UnfinishedAdd.h"

#include "adding/AddRecordStore.h"
#include "metadata/SystemFiles.h"
#include "platform/Bookmark.h"
#include "platform/FilePackage.h"
#include "platform/PathText.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace vt {

namespace {

// Follows links, unlike the walk below. Any failure of stat counts as absent, and isFolder is then
// left untouched.
bool exists(const QString& path, bool* isFolder = nullptr)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (isFolder)
        *isFolder = S_ISDIR(info.st_mode);
    return true;
}

// A record that was never updated counts from its start.
double lastTouched(const UnfinishedAdd& record)
{
    return (record.updated ? *record.updated : record.started).secondsSince2001;
}

// Depth first, names in byte order within a folder. Links are not followed
// and are not regular files.
bool walk(const QString& folder, const QSet<QString>& catalogPaths,
    const std::function<bool(const QString&)>& addable, const std::function<bool()>& stop, QStringList& found)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened adds nothing and does not end the walk; false is kept for a
    // stop that was asked for, and passes up through every level.
    if (!dir)
        return true;
    // The names are read in full and the folder closed before any subfolder is entered, so this
    // walk holds one directory open at a time however deep it goes.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const QByteArray& raw : names) {
        if (stop && stop())
            return false;
        const QString name = QFile::decodeName(raw);
        // Hidden entries, and everything the system keeps, with what is below.
        if (name.startsWith(QLatin1Char('.')) || SystemFiles::isSystem(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // A package is passed over whole: it is neither entered nor offered as a file.
            if (FilePackage::isPackage(path))
                continue;
            if (!walk(path, catalogPaths, addable, stop, found))
                return false;
            continue;
        }
        if (!S_ISREG(info.st_mode))
            continue;
        // The catalog's paths must be canonical for this test to match, while the path listed is
        // the one built from the root. The canonical form is worked out only for files that are
        // addable.
        if (addable(path) && !catalogPaths.contains(PathText::canonical(path)))
            found.append(path);
    }
    return true;
}

} // namespace

QList<UnfinishedAdd::Source> UnfinishedAdd::pending() const
{
    QList<Source> left;
    // A source without a done value counts as not done.
    for (const Source& source : sources)
        if (!source.done.value_or(false))
            left.append(source);
    return left;
}

// Gives one answer for each pending source, in their order; the path stays empty when neither the
// bookmark nor the recorded path leads to something that exists.
QList<UnfinishedAdd::Found> UnfinishedAdd::resolved() const
{
    QList<Found> answers;
    for (const Source& source : pending()) {
        Found found { source, std::nullopt, source.isFolder };
        if (source.bookmark) {
            bool isFolder = false;
            // The bookmark goes before the recorded path. If the record says /a/x and the bookmark
            // resolves to an existing /b/x, the answer is /b/x and its kind is read from the disk;
            // the source inside the answer still says /a/x, which is the path markDone() compares.
            if (const auto at = Bookmark::resolve(*source.bookmark); at && exists(at->path, &isFolder)) {
                found.path = PathText::canonical(at->path);
                found.isFolder = isFolder;
            }
        }
        if (!found.path && exists(source.path)) {
            found.path = source.path;
            found.isFolder = source.isFolder;
        }
        answers.append(found);
    }
    return answers;
}

// Takes over only the other record's sources; the added count and the times stay as they are here.
void UnfinishedAdd::merge(const UnfinishedAdd& other)
{
    for (const Source& incoming : other.sources) {
        const auto known = std::find_if(sources.begin(), sources.end(),
            [&](const Source& source) { return source.path == incoming.path; });
        if (known == sources.end()) {
            sources.append(incoming);
            continue;
        }
        // A source named again is pending again, even if it was done. Its own bookmark is kept,
        // and the incoming one only fills a gap.
        known->done.reset();
        if (!known->bookmark)
            known->bookmark = incoming.bookmark;
    }
    // Cleared here as in markDone(), so that no total outlives a change to the sources.
    total.reset();
}

// Paths are compared exactly with the recorded ones, and a path that matches none is ignored. Done
// sources stay in the list until afterSave() leaves them out.
void UnfinishedAdd::markDone(const QSet<QString>& paths)
{
    for (Source& source : sources)
        if (paths.contains(source.path))
            source.done = true;
    total.reset();
}

std::optional<UnfinishedAdd> UnfinishedAdd::pick(
    const std::optional<UnfinishedAdd>& saved, const std::optional<AddRecordStore::Entry>& local)
{
    if (!local)
        return saved;
    if (!saved)
        return local->record;
    // Ties go to the mirror: it is written after the save it matches.
    if (local->updated.secondsSince2001 >= lastTouched(*saved))
        return local->record;
    return saved;
}

// Keeps the order of the roots. When stopped it returns what was found so far, so a caller that
// needs a complete list must check its own stop condition.
QStringList UnfinishedAdd::notYetAdded(const QStringList& roots, const QSet<QString>& catalogPaths,
    const std::function<bool(const QString& path)>& addable, const std::function<bool()>& stop)
{
    QStringList found;
    for (const QString& root : roots) {
        if (stop && stop())
            return found;
        bool isFolder = false;
        if (!exists(root, &isFolder))
            continue;
        if (isFolder) {
            if (!walk(root, catalogPaths, addable, stop, found))
                return found;
            continue;
        }
        // A file given as a root is not tested for hidden or system names as the walk's entries
        // are; it needs only to be addable and absent from the catalog.
        if (addable(root) && !catalogPaths.contains(PathText::canonical(root)))
            found.append(root);
    }
    return found;
}

namespace {

// Bytes are not among the shared coding's value types.
std::optional<QString> decodeBytes(const PlistValue& stored, std::optional<QByteArray>& out)
{
    if (!stored.isValid())
        return std::nullopt;
    if (!stored.isData())
        return Coding::wrongType("data", stored);
    out = stored.toData();
    return std::nullopt;
}

} // namespace

PlistValue UnfinishedAdd::Source::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("path"), path);
    writer.field(QStringLiteral("isFolder"), isFolder);
    writer.field(QStringLiteral("done"), done);
    PlistValue::Dictionary dictionary = writer.result().toDictionary();
    if (bookmark)
        dictionary.insert(QStringLiteral("bookmark"), *bookmark);
    return dictionary;
}

Decoded<UnfinishedAdd::Source> UnfinishedAdd::Source::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "UnfinishedAdd.Source");
    Source source;
    reader.field(QStringLiteral("path"), source.path);
    reader.field(QStringLiteral("isFolder"), source.isFolder);
    reader.field(QStringLiteral("done"), source.done);
    Decoded<Source> decoded = reader.finish(std::move(source));
    // The bookmark is looked up only once the other fields have decoded; a value of the wrong type
    // there fails the whole source instead of being dropped.
    if (!decoded)
        return decoded;
    Source result = std::move(decoded).value();
    if (auto why = decodeBytes(stored.value(QStringLiteral("bookmark")), result.bookmark))
        return DecodeError { QStringLiteral("UnfinishedAdd.Source: bookmark: %1").arg(*why) };
    return result;
}

// Works on a copy and leaves this record unchanged. Of three sources with two done, the result
// holds the third; with all three done there is no record left to keep.
std::optional<UnfinishedAdd> UnfinishedAdd::afterSave() const
{
    UnfinishedAdd left = *this;
    left.sources.removeIf([](const Source& source) { return source.done.value_or(false); });
    if (left.sources.isEmpty())
        return std::nullopt;
    return left;
}

PlistValue UnfinishedAdd::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("sources"), sources);
    writer.field(QStringLiteral("added"), added);
    writer.field(QStringLiteral("total"), total);
    writer.field(QStringLiteral("started"), started);
    writer.field(QStringLiteral("updated"), updated);
    return writer.result();
}

// The keys must stay the same as those toPlist() writes, or records stored earlier no longer
// decode to the same fields.
Decoded<UnfinishedAdd> UnfinishedAdd::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "UnfinishedAdd");
    UnfinishedAdd record;
    reader.field(QStringLiteral("sources"), record.sources);
    reader.field(QStringLiteral("added"), record.added);
    reader.field(QStringLiteral("total"), record.total);
    reader.field(QStringLiteral("started"), record.started);
    reader.field(QStringLiteral("updated"), record.updated);
    return reader.finish(std::move(record));
}

} // namespace vt
