/*
 * Remembers the size and modification time that files had right after the application wrote them,
 * and tells from this whether a file is still as it was left. Noting and asking both take the lock
 * first, then load the record on first use, and both put the path through the same canonical form,
 * so that the keys agree. The memory copy answers the questions; the property list on disk carries
 * it to the next run.
 */
#include "filestate/OwnWrites.h"

#include "platform/AppFolders.h"
#include "platform/BinaryPlist.h"
#include "platform/DurableWrite.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vt {

OwnWrites::OwnWrites(QString file)
    : m_file(std::move(file))
{
}

OwnWrites& OwnWrites::shared()
{
    static OwnWrites record(AppFolders::dataFolder() + QStringLiteral("/Own Writes.plist"));
    return record;
}

QByteArray OwnWrites::encode(const Map& entries)
{
    PlistValue::Dictionary root;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        PlistValue::Dictionary entry;
        entry.insert(QStringLiteral("size"), PlistValue(qint64(it->size)));
        entry.insert(QStringLiteral("modified"), PlistValue(it->modified));
        entry.insert(QStringLiteral("noted"), PlistValue(it->noted));
        root.insert(it.key(), PlistValue(entry));
    }
    return BinaryPlist::write(PlistValue(root));
}

OwnWrites::Map OwnWrites::decode(const QByteArray& bytes)
{
    Map entries;
    const PlistValue root = BinaryPlist::read(bytes);
    if (!root.isDictionary())
        return entries;
    const PlistValue::Dictionary all = root.toDictionary();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const PlistValue size = it->value(QStringLiteral("size"));
        const PlistValue modified = it->value(QStringLiteral("modified"));
        const PlistValue noted = it->value(QStringLiteral("noted"));
        // One damaged entry costs only itself, not the whole record.
        if (!it->isDictionary() || !size.isInteger() || size.isBigUnsigned() || !modified.isReal()
            || !noted.isReal())
            continue;
        entries.insert(it.key(), Entry { size.toInt64(), modified.toDouble(), noted.toDouble() });
    }
    return entries;
}

void OwnWrites::loadLocked()
{
    // An empty map counts as loaded too, so a file that is absent or does not open is not tried
    // again on later calls.
    if (m_cache)
        return;
    QFile file(m_file);
    m_cache = file.open(QIODevice::ReadOnly) ? decode(file.readAll()) : Map {};
}

void OwnWrites::note(const QList<QPair<QString, FileStamp>>& written, double now)
{
    std::lock_guard guard(m_lock);
    loadLocked();
    Map entries = *m_cache;
    for (const auto& [path, stamp] : written)
        entries.insert(PathText::canonical(path), Entry { stamp.size, stamp.modified, now });
    // The iterator moves on by itself when an entry goes, since erase returns the next one. An
    // entry noted exactly 7776000 s ago is dropped; one with a time later than `now` gives a
    // negative age and stays.
    for (auto it = entries.begin(); it != entries.end();) {
        if (now - it->noted < kMaxAgeSeconds)
            ++it;
        else
            it = entries.erase(it);
    }
    // Over the limit the newest notes win: of 50,003 entries the three with the oldest times go.
    // Among equal times the hash order decides.
    if (entries.size() > kMaxEntries) {
        QList<QPair<QString, Entry>> ordered;
        ordered.reserve(entries.size());
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            ordered.append({ it.key(), *it });
        std::stable_sort(ordered.begin(), ordered.end(),
            [](const auto& a, const auto& b) { return a.second.noted > b.second.noted; });
        ordered.resize(kMaxEntries);
        entries.clear();
        for (const auto& [key, entry] : std::as_const(ordered))
            entries.insert(key, entry);
    }
    // Memory is updated before the disk is touched, so neither an empty encoding nor a failed
    // write loses the new notes for this run.
    m_cache = entries;
    const QByteArray bytes = encode(entries);
    if (bytes.isEmpty())
        return;
    AppFolders::ensureFolder(QFileInfo(m_file).absolutePath());
    DurableWrite::writeFile(m_file, bytes);
}

bool OwnWrites::isOwn(const QString& path, const FileStamp& current)
{
    std::lock_guard guard(m_lock);
    loadLocked();
    const auto found = m_cache->constFind(PathText::canonical(path));
    if (found == m_cache->constEnd())
        return false;
    // The bound is inclusive: 1000.0 against 1001.0 still matches, 1001.5 does not.
    return found->size == current.size && std::abs(found->modified - current.modified) <= 1.0;
}

} // namespace vt
