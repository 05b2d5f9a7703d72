/*
 * Tracks which roots of an add are still to be done, finds them again on disk, and converts the
 * record to and from a property list. A source counts as pending until its done flag is true; an
 * unset flag means the same as false. The path text identifies a source, so merge() and markDone()
 * compare it exactly. Both also drop the total, because it no longer fits the changed set of
 * sources. afterSave() then leaves out what is done and gives nothing once no source remains.
 */
#include "library/UnfinishedAdd.h"

#include "library/ImageAsset.h"
#include "platform/Bookmark.h"
#include "platform/PathPresence.h"
#include "platform/PathText.h"

#include <algorithm>

namespace vt {

namespace {

} // namespace

QList<UnfinishedAdd::Source> UnfinishedAdd::pending() const
{
    QList<Source> left;
    for (const Source& source : sources)
        if (!source.done.value_or(false))
            left.append(source);
    return left;
}

QList<UnfinishedAdd::Found> UnfinishedAdd::resolved() const
{
    QList<Found> answers;
    for (const Source& source : pending()) {
        // Starts as "not found" with the recorded folder flag, so a source that cannot be reached
        // still yields an answer and the result matches pending() one to one.
        Found found { source, std::nullopt, source.isFolder };
        if (source.bookmark) {
            bool isFolder = false;
            // The bookmark comes first because it can lead to an item that has been moved or
            // renamed since. The folder flag is then taken from the disk, not from the record.
            if (const auto at = Bookmark::resolve(*source.bookmark);
                at && PathPresence::reaches(at->path, &isFolder)) {
                found.path = PathText::canonical(at->path);
                found.isFolder = isFolder;
            }
        }
        // Reached without a bookmark, or when it does not resolve or its target cannot be reached.
        if (!found.path && PathPresence::reaches(source.path)) {
            found.path = source.path;
            found.isFolder = source.isFolder;
        }
        answers.append(found);
    }
    return answers;
}

void UnfinishedAdd::merge(const UnfinishedAdd& other)
{
    for (const Source& incoming : other.sources) {
        // The search covers sources appended earlier in this loop, so a path that occurs twice in
        // the other record is added once.
        const auto known = std::find_if(sources.begin(), sources.end(),
            [&](const Source& source) { return source.path == incoming.path; });
        if (known == sources.end()) {
            sources.append(incoming);
            continue;
        }
        // The known root is to be gone through again, even if it was done here or in the other
        // record.
        known->done.reset();
        if (!known->bookmark)
            known->bookmark = incoming.bookmark;
    }
    total.reset();
}

void UnfinishedAdd::markDone(const QSet<QString>& paths)
{
    for (Source& source : sources)
        if (paths.contains(source.path))
            source.done = true;
    total.reset();
}

namespace {

// Bytes are not among the shared coding's value types.
std::optional<QString> decodeBytes(const PlistValue& stored, std::optional<QByteArray>& out)
{
    // A missing value is no error: the result stays unset. The returned text is the reason of a
    // failure, and none means success.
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
    // Written only when present, so that reading the record back gives an unset bookmark again.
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
    // Errors of the plain fields are reported before the bookmark is looked at.
    if (!decoded)
        return decoded;
    Source result = std::move(decoded).value();
    if (auto why = decodeBytes(stored.value(QStringLiteral("bookmark")), result.bookmark))
        return DecodeError { QStringLiteral("UnfinishedAdd.Source: bookmark: %1").arg(*why) };
    return result;
}

std::optional<UnfinishedAdd> UnfinishedAdd::afterSave() const
{
    UnfinishedAdd left = *this;
    left.sources.removeIf([](const Source& source) { return source.done.value_or(false); });
    // Also the answer for a record that had no sources to begin with.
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

qint64 UnfinishedAdd::itemsUnderPending(const QList<ImageAsset>& items) const
{
    QStringList folders;
    QSet<QString> files;
    for (const Source& source : sources) {
        if (source.done.value_or(false))
            continue;
        // The closing slash keeps the match to whole folder names: "/a/b" becomes "/a/b/", which
        // fits "/a/b/x.jpg" but not "/a/bc/x.jpg".
        if (source.isFolder)
            folders.append(
                source.path.endsWith(QLatin1Char('/')) ? source.path : source.path + QLatin1Char('/'));
        else
            files.insert(source.path);
    }
    qint64 count = 0;
    for (const ImageAsset& asset : items) {
        const QString path = PathText::canonical(asset.path());
        bool under = files.contains(path);
        // Stops at the first folder that fits, so an item under two nested pending folders is
        // counted once.
        for (qsizetype i = 0; !under && i < folders.size(); ++i)
            under = path.startsWith(folders[i]);
        if (under)
            ++count;
    }
    return count;
}

bool UnfinishedAdd::hasPending() const
{
    return std::any_of(
        sources.cbegin(), sources.cend(), [](const Source& source) { return !source.done.value_or(false); });
}

} // namespace vt
