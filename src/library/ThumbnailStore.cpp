/*
 * Keeps encoded pictures by file name in one of three places: bytes in memory (children), a file
 * of a spill folder (spilled), or still unread in the package (onDisk). store() keeps new bytes in
 * memory while they fit under the ceiling, tries the spill folder otherwise, and records each
 * picture as unsaved under a new generation. Lookups by ID try the heic name before the jpg one.
 * Undo takes pictures through keep(), whose package reads wait in a list until startKeptReads()
 * hands them to the pool; callOffRemoval() can put such a picture back until its read is noted as
 * finished.
 */
#include "library/ThumbnailStore.h"

#include "library/SpillFolder.h"
#include "platform/AppTemp.h"
#include "platform/WorkPool.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace vt {

namespace {

// Removes a file or a folder with everything in it; a link is removed itself,
// never followed.
void removeTree(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // lstat describes the link itself, so a link to a folder fails the S_ISDIR test below and is
    // unlinked instead of being walked into.
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(native.constData());
        return;
    }
    const QDir dir(path);
    // rmdir takes only an empty folder, so the contents go first; hidden and system entries must
    // be listed too, or one left behind would keep the folder in place.
    for (const QString& name :
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        removeTree(path + QLatin1Char('/') + name);
    ::rmdir(native.constData());
}

} // namespace

const QString& ThumbnailStore::heic()
{
    static const QString ext = QStringLiteral("heic");
    return ext;
}

const QString& ThumbnailStore::jpg()
{
    static const QString ext = QStringLiteral("jpg");
    return ext;
}

// The names serve as hash keys, so the case matters: a UUID left in lower case would miss the
// stored picture.
QString ThumbnailStore::fileName(const QUuid& id, const QString& ext)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + ext;
}

QString ThumbnailStore::temporaryFolder()
{
    if (const std::optional<QString>& test = AppTemp::testFolder())
        return *test;
    return QDir::tempPath();
}

void ThumbnailStore::removeStaleSpillFolders()
{
    static std::atomic_bool swept { false };
    // exchange gives back the former value, so of several threads arriving together only one sees
    // false and goes on.
    if (swept.exchange(true))
        return;
    const QString folder = temporaryFolder();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    WorkPool::start([folder, now] { removeStale(folder, now); });
}

void ThumbnailStore::removeStale(const QString& folder, const QDateTime& now)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // 86400 seconds are one day. The comparison below is strict: with now at Tuesday 12:00:00, an
    // entry dated Monday 12:00:00 stays and one dated 11:59:59 goes.
    const QDateTime cutOff = now.addSecs(-86400);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(QLatin1String("VT-Thumbnails-"))
            && !name.startsWith(QLatin1String("VT-Previews-")))
            continue;
        // The entry's own date: a link is judged by itself, not by what it names.
        struct stat info { };
        if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &info) == 0
            && !(QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC) < cutOff))
            continue;
        removeTree(entry.absoluteFilePath());
    }
}

ThumbnailStore::ThumbnailStore() = default;

ThumbnailStore::~ThumbnailStore()
{
    m_spill.reset();
    if (!spillFolder)
        return;
    // The task gets its own copy of the path, since the store is gone by the time it may run.
    WorkPool::start([folder = *spillFolder] { removeTree(folder); });
}

std::optional<QByteArray> ThumbnailStore::data(const QString& name) const
{
    const auto it = children.constFind(name);
    if (it != children.constEnd())
        return *it;
    // The spill file comes before the package, because a spilled name can also be in onDisk once
    // it has been saved.
    const auto spill = spilled.constFind(name);
    if (spill != spilled.constEnd())
        return SpillFolder::read(*spill);
    if (onDisk.contains(name) && packageReader)
        if (const Fetch fetch = packageReader(name))
            return fetch();
    return std::nullopt;
}

