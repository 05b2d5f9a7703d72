/*
 * Implements the catalogued item as a handle to a shared body that is copied on write. Const
 * getters leave the body shared, while a setter that writes first gives its item a body of its
 * own, so other copies keep their values. Rarely used fields sit in a second shared part, made
 * only when one of them is set. Changes of metadata draw new random stamps, by which results
 * worked out from a record can be recognised as outdated. The name sort key is made on first use,
 * guarded by an atomic state.
 */
#include "library/ImageAsset.h"

#include "filestate/FileFacts.h"
#include "library/ImageLibrary.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/TextCompare.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cmath>
#include <thread>

namespace vt {

namespace {

// A key made on first use and kept; safe to read and make from several
// threads at once (a thread that loses the race uses its own copy).
class KeptKey {
public:
    KeptKey() = default;
    // Runs when a shared body is copied for a change. Only a finished key is taken over; one that
    // another thread is still making is left out, and the copy makes its own later. The acquire
    // load ensures that the key's bytes are complete before they are read. A relaxed store is
    // enough because no other thread can see the new object yet.
    KeptKey(const KeptKey& other)
    {
        if (other.m_state.load(std::memory_order_acquire) == ready) {
            m_key = other.m_key;
            m_state.store(ready, std::memory_order_relaxed);
        }
    }
    KeptKey& operator=(const KeptKey&) = delete;

    template <class Make> QByteArray get(Make&& make) const
    {
        if (m_state.load(std::memory_order_acquire) == ready)
            return m_key;
        QByteArray key = make();
        int expected = empty;
        // Only one thread can move the state from empty to making, so m_key is written once. The
        // release store after the write publishes it to readers that see ready.
        if (m_state.compare_exchange_strong(expected, making, std::memory_order_acquire)) {
            m_key = key;
            m_state.store(ready, std::memory_order_release);
        }
        return key;
    }

    // The kept key itself, made first when missing; valid as long as this
    // body. A thread that loses the race waits for the winner's key.
    template <class Make> QByteArrayView view(Make&& make) const
    {
        if (m_state.load(std::memory_order_acquire) != ready) {
            QByteArray key = make();
            int expected = empty;
            if (m_state.compare_exchange_strong(expected, making, std::memory_order_acquire)) {
                m_key = std::move(key);
                m_state.store(ready, std::memory_order_release);
            } else {
                // The view must point into m_key, since the local key dies on return. The loser
                // therefore cannot use its own copy as get does, and yields until the winner has
                // published.
                while (m_state.load(std::memory_order_acquire) != ready)
                    std::this_thread::yield();
            }
        }
        return QByteArrayView(m_key);
    }

private:
    // The state only moves forward, from empty through making to ready, and m_key does not change
    // after that. Views handed out rely on this.
    enum { empty, making, ready };
    mutable std::atomic<int> m_state { empty };
    mutable QByteArray m_key;
};

// The text of a usual extension as one shared value: a million items held a
// million copies of "jpg". Other texts are kept as given.
QString sharedExtension(const QString& extension)
{
    static const QSet<QString> usual = ImageLibrary::supportedExtensions();
    const auto found = usual.constFind(extension);
    // Returns the set's own string, not the equal argument, so that items share its character
    // data.
    return found == usual.cend() ? extension : *found;
}

} // namespace

// What few items have, apart from the body every item has: 72 bytes an item
// at a million items that had none of it.
struct Rare : QSharedData {
    std::optional<QString> contentType;
    std::optional<FileStamp> noPicture;
    qint64 contentVersion = 0;
    bool relocationDeclined = false;
};

// The values read for items without a rare part. It is static because getters return references
// into it.
const Rare& none()
{
    static const Rare nothing;
    return nothing;
}

struct ImageAsset::Body : QSharedData {
    QUuid id;
    QString path;
    QString fileExtension;
    std::optional<QString> volumeRoot;
    std::optional<AssetMetadata> metadata;
    quint64 metadataStamp = 0;
    // Equal to metadataStamp after construction and after each change through mutableMetadata;
    // only setLocationZone lets the two differ.
    quint64 factsStamp = 0;
    std::optional<FileIdentity> identity;
    std::optional<FileStamp> fileStamp;
    std::optional<LabelColor> label;
    MediaKind mediaKind = MediaKind::image;
    QSharedDataPointer<Rare> rare; // none while each of its fields is as made
    KeptKey nameKey; // valid as long as the path, which never changes

