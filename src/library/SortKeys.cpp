#include "library/SortKeys.h"

#include "filestate/FileFacts.h"
#include "library/ImageLibrary.h"
#include "library/ItemValueTexts.h"
#include "library/LibraryServices.h"
#include "library/Orientation.h"
#include "library/Saturating.h"
#include "library/StarRating.h"
#include "platform/InParts.h"
#include "platform/TextCompare.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vt::SortKeys {

namespace {

constexpr qint64 kSmallestInteger = std::numeric_limits<qint64>::min();
constexpr double kMostNegativeDouble = -std::numeric_limits<double>::max();
// The platform's distant past (year 1), in seconds since 2001.
constexpr double kDistantPast = -63114076800.0;

Value text(const std::optional<QString>& t)
{
    Value v;
    v.s = t.value_or(QString());
    return v;
}

Value integer(std::optional<qint64> n, qint64 fallback = kSmallestInteger)
{
    Value v;
    v.i = n.value_or(fallback);
    return v;
}

// A NaN is no value: it would break the ordering every sort relies on.
Value real(std::optional<double> n, double fallback = kMostNegativeDouble)
{
    Value v;
    v.real = true;
    v.d = (n && !std::isnan(*n)) ? *n : fallback;
    return v;
}

Value date(const std::optional<PlistDate>& d)
{
    return real(d ? std::optional<double>(d->secondsSince2001) : std::nullopt, kDistantPast);
}

Value lastReal(std::optional<double> n)
{
    Value v;
    v.real = true;
    v.present = n && !std::isnan(*n);
    v.d = v.present ? *n : 0;
    return v;
}

Value lastInteger(std::optional<qint64> n)
{
    Value v;
    v.present = n.has_value();
    v.i = n.value_or(0);
    return v;
}

template <class T>
std::optional<T> field(const ImageAsset& asset, std::optional<T> (ExtendedMetadata::*member)() const)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    return ext ? (ext->*member)() : std::nullopt;
}

} // namespace

std::optional<double> captureDateKey(const std::optional<CaptureMomentKeys>& moment)
{
    if (!moment)
        return std::nullopt;
    const double seconds = moment->utc ? double(*moment->utc) : moment->local ? double(*moment->local) : 0.0;
    QString digits;
    for (QChar c : moment->subseconds) {
        if (c.isDigit())
            digits.append(c);
    }
    double fraction = 0;
    if (!digits.isEmpty()) {
        bool ok = false;
        fraction = (QStringLiteral("0.") + digits).toDouble(&ok);
        if (!ok)
            fraction = 0;
    }
    return seconds + fraction;
}

std::optional<double> utcKey(const std::optional<CaptureMomentKeys>& moment)
{
    if (!moment || !moment->utc)
        return std::nullopt;
    return captureDateKey(moment);
}

int sortRating(std::optional<qint64> rating)
{
    return StarRating::legal(rating.value_or(0));
}

int orientationValue(int orientation)
{
    const Orientation::Parts parts = Orientation::parts(orientation);
    return parts.turns + (parts.mirrored ? 4 : 0);
}

struct Reader::State {
    SortField field;
    EditSnapshot edits;
    const LibraryServices* services;
    QHash<QString, QString> diskNames; // by path
    QHash<QUuid, double> moments; // capture-date or UTC keys
};

Reader::Reader(const QList<ImageAsset>& items, SortField field, const EditSnapshot& edits,
    const LibraryServices& services)
    : m_state(std::make_unique<State>(State { field, edits, &services, {}, {} }))
{
    if (field == SortField::diskName) {
        for (const ImageAsset& asset : items) {
            if (!m_state->diskNames.contains(asset.path()))
                m_state->diskNames.insert(
                    asset.path(), services.diskName ? services.diskName(asset.path()) : QString());
        }
    }
    const bool captureKeys = field == SortField::captureDate || field == SortField::captureTime
        || field == SortField::captureSubseconds;
    const bool utcKeys = field == SortField::captureUTC || field == SortField::captureThisMac;
    if ((captureKeys || utcKeys) && services.captureMoment) {
        // Working out a moment is the costly part (zones, clocks): it runs on
        // several threads, and the keys go in in list order, the last item of an id winning.
        std::vector<std::optional<double>> keys(std::size_t(items.size()));
        inParts(items.size(), 4096, [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                const auto moment = services.captureMoment(items[i].extendedMetadata());
                keys[std::size_t(i)] = captureKeys ? captureDateKey(moment) : utcKey(moment);
            }
        });
        m_state->moments.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (const std::optional<double>& key = keys[std::size_t(i)])
                m_state->moments.insert(items[i].id(), *key);
            else
                m_state->moments.remove(items[i].id());
        }
    }
}

Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;

