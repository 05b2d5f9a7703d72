/*
 * Builds one item's record from its file: size and times from statx, then content from a reader
 * chosen by media kind, then the sub-second texts. readMetadataAndLabel drives the rest. Pictures
 * go through detailsSource, which tries the JPEG head before the whole file, and RAW files other
 * than DNG then get mergeSidecar. The sidecar has to come last because its values replace those
 * the file gave. Content can fail while the file facts survive, so Read keeps the two apart and
 * succeeded weighs them.
 */
#include "details/ItemReader.h"

#include "details/AudioInfo.h"
#include "details/DocumentInfo.h"
#include "details/ItemFields.h"
#include "details/JPEGHead.h"
#include "details/KeywordRules.h"
#include "details/MovieDetails.h"
#include "details/PictureDetails.h"
#include "details/XMPPacket.h"
#include "filestate/FileStateCheck.h"
#include "filestate/FileTimes.h"
#include "metadata/DetailsIO.h"
#include "metadata/MediaFormats.h"
#include "metadata/MediaKind.h"

#include <QFile>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vt::ItemReader {

namespace {

// File facts of the link's target. `created` stays empty when the file system reports no birth
// time.
struct ResourceValues {
    qint64 size = 0;
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    QString typeDescription;
};

// Cuts to whole milliseconds: 1 s and 234567890 ns give 1234. Times before 1970 work too, since
// the nanoseconds count forward from the second: -1 s and 500000000 ns give -500.
QDateTime instant(const struct statx_timestamp& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
}

// Adds back what instant() cuts off: of 234567890 ns the date already holds 234 ms, and the
// remaining 567890 ns are added as 0.00056789 s.
PlistDate exactDate(const struct statx_timestamp& time)
{
    PlistDate date = PlistDate::fromDateTime(instant(time));
    // Keep the nanoseconds the millisecond time drops.
    date.secondsSince2001 += double(time.tv_nsec % 1000000) / 1e9;
    return date;
}

const QStringList& jpegKinds()
{
    static const QStringList kinds { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe") };
    return kinds;
}

} // namespace

// The lookup goes by name alone, with "x." making a file name out of the extension, so no file is
// touched. An empty extension gives an empty text.
QString typeName(const QString& extension)
{
    if (!extension.isEmpty()) {
        const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
        if (!types.isEmpty() && !types.first().comment().isEmpty())
            return types.first().comment();
    }
    return extension.toUpper();
}

// A JPEG head that cannot be read or opened is no failure: control falls through to the whole
// file. An empty `jpegHead` in the result tells the caller that the whole file was opened.
std::optional<Source> detailsSource(const QString& filePath)
{
    const QString kind = MediaFormats::ext(filePath);
    if (jpegKinds().contains(kind)) {
        if (std::optional<QByteArray> head = JPEGHead::read(filePath)) {
            if (std::optional<ImageSource> source = ImageSource::open(*head))
                return Source { std::move(*source), std::move(head) };
        }
    }
    // Counts opens of the whole file only; JPEGHead::read adds its own bytes to another counter.
    if (DetailsIO::Box* box = DetailsIO::box())
        box->f.imageIO += 1;
    if (std::optional<ImageSource> source = ImageSource::open(filePath))
        return Source { std::move(*source), std::nullopt };
    return std::nullopt;
}

void storeSidecarValues(const MediaFormats::SidecarValues& v, ExtendedMetadata& r)
{
    if (v.keywords)
        r.setKeywords(KeywordRules::cleanRead(*v.keywords));
    if (v.title)
        r.setTitle(v.title);
    if (v.caption)
        r.setCaption(v.caption);
    if (v.rating)
        r.setRating(*v.rating);
    if (v.city)
        r.setCity(v.city);
    if (v.stateProvince)
        r.setStateProvince(v.stateProvince);
    if (v.country)
        r.setCountry(v.country);
    if (v.subLocation)
        r.setSubLocation(v.subLocation);
    // Both or neither: a single coordinate would otherwise pair the sidecar's latitude with the
    // file's longitude and mark a place that neither of them names.
    if (v.latitude && v.longitude) {
        r.setLatitude(v.latitude);
        r.setLongitude(v.longitude);
    }
}

// The unreadable and damaged notes are set first, and cleared when there is nothing to note, even
// if the sidecar then brings no values. In that case the label and the other fields stay as the
// file gave them.
void mergeSidecar(
    const MediaFormats::SidecarRead& read, ExtendedMetadata& r, std::optional<LabelColor>& label)
{
    r.setSidecarUnreadable(
        read.unreadable.isEmpty() ? std::nullopt : std::optional<QString>(read.unreadable.first()));
    r.setSidecarDamaged(read.damaged.isEmpty() ? std::nullopt : std::optional<QString>(read.damaged.first()));
    if (!read.values || !read.name || read.values->isEmpty())
        return;
    const MediaFormats::SidecarValues& v = *read.values;
    storeSidecarValues(v, r);
    if (v.label) {
        const QString text = v.label->trimmed();
        // A blank label removes the one found in the file, while a text that gives no known label
        // number leaves it alone.
        if (text.isEmpty()) {
            label.reset();
        } else if (const auto number = MediaFormats::labelNumber(text)) {
            if (const auto colour = LabelColors::fromRawValue(*number))
                label = colour;
        }
    }
    // Taken after the merge, so this is the label now in force, including one kept from the file.
    r.setSidecarLabel(label ? std::optional<qint64>(LabelColors::rawValue(*label)) : std::nullopt);
    r.setSidecarName(read.name);
}

bool succeeded(const Read& read, const QString& filePath)
{
    if (!read.metadata)
        return false;
    return read.contentRead
        || (MediaKind::of(filePath) == MediaKind::document && !FileStateCheck::refusesOpen(filePath));
}

Read readMetadataAndLabel(const QString& filePath, bool allowCloudDownload, bool audioTagsNow)
{
    Q_UNUSED(allowCloudDownload) // no file is a cloud placeholder here
    const QByteArray name = QFile::encodeName(filePath);
    const QString extension = MediaFormats::ext(filePath);

    // 1. Resource values, following a link as the file's own values do.
    std::optional<ResourceValues> values;
    // Flags of 0 follow a symbolic link, so size and times are those of its target. If this fails,
    // `values` stays empty and the content is still tried.
    struct statx followed { };
    if (::statx(AT_FDCWD, name.constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &followed) == 0) {
        ResourceValues v;
        v.size = qint64(followed.stx_size);
        // The mask tells whether a birth time was filled in; without the test a missing one would
        // read as 1970.
        if (followed.stx_mask & STATX_BTIME)
            v.created = instant(followed.stx_btime);
        v.modified = instant(followed.stx_mtime);
        // Matched by extension only, so the file's content is not opened for its description.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            v.typeDescription = type.comment();
        values = v;
    }
    // 2. The link itself, for the sub-second texts.
    struct statx own { };
    const bool ownRead
        = ::statx(AT_FDCWD, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &own)
        == 0;

    std::optional<ExtendedMetadata> extended;
    std::optional<LabelColor> label;
    qint64 width = 0, height = 0;
    std::optional<QString> typeID;
    std::optional<qint64> packet;

    const MediaKind kind = MediaKind::of(filePath);
    if (kind == MediaKind::audio) {
        // An audio file gets a record even when its tags are left for later or the file is
        // refused, so contentRead becomes true. 3D models do the same.
        ExtendedMetadata r;
        r.setCaptureDatesVersion(1);
        if (audioTagsNow && !FileStateCheck::refusesOpen(filePath)) {
            const AudioInfo::Tags tags = AudioInfo::read(filePath);
            AudioInfo::store(tags, r);
        }
        extended = r;
    } else if (kind == MediaKind::model3D) {
        ExtendedMetadata r;
        r.setCaptureDatesVersion(1);
        extended = r;
    } else if (kind == MediaKind::video) {
        const auto movie = MovieDetails::read(
            filePath, values ? values->created : std::nullopt, values ? values->modified : std::nullopt);
        if (movie) {
            width = movie->width;
            height = movie->height;
            extended = movie->extended;
        }
    } else if (extension != QLatin1String("pdf") && extension != QLatin1String("ai")) {
        if (!FileStateCheck::refusesOpen(filePath)) {
            if (std::optional<Source> source = detailsSource(filePath)) {
                const QVariantMap& props = source->source.properties;
                width = ItemFields::integer(props, QStringLiteral("PixelWidth")).value_or(0);
                height = ItemFields::integer(props, QStringLiteral("PixelHeight")).value_or(0);
                extended = PictureDetails::readExtended(source->source, filePath, source->jpegHead);
                label = ItemFields::readLabel(source->source.xmp ? &*source->source.xmp : nullptr);
                if (!source->source.typeIdentifier.isEmpty())
                    typeID = source->source.typeIdentifier;
                // With a head in hand the packet is measured in those bytes, otherwise from the
                // file.
                packet = source->jpegHead ? XMPPacket::byteCountOfJPEGHead(*source->jpegHead)
                                          : XMPPacket::byteCount(filePath);
                // Must follow readExtended and readLabel: it writes into `*extended`, which has to
                // be set, and overrides the label just read.
                if (MediaFormats::rawExtensions().contains(extension) && extension != QLatin1String("dng")
                    && !FileStateCheck::refusesOpen(filePath))
                    mergeSidecar(MediaFormats::readSidecar(filePath), *extended, label);
            }
        }
    }
    // Stands apart from the chain above and adds to a record made there if there is one. The
    // record is created before DocumentInfo is asked, so contentRead is true even when that finds
    // nothing.
    if ((extension == QLatin1String("pdf") || extension == QLatin1String("ai"))
        && !FileStateCheck::refusesOpen(filePath)) {
        const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
        if (!types.isEmpty())
            typeID = types.first().name();
        if (!extended) {
            extended = ExtendedMetadata {};
            extended->setCaptureDatesVersion(1);
        }
        if (const auto info = DocumentInfo::read(filePath))
            ItemFields::applyDocumentInfo(*info, *extended);
    }

    Read out;
    out.label = label;
    out.contentRead = extended.has_value();
    // Without file facts and without a width there is nothing to fill in: metadata stays empty,
    // which succeeded counts as a failure.
    if (!values && width <= 0)
        return out;

    // Sub-second texts of the link itself, as many digits as its file system keeps.
    FileTimes::Fractions fractions;
    // For a plain file the second statx already has the nanoseconds. A link, or a failed call,
    // goes through the path instead.
    if (!ownRead || S_ISLNK(own.stx_mode)) {
        fractions = FileTimes::fractions(filePath);
    } else {
        const auto kept = FileTimes::digits(
            FileTimes::fileSystemName(makedev(own.stx_dev_major, own.stx_dev_minor), filePath));
        if (own.stx_mask & STATX_BTIME)
            fractions.created = FileTimes::text(own.stx_btime.tv_nsec, kept ? kept->created : 0, !kept);
        fractions.modified = FileTimes::text(own.stx_mtime.tv_nsec, kept ? kept->modified : 0, !kept);
    }

    AssetMetadata m;
    if (values) {
        m.sizeBytes = values->size;
        // `followed` holds real times only when `values` is set, and its birth time only when
        // `created` is.
        if (values->created)
            m.created = exactDate(followed.stx_btime);
        m.modified = exactDate(followed.stx_mtime);
    }
    if (MediaFormats::pathExtension(filePath).isEmpty())
        m.typeDescription = typeName(extension);
    else if (values && !values->typeDescription.isEmpty())
        m.typeDescription = values->typeDescription;
    else
        m.typeDescription = extension.toUpper();
    m.pixelWidth = width;
    m.pixelHeight = height;
    if (extended)
        m.extendedMetadata = *extended;
    m.contentTypeID = typeID;
    m.xmpPacketBytes = packet;
    // A fraction is stored only beside the date it belongs to.
    if (m.created)
        m.createdFraction = fractions.created;
    if (m.modified)
        m.modifiedFraction = fractions.modified;
    out.metadata = m;
    return out;
}

} // namespace vt::ItemReader
