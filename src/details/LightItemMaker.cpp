/*
 * Builds catalog items for a folder scan from the listing and the values already read, touching
 * the file system only where those leave a gap. Each lookup that repeats from file to file goes
 * through a cache in the maker, keyed by extension, by device or by the last folder seen. An item
 * is created first with its ID, kind and drive root, then gets its metadata and identity. The
 * caches change on nearly each call and have no lock, so one maker must stay on one thread.
 */
#include "details/LightItemMaker.h"

#include "details/ItemReader.h"
#include "filestate/FileStateCheck.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vt {

namespace {

// A text of the maker's own: its items share it, and threads that each make
// items would slow each other down counting the holders of one shared text.
QString ownCopy(const QString& text)
{
    // The constructor taking a pointer and a size allocates new storage, whereas copying the
    // QString would share the old one; a null text stays null.
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

std::optional<QString> ownCopy(const std::optional<QString>& text)
{
    return text ? std::optional(ownCopy(*text)) : std::nullopt;
}

} // namespace

const QString& LightItemMaker::typeName(const QString& extension)
{
    auto it = m_typeNames.constFind(extension);
    if (it == m_typeNames.constEnd())
        it = m_typeNames.insert(extension, ownCopy(ItemReader::typeName(extension)));
    return *it;
}

QHash<QString, LightItemMaker::ByExtension>::const_iterator LightItemMaker::byExtension(
    const QString& extension)
{
    // The returned iterator and its key point into the hash, so they hold only until the next
    // insertion there.
    auto it = m_byExtension.constFind(extension);
    if (it == m_byExtension.constEnd())
        it = m_byExtension.insert(extension,
            { ownCopy(ItemReader::typeName(extension)), MediaKind::of(QStringLiteral("x.") + extension) });
    return it;
}

const std::optional<FileTimes::Digits>& LightItemMaker::digits(dev_t device, const QString& filePath)
{
    auto it = m_digits.constFind(device);
    // The path serves only to name the file system the first time a device turns up; later files
    // on that device reuse the answer, even when it is none.
    if (it == m_digits.constEnd())
        it = m_digits.insert(device, FileTimes::digits(FileTimes::fileSystemName(device, filePath)));
    return *it;
}

std::optional<QString> LightItemMaker::volumesRoot(const QString& filePath)
{
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return FileStateCheck::volumesRoot(filePath);
    const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(filePath).left(slash);
    // Only the last folder is remembered, which pays off when files arrive folder by folder. For
    // "/a/b.jpg" the folder is "/a", and for "/b.jpg" it is "/".
    if (folder != m_folder) {
        m_folder = folder.toString();
        m_folderRoot = DriveRoots::shared().rootOfEntries(m_folder);
        if (m_folderRoot)
            m_folderRoot->root = ownCopy(m_folderRoot->root);
    }
    if (m_folderRoot)
        return m_folderRoot->root;
    // The folder has no root that holds for all its entries, so this path is looked up by itself.
    return FileStateCheck::volumesRoot(filePath);
}

ImageAsset LightItemMaker::make(const QString& filePath,
    const std::optional<NewItems::ResourceValues>& values, const std::optional<NewItems::ListedEntry>& listed)
{
    // A file with an extension is named by it; one without by the type found
    // for it earlier, as any new item.
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    const QStringView name = QStringView(filePath).sliced(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must not come first: ".hidden" has no extension, while "a.tar.GZ" gives "gz". A name
    // ending in a dot gives an empty one too.
    const QString extension = dot > 0 ? name.sliced(dot + 1).toString().toLower() : QString();
    const auto known = extension.isEmpty() ? m_byExtension.constEnd() : byExtension(extension);
    const bool named = known != m_byExtension.constEnd();
    // Using the key stored in the hash, not the local string, lets the items of one extension
    // share a single text. The iterator is still valid here because nothing has been inserted
    // since it was obtained.
    ImageAsset item = named
        ? ImageAsset(m_ids.next(), filePath, known.key(), std::nullopt, volumesRoot(filePath), known->kind)
        : NewItems::bare(m_ids.next(), filePath, volumesRoot(filePath));
    AssetMetadata m;
    m.typeDescription = named ? known->typeName : typeName(item.fileExtension());
    // An unknown size is recorded as 0.
    m.sizeBytes = values && values->size ? *values->size : 0;
    if (values) {
        m.created = values->created;
        m.modified = values->modified;
    }
    m.detailsPending = true;

    std::optional<FileIdentity> identity;
    FileTimes::Fractions fractions;
    auto fill = [&](quint64 fileID, dev_t device, qint64 createdNanos, qint64 modifiedNanos,
                    const std::optional<FileOrigin>& origin) {
        // A file ID tells files apart only within one volume, so without the volume's UUID the
        // item gets no identity.
        if (values && values->volumeUUID)
            identity = FileIdentity { *values->volumeUUID, fileID, origin };
        const std::optional<FileTimes::Digits>& kept = digits(device, filePath);
        // When the device's digits are unknown, 0 is passed and the last argument says so.
        fractions.created = FileTimes::text(createdNanos, kept ? kept->created : 0, !kept);
        fractions.modified = FileTimes::text(modifiedNanos, kept ? kept->modified : 0, !kept);
    };
    if (listed) {
        fill(listed->fileID, listed->device, listed->createdNanos, listed->modifiedNanos, listed->origin);
    } else {
        struct statx info { };
        // If this call fails, identity stays none and both fractions keep their defaults, yet the
        // item is still made.
        if (::statx(
                AT_FDCWD, QFile::encodeName(filePath).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &info)
            == 0)
            fill(info.stx_ino, makedev(info.stx_dev_major, info.stx_dev_minor),
                (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_nsec : 0, info.stx_mtime.tv_nsec,
                FileOrigin::of(filePath, info));
    }
    // A fraction is stored only beside the date it refines.
    if (m.created)
        m.createdFraction = fractions.created;
    if (m.modified)
        m.modifiedFraction = fractions.modified;

    item.setMetadata(std::move(m));
    item.setIdentity(identity);
    return item;
}

} // namespace vt