std::optional<QByteArray> ThumbnailStore::heldData(const QUuid& id) const
{
    for (const QString* ext : { &heic(), &jpg() }) {
        const QString name = fileName(id, *ext);
        if (const auto it = children.constFind(name); it != children.constEnd())
            return *it;
        // The heic picture exists but its bytes are elsewhere. It still is the item's picture, so
        // the jpg name is not tried.
        if (has(name))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ThumbnailStore::Away> ThumbnailStore::away(const QUuid& id) const
{
    for (const QString* ext : { &heic(), &jpg() }) {
        const QString name = fileName(id, *ext);
        if (children.contains(name))
            return std::nullopt;
        // The reader captures a copy of the path, not the store, which lets it run on another
        // thread.
        if (const auto spill = spilled.constFind(name); spill != spilled.constEnd())
            return Away { name, *spill, [file = *spill] { return SpillFolder::read(file); } };
        if (onDisk.contains(name)) {
            if (Fetch fetch = packageReader ? packageReader(name) : Fetch())
                return Away { name, QString(), std::move(fetch) };
            return std::nullopt;
        }
    }
    return std::nullopt;
}

ThumbnailStore::Fetch ThumbnailStore::fetch(const QUuid& id) const
{
    // Held bytes move into the reader, so later changes to the store do not alter what it returns.
    if (std::optional<QByteArray> held = heldData(id))
        return [data = std::move(*held)] { return std::optional<QByteArray>(data); };
    if (std::optional<Away> picture = away(id))
        return std::move(picture->fetch);
    return {};
}

bool ThumbnailStore::stillAway(const Away& away) const
{
    if (children.contains(away.name))
        return false;
    // A picture replaced and spilled again has another path. A name no longer spilled yields an
    // empty string, which cannot equal the non-empty path.
    if (!away.spillFile.isEmpty())
        return spilled.value(away.name) == away.spillFile;
    return onDisk.contains(away.name) && !spilled.contains(away.name);
}

std::optional<ThumbnailStore::Entry> ThumbnailStore::entry(const QUuid& id) const
{
    for (const QString* ext : { &heic(), &jpg() }) {
        const QString name = fileName(id, *ext);
        if (!has(name))
            continue;
        // When the bytes cannot be read, the loop goes on to the jpg name, unlike away(), which
        // stops at the first name found.
        if (std::optional<QByteArray> bytes = data(name))
            return Entry { std::move(*bytes), *ext, provisionalIDs.contains(id), {} };
    }
    return std::nullopt;
}

std::optional<ThumbnailStore::Entry> ThumbnailStore::keep(const QUuid& id) const
{
    for (const QString* ext : { &heic(), &jpg() }) {
        const QString name = fileName(id, *ext);
        if (!has(name))
            continue;
        // True only when the package is the sole holder; bytes in memory or in the spill folder
        // are taken at once instead.
        const bool inPackage = onDisk.contains(name) && !children.contains(name) && !spilled.contains(name);
        if (!inPackage) {
            if (std::optional<QByteArray> bytes = data(name))
                return Entry { std::move(*bytes), *ext, provisionalIDs.contains(id), {} };
            continue;
        }
        Fetch fetch = packageReader ? packageReader(name) : Fetch();
        if (!fetch)
            continue;
        auto read = std::make_shared<PackagePictureRead>(name, std::move(fetch));
        // The map holds the read weakly; the returned entry and the list of unstarted reads own
        // it. A later keep() of the same name replaces the record here.
        m_keptReads.insert(name, KeptRead { read, false });
        m_unstartedReads.append(read);
        return Entry { QByteArray(), *ext, provisionalIDs.contains(id), std::move(read) };
    }
    return std::nullopt;
}

void ThumbnailStore::startKeptReads() const
{
    if (m_unstartedReads.isEmpty())
        return;
    // Emptying the list while the task is made means that each read is handed over once. The task
    // shares ownership, so a read stays alive while it runs even if undo drops its entry.
    WorkPool::start([reads = std::exchange(m_unstartedReads, {})] {
        for (const std::shared_ptr<PackagePictureRead>& read : reads)
            read->run();
    });
}

void ThumbnailStore::noteFinishedKeptReads() const
{
    for (KeptRead& kept : m_keptReads) {
        // The local strong pointer keeps the read alive between the null test and done(). Once
        // set, seenFinished stays set.
        const std::shared_ptr<PackagePictureRead> read = kept.read.lock();
        kept.seenFinished = kept.seenFinished || !read || read->done();
    }
}

QSet<QString> ThumbnailStore::keptReadsUnderWay() const
{
    QSet<QString> names;
    for (auto it = m_keptReads.cbegin(); it != m_keptReads.cend(); ++it)
        if (!it->seenFinished)
            names.insert(it.key());
    return names;
}

bool ThumbnailStore::callOffRemoval(const QUuid& id, const Entry& kept)
{
    if (!kept.inPackage)
        return false;
    const QString& name = kept.inPackage->name();
    const auto it = m_keptReads.constFind(name);
    // The removal can be called off only if this very read is the one recorded for the name, it
    // was not noted as finished, the deletion is still pending and no picture has taken the name
    // since.
    if (it == m_keptReads.cend() || it->read.lock() != kept.inPackage || it->seenFinished
        || !unsavedDeletes.contains(name) || has(name))
        return false;
    // Reverses what removeCached() did to a package picture: the deletion is withdrawn and the
    // name is in onDisk again.
    m_keptReads.erase(it);
    unsavedDeletes.remove(name);
    onDisk.insert(name);
    directoryIsCurrent = false;
    if (kept.provisional)
        provisionalIDs.insert(id);
    return true;
}

void ThumbnailStore::removedFromPackage(const QString& name)
{
    // Without its record here, callOffRemoval() returns false for the name and the bytes must be
    // stored again.
    m_keptReads.remove(name);
}

std::optional<QByteArray> ThumbnailStore::cachedData(const QUuid& id) const
{
    if (auto found = entry(id))
        return found->data;
    return std::nullopt;
}

bool ThumbnailStore::hasCached(const QUuid& id) const
{
    return has(fileName(id, heic())) || has(fileName(id, jpg()));
}

// The file of the spill folder now holding the bytes; none when any step
// fails, and the picture then stays in memory.
std::optional<QString> ThumbnailStore::spill(const QByteArray& data)
{
    // spillFolder is set only after the folder exists, so a failed mkpath leaves it empty and the
    // next spill tries again under a new UUID.
    if (!spillFolder) {
        removeStaleSpillFolders();
        const QString folder = temporaryFolder() + QLatin1String("/VT-Thumbnails-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (!QDir().mkpath(folder))
            return std::nullopt;
        // Private to the user: the pictures show what the catalog holds.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        spillFolder = folder;
    }
    if (!m_spill)
        m_spill = std::make_unique<SpillFolder>(*spillFolder);
    return m_spill->put(data);
}

int ThumbnailStore::spilledFiles() const
{
    return m_spill ? m_spill->files() : 0;
}

qint64 ThumbnailStore::spilledBytes() const
{
    return m_spill ? m_spill->bytesWritten() : 0;
}

void ThumbnailStore::put(const QByteArray& data, const QString& ext, const QUuid& id, bool provisional)
{
    // Both names go first, or an old heic would hide a new jpg in every lookup. This also clears
    // the provisional mark, so the mark must be set afterwards.
    removeCached(id);
    if (provisional)
        provisionalIDs.insert(id);
    store(fileName(id, ext), data);
}

void ThumbnailStore::forget(const QString& name)
{
    const auto it = m_memoryBacked.constFind(name);
    if (it == m_memoryBacked.constEnd())
        return;
    // Subtracts the size recorded at storing and drops the record, so a second call for the name
    // changes nothing.
    bytesInMemory -= *it;
    m_memoryBacked.erase(it);
}

void ThumbnailStore::removeCached(const QUuid& id)
{
    for (const QString* ext : { &heic(), &jpg() }) {
        // The three removals below are joined with a single |, which runs them all; || would stop
        // at the first hit and leave the name in another container.
        const QString name = fileName(id, *ext);
        // A spilled picture may have been saved into the package since.
        const bool inPackage
            = (children.remove(name) > 0) | (spilled.remove(name) > 0) | (onDisk.remove(name) > 0);
        const bool wasUnsaved = unsaved.remove(name) > 0;
        forget(name);
        if (inPackage)
            directoryIsCurrent = false;
        if (inPackage || wasUnsaved)
            unsavedDeletes.insert(name);
    }
    provisionalIDs.remove(id);
}

void ThumbnailStore::store(const QString& name, const QByteArray& data)
{
    // Must come before the ceiling test, so that the replaced picture does not count. With a
    // ceiling of 100 and 90 held, 30 of them under this name, 35 new bytes make 95 and stay in
    // memory.
    forget(name);
    // The new picture is what the package will hold under the name.
    m_keptReads.remove(name);
    onDisk.remove(name);
    directoryIsCurrent = false;
    ++generation;
    // A spilled picture keeps no bytes in memory, through its unsaved entry neither.
    std::optional<QString> file;
    // A total exactly at the ceiling still stays in memory. If spilling fails, file remains empty
    // and the bytes are held beyond the ceiling.
    if (bytesInMemory + data.size() > memoryCeiling)
        file = spill(data);
    if (file) {
        children.remove(name);
        spilled.insert(name, *file);
        unsaved.insert(name, Unsaved { QByteArray(), *file, generation });
    } else {
        spilled.remove(name);
        m_memoryBacked.insert(name, data.size());
        bytesInMemory += data.size();
        children.insert(name, data);
        unsaved.insert(name, Unsaved { data, QString(), generation });
    }
    // put() has just noted the old picture of this name for deletion; the new one takes its place,
    // so the deletion is withdrawn.
    unsavedDeletes.remove(name);
}

} // namespace vt