    const Rare& rareOrNone() const { return rare ? *rare.constData() : none(); }
    // Makes the rare part when it is missing. Otherwise the non-const access separates it from
    // other bodies that share it, so call this only to write.
    Rare& rareToChange()
    {
        if (!rare)
            rare = new Rare;
        return *rare;
    }
};

ImageAsset::ImageAsset(const QUuid& id, const QString& path, const QString& fileExtension,
    const std::optional<QString>& contentType, const std::optional<QString>& volumeRoot, MediaKind mediaKind)
    : d(new Body)
{
    d->id = id;
    d->path = path;
    d->fileExtension = sharedExtension(fileExtension);
    // An absent content type is not written, as that would make a rare part for nothing.
    if (contentType)
        d->rareToChange().contentType = contentType;
    d->volumeRoot = volumeRoot;
    d->mediaKind = mediaKind;
    d->metadataStamp = newMetadataStamp();
    d->factsStamp = d->metadataStamp;
}

// Defaulted here, not in the header, because the shared pointer needs the complete Body to copy
// and delete it.
ImageAsset::ImageAsset(const ImageAsset&) = default;
ImageAsset::ImageAsset(ImageAsset&&) noexcept = default;
ImageAsset& ImageAsset::operator=(const ImageAsset&) = default;
ImageAsset& ImageAsset::operator=(ImageAsset&&) noexcept = default;
ImageAsset::~ImageAsset() = default;

const QUuid& ImageAsset::id() const
{
    return d->id;
}

const QString& ImageAsset::path() const
{
    return d->path;
}

QByteArray ImageAsset::nameSortKey() const
{
    // In a const method the pointer does not detach, so the key lands in the shared body and
    // serves the copies that share it.
    return d->nameKey.get(
        [&] { return TextCompare::localizedStandardKeyBytes(QFileInfo(d->path).fileName()); });
}

QByteArrayView ImageAsset::keptNameSortKey() const
{
    return d->nameKey.view(
        [&] { return TextCompare::localizedStandardKeyBytes(QFileInfo(d->path).fileName()); });
}

const QString& ImageAsset::fileExtension() const
{
    return d->fileExtension;
}

const std::optional<QString>& ImageAsset::contentType() const
{
    return d->rareOrNone().contentType;
}

const std::optional<QString>& ImageAsset::volumeRoot() const
{
    return d->volumeRoot;
}

const std::optional<AssetMetadata>& ImageAsset::metadata() const
{
    return d->metadata;
}

void ImageAsset::setMetadata(std::optional<AssetMetadata> metadata)
{
    mutableMetadata() = std::move(metadata);
}

// The stamps are replaced before the caller writes. Don't keep the reference: a later write
// through it would leave the stamps as they were and could reach copies made since.
std::optional<AssetMetadata>& ImageAsset::mutableMetadata()
{
    d->metadataStamp = newMetadataStamp();
    d->factsStamp = d->metadataStamp;
    return d->metadata;
}

quint64 ImageAsset::metadataStamp() const
{
    return d->metadataStamp;
}

quint64 ImageAsset::factsStamp() const
{
    return d->factsStamp;
}

void ImageAsset::setLocationZone(const QString& zone, const QString& map)
{
    // Also ensures that d->metadata holds a value, which the next access relies on.
    if (!extendedMetadata())
        return;
    ExtendedMetadata& record = d->metadata->extendedMetadata.edit();
    record.setLocationZone(zone);
    record.setLocationZoneMap(map);
    // factsStamp is left alone on purpose, so results tied to the facts stay valid.
    d->metadataStamp = newMetadataStamp();
}

const std::optional<FileIdentity>& ImageAsset::identity() const
{
    return d->identity;
}

void ImageAsset::setIdentity(const std::optional<FileIdentity>& identity)
{
    d->identity = identity;
}

bool ImageAsset::relocationDeclined() const
{
    return d->rareOrNone().relocationDeclined;
}

void ImageAsset::setRelocationDeclined(bool declined)
{
    // Storing false where it is already false would only make a rare part. A true that was set
    // before must still be cleared, hence the second test.
    if (declined || d->rareOrNone().relocationDeclined)
        d->rareToChange().relocationDeclined = declined;
}

std::optional<LabelColor> ImageAsset::label() const
{
    return d->label;
}

void ImageAsset::setLabel(std::optional<LabelColor> label)
{
    d->label = label;
}

MediaKind ImageAsset::mediaKind() const
{
    return d->mediaKind;
}

void ImageAsset::setMediaKind(MediaKind kind)
{
    d->mediaKind = kind;
}

qint64 ImageAsset::contentVersion() const
{
    return d->rareOrNone().contentVersion;
}

void ImageAsset::raiseContentVersion()
{
    // The first raise takes the version from 0 to 1 and makes the rare part if there is none.
    ++d->rareToChange().contentVersion;
}

const std::optional<FileStamp>& ImageAsset::fileStamp() const
{
    return d->fileStamp;
}

void ImageAsset::setFileStamp(const std::optional<FileStamp>& stamp)
{
    d->fileStamp = stamp;
}

const std::optional<FileStamp>& ImageAsset::noPicture() const
{
    return d->rareOrNone().noPicture;
}

void ImageAsset::setNoPicture(const std::optional<FileStamp>& stamp)
{
    // Clearing a stamp that is not there is skipped, so that no rare part is made for it.
    if (stamp || d->rareOrNone().noPicture)
        d->rareToChange().noPicture = stamp;
}

QString ImageAsset::effectiveType() const
{
    // A record decides even with an empty description; the later sources are tried only without
    // one.
    if (d->metadata)
        return d->metadata->typeDescription;
    if (std::optional<QString> type = FileFacts::shared().facts(d->path).type)
        return *type;
    const QString extension = MediaFormats::pathExtension(d->path);
    if (!extension.isEmpty())
        return extension.toUpper();
    return ContentType::known(d->path).value_or(QString()).toUpper();
}

const ExtendedMetadata* ImageAsset::extendedMetadata() const
{
    return d->metadata ? d->metadata->extendedMetadata.get() : nullptr;
}

qint64 ImageAsset::effectivePixelWidth() const
{
    return d->metadata ? d->metadata->pixelWidth : 0;
}

qint64 ImageAsset::effectivePixelHeight() const
{
    return d->metadata ? d->metadata->pixelHeight : 0;
}

void ImageAsset::applyVideoDetails(const VideoDetails::Found& found, ExtendedMetadata& metadata)
{
    if (found.make)
        metadata.setMake(found.make);
    if (found.model)
        metadata.setModel(found.model);
    if (found.software)
        metadata.setSoftware(found.software);
    if (found.lens)
        metadata.setLens(found.lens);
    if (found.firmware)
        metadata.setVideoFirmware(found.firmware);
    // Half a position is ignored together with its altitude, so a latitude alone leaves the
    // record's old position whole.
    if (found.latitude && found.longitude) {
        metadata.setLatitude(found.latitude);
        metadata.setLongitude(found.longitude);
        if (found.altitude) {
            metadata.setAltitude(found.altitude);
            metadata.setGpsAltitudeRefPresent(true);
        }
    }
}

QString ImageAsset::extensionOf(const QString& path)
{
    return MediaFormats::pathExtension(path).toLower();
}

void ImageAsset::carryGPS(
    const std::optional<AssetMetadata>& from, std::optional<AssetMetadata>& into, bool keepChoice)
{
    if (!into)
        return;
    // Works on a copy and stores it at the end. A record that had no extended metadata gets one
    // here, even if nothing was carried.
    ExtendedMetadata fresh = into->extendedMetadata ? *into->extendedMetadata : ExtendedMetadata {};
    const ExtendedMetadata* old = from && from->extendedMetadata ? from->extendedMetadata.get() : nullptr;
    // A choice already in the fresh record wins over the old one.
    if (keepChoice && !fresh.gpsTrustChoice())
        fresh.setGpsTrustChoice(old ? old->gpsTrustChoice() : std::nullopt);
    // Within 1e-7 degrees the position counts as the same one.
    constexpr double kSamePlace = 1e-7;
    const auto near = [](std::optional<double> a, std::optional<double> b) {
        return a && b && std::abs(*a - *b) <= kSamePlace;
    };
    // The mark follows the position. Without a full new position, or without an old record, it is
    // cleared. At the same place it is carried over: 48.1 and 48.10000005 differ by 5e-8 and count
    // as the same. Otherwise it is set, as for 48.1 and 48.1001, and also when the old record had
    // no position and the new one has.
    if (!fresh.latitude() || !fresh.longitude())
        fresh.setGpsChangedLater(std::nullopt);
    else if (old && near(old->latitude(), fresh.latitude()) && near(old->longitude(), fresh.longitude()))
        fresh.setGpsChangedLater(old->gpsChangedLater());
    else if (!old)
        fresh.setGpsChangedLater(std::nullopt);
    else
        fresh.setGpsChangedLater(true);
    into->extendedMetadata = std::move(fresh);
}

quint64 ImageAsset::newMetadataStamp()
{
    // One generator per thread: items made on many threads at once do not
    // queue for the shared generator's lock.
    thread_local QRandomGenerator64 generator(QRandomGenerator::system()->generate());
    quint64 stamp = 0;
    // 0 is never given out, so a drawn 0 is thrown away and another number taken.
    while (stamp == 0)
        stamp = generator.generate64();
    return stamp;
}

// Items with different metadata are still equal when their ids match; use the stamps or
// sharesValueWith to notice a change.
bool ImageAsset::operator==(const ImageAsset& other) const
{
    return d->id == other.d->id;
}

std::size_t qHash(const ImageAsset& item, std::size_t seed)
{
    return qHash(item.id(), seed);
}

} // namespace vt