Kind Reader::kind() const
{
    switch (m_state->field) {
    case SortField::captureDate:
    case SortField::captureTime:
    case SortField::captureSubseconds:
    case SortField::captureUTC:
    case SortField::captureThisMac:
    case SortField::orientation:
        return Kind::last;
    case SortField::dateCreated:
    case SortField::dateModified:
    case SortField::size:
    case SortField::width:
    case SortField::height:
    case SortField::duration:
    case SortField::iso:
    case SortField::aperture:
    case SortField::shutter:
    case SortField::focalLength:
    case SortField::focalLength35mm:
    case SortField::latitude:
    case SortField::longitude:
    case SortField::altitude:
    case SortField::gpsDirection:
    case SortField::speed:
    case SortField::gpsTimestamp:
    case SortField::bitDepth:
    case SortField::hasAlpha:
    case SortField::dpi:
    case SortField::label:
    case SortField::rating:
    case SortField::exposureBias:
    case SortField::annotated:
    case SortField::dimensions:
    case SortField::fileStatus:
    case SortField::track:
    case SortField::frameRate:
    case SortField::frames:
    case SortField::loopCount:
        return Kind::number;
    default:
        return Kind::text;
    }
}

Value Reader::operator()(const ImageAsset& asset) const
{
    const State& st = *m_state;
    const ExtendedMetadata* ext = asset.extendedMetadata();
    const EditSnapshot& edits = st.edits;
    const std::optional<AssetMetadata>& record = asset.metadata();
    auto facts = [&]() { return FileFacts::shared().facts(asset.path()); };
    auto audioText = [&](std::optional<QString> (ExtendedMetadata::*member)() const) {
        return text(asset.mediaKind() == MediaKind::audio ? field(asset, member) : std::nullopt);
    };

    switch (st.field) {
    case SortField::name:
        return text(QFileInfo(asset.path()).fileName());
    case SortField::dateCreated:
        return date(record && record->created ? record->created : facts().created);
    case SortField::dateModified:
        return date(record && record->modified ? record->modified : facts().modified);
    case SortField::size:
        return integer(record ? std::optional<qint64>(record->sizeBytes) : facts().size, 0);
    case SortField::type:
        return text(asset.effectiveType());
    case SortField::pathName:
        return text(asset.path());
    case SortField::diskName:
        return text(st.diskNames.value(asset.path()));
    case SortField::fileType:
        return text(asset.fileExtension().toUpper());
    case SortField::width:
    case SortField::height: {
        if (!record)
            return integer(std::nullopt);
        const auto [w, h] = edits.displayedSize(asset);
        return integer(st.field == SortField::width ? w : h);
    }
    case SortField::duration:
        return real(field(asset, &ExtendedMetadata::duration));
    case SortField::captureDate:
    case SortField::captureTime:
    case SortField::captureSubseconds:
    case SortField::captureUTC:
    case SortField::captureThisMac: {
        const auto it = st.moments.constFind(asset.id());
        return lastReal(it == st.moments.constEnd() ? std::nullopt : std::optional<double>(*it));
    }
    case SortField::make:
        return text(field(asset, &ExtendedMetadata::make));
    case SortField::model:
        return text(field(asset, &ExtendedMetadata::model));
    case SortField::sourceDevice:
        return text(ImageLibrary::sourceDevice(ext));
    case SortField::lens:
        return text(field(asset, &ExtendedMetadata::lens));
    case SortField::iso:
        return integer(field(asset, &ExtendedMetadata::iso));
    case SortField::aperture:
        return real(field(asset, &ExtendedMetadata::aperture));
    case SortField::shutter:
        return real(field(asset, &ExtendedMetadata::shutter));
    case SortField::focalLength:
        return real(field(asset, &ExtendedMetadata::focalLength));
    case SortField::focalLength35mm:
        return integer(field(asset, &ExtendedMetadata::focalLength35mm));
    case SortField::orientation: {
        const auto it = edits.orientations.constFind(asset.id());
        const auto shown = ImageLibrary::shownOrientation(
            asset, it == edits.orientations.constEnd() ? std::nullopt : std::optional<int>(*it));
        return lastInteger(shown ? std::optional<qint64>(orientationValue(*shown)) : std::nullopt);
    }
    case SortField::exposureProgram:
        return text(ItemValueTexts::exposureProgramText(asset));
    case SortField::meteringMode:
        return text(ItemValueTexts::meteringText(asset));
    case SortField::flash:
        return text(ItemValueTexts::flashText(asset));
    case SortField::whiteBalance: {
        const auto wb = field(asset, &ExtendedMetadata::whiteBalance);
        if (!wb)
            return text(std::nullopt);
        if (*wb == 0)
            return text(QStringLiteral("Auto"));
        if (*wb == 1)
            return text(QStringLiteral("Manual"));
        return text(QString::number(*wb));
    }
    case SortField::lensSerial:
        return text(field(asset, &ExtendedMetadata::lensSerial));
    case SortField::bodySerial:
        return text(field(asset, &ExtendedMetadata::bodySerial));
    case SortField::software:
        return text(field(asset, &ExtendedMetadata::software));
    case SortField::latitude:
        return real(field(asset, &ExtendedMetadata::latitude));
    case SortField::longitude:
        return real(field(asset, &ExtendedMetadata::longitude));
    case SortField::altitude:
        return real(field(asset, &ExtendedMetadata::altitude));
    case SortField::gpsDirection:
        return real(field(asset, &ExtendedMetadata::gpsDirection));
    case SortField::speed:
        return real(field(asset, &ExtendedMetadata::speed));
    case SortField::gpsTimestamp:
        return date(field(asset, &ExtendedMetadata::gpsTimestamp));
    case SortField::colorProfile:
        return text(field(asset, &ExtendedMetadata::colorProfile));
    case SortField::colorModel:
        return text(field(asset, &ExtendedMetadata::colorModel));
    case SortField::bitDepth:
        return integer(field(asset, &ExtendedMetadata::bitDepth));
    case SortField::hasAlpha: {
        const auto alpha = field(asset, &ExtendedMetadata::hasAlpha);
        return integer(alpha ? std::optional<qint64>(*alpha ? 1 : 0) : std::nullopt, -1);
    }
    case SortField::dpi:
        return integer(field(asset, &ExtendedMetadata::dpi));
    case SortField::caption:
        return text(edits.caption(asset));
    case SortField::contact:
        return text(field(asset, &ExtendedMetadata::contact));
    case SortField::label: {
        const auto label = asset.label();
        return integer(label ? std::optional<qint64>(LabelColors::rawValue(*label)) : std::nullopt, 0);
    }
    case SortField::rating: {
        const auto it = edits.ratings.constFind(asset.id());
        const std::optional<qint64> r = it != edits.ratings.constEnd()
            ? std::optional<qint64>(*it)
            : field(asset, &ExtendedMetadata::rating);
        return integer(sortRating(r));
    }
    case SortField::mediaType:
        return text(asset.mediaKind().displayName());
    case SortField::exposureBias:
        return real(field(asset, &ExtendedMetadata::exposureBias));
    case SortField::sensingMethod:
        return text(ItemValueTexts::sensingMethodText(asset));
    case SortField::exifVersion:
        return text(field(asset, &ExtendedMetadata::exifVersion));
    case SortField::annotated:
        return date(field(asset, &ExtendedMetadata::metadataDate));
    case SortField::encoding:
        return text(ItemValueTexts::encoding(asset));
    case SortField::dimensions: {
        if (!record)
            return integer(0);
        // Only a damaged record can overflow; the product saturates.
        return integer(saturating<qint64>(double(record->pixelWidth) * double(record->pixelHeight)));
    }
    case SortField::locationShown:
        return text(ShownPlace::displayText(edits.shown(asset)));
    case SortField::fileStatus:
        return integer(edits.fileStatusRank.value(asset.id(), 6), 6);
    case SortField::artist:
        return audioText(&ExtendedMetadata::audioArtist);
    case SortField::album:
        return audioText(&ExtendedMetadata::audioAlbum);
    case SortField::track:
        return integer(asset.mediaKind() == MediaKind::audio ? field(asset, &ExtendedMetadata::audioTrack)
                                                             : std::nullopt);
    case SortField::genre:
        return audioText(&ExtendedMetadata::audioGenre);
    case SortField::frameRate:
        return real(field(asset, &ExtendedMetadata::frameRate));
    case SortField::audioCodec:
        return text(field(asset, &ExtendedMetadata::audioCodec));
    case SortField::frames:
        return integer(field(asset, &ExtendedMetadata::animationFrames));
    case SortField::loopCount: {
        auto count = field(asset, &ExtendedMetadata::loopCount);
        if (count && *count == 0)
            count = std::numeric_limits<qint64>::max(); // endless comes last
        return integer(count);
    }
    case SortField::comment:
        return text(field(asset, &ExtendedMetadata::imageComment));
    case SortField::timeSource:
        return text(st.services->timeSourceText ? st.services->timeSourceText(ext) : QString());
    case SortField::offsetSource: {
        const auto moment = st.services->captureMoment ? st.services->captureMoment(ext) : std::nullopt;
        return text(moment ? std::optional<QString>(moment->offsetSource) : std::nullopt);
    }
    default:
        break;
    }
    // The remaining keys are editable fields: the edit first, else the file.
    const auto metaField = MetaFields::fromRawValue(SortFields::rawValue(st.field));
    if (!metaField)
        return text(std::nullopt);
    if (MetaFields::listKeyPath(*metaField))
        return text(edits.list(*metaField, asset).join(QStringLiteral(", ")));
    return text(edits.text(*metaField, asset));
}

int compare(const Value& a, const Value& b, Kind kind)
{
    if (kind == Kind::text)
        return a.s == b.s ? 0 : TextCompare::localizedStandard(a.s, b.s);
    if (a.real)
        return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
    return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
}

bool before(const Value& a, const Value& b, Kind kind, bool ascending)
{
    if (kind == Kind::last) {
        if (!a.present)
            return false;
        if (!b.present)
            return true;
    }
    const int c = compare(a, b, kind);
    return ascending ? c < 0 : c > 0;
}

} // namespace vt::SortKeys
