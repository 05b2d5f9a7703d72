#include "find/FindRecords.h"

#include "capture/CaptureMoments.h"
#include "find/FindFields.h"
#include "find/FindFold.h"
#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"

#include <cmath>
#include <limits>

namespace vt::FindRecords {

namespace {

// Stated sizes can be absurd; their product stays at the largest integer.
qint64 saturatingProduct(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return product;
}

qint64 msecsOf(const PlistDate& date)
{
    constexpr double kSince1970 = 978307200.0;
    const double msecs = std::floor((date.secondsSince2001 + kSince1970) * 1000.0);
    if (!std::isfinite(msecs))
        return 0;
    if (msecs >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (msecs <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(msecs);
}

class Filler {
public:
    Filler(FindRecord& record, const ImageAsset& item, const EditSnapshot& edits)
        : m_record(record)
        , m_item(item)
        , m_edits(edits)
    {
    }

    void put(const char* key, const std::optional<QString>& text) { put(key, text ? *text : QString()); }
    void put(const char* key, const QString& text)
    {
        if (!text.isEmpty())
            m_record.add(FindRecord::textKey(QLatin1String(key)), text);
    }
    void edited(const char* key, MetaField field) { put(key, m_edits.text(field, m_item)); }
    void list(const char* key, MetaField field)
    {
        for (const QString& entry : m_edits.list(field, m_item))
            put(key, entry);
    }

private:
    FindRecord& m_record;
    const ImageAsset& m_item;
    const EditSnapshot& m_edits;
};

QString kindOf(MediaKind kind)
{
    switch (kind.value) {
    case MediaKind::image:
        return QStringLiteral("image");
    case MediaKind::video:
        return QStringLiteral("video");
    case MediaKind::audio:
        return QStringLiteral("audio");
    case MediaKind::document:
        return QStringLiteral("document");
    case MediaKind::model3D:
        return QStringLiteral("model3D");
    }
    return QStringLiteral("image");
}

} // namespace

FindRecord build(
    const ImageAsset& item, const EditSnapshot& edits, const QHash<QUuid, int>& ratings, bool pending)
{
    FindRecord record;
    record.id = item.id();
    const std::optional<AssetMetadata>& facts = item.metadata();
    const ExtendedMetadata* ext = item.extendedMetadata();
    Filler fill(record, item, edits);

    const QString& path = item.path();
    const qsizetype slash = path.lastIndexOf(u'/');
    fill.put("name", slash >= 0 ? path.mid(slash + 1) : path);
    fill.put("folder", slash >= 0 ? path.left(slash) : QString());
    fill.edited("title", MetaField::title);
    fill.put("description", edits.caption(item));
    fill.edited("headline", MetaField::headline);
    fill.edited("event", MetaField::event);
    fill.edited("source", MetaField::source);
    fill.edited("credit", MetaField::credit);
    fill.edited("copyright", MetaField::copyrightNotice);
    fill.edited("city", MetaField::city);
    fill.edited("state", MetaField::stateProvince);
    fill.edited("country", MetaField::country);
    fill.edited("sublocation", MetaField::subLocation);
    fill.list("keywords", MetaField::keywords);
    fill.list("people", MetaField::people);
    fill.list("creator", MetaField::creator);
    for (const ShownPlace& place : edits.shown(item)) {
        fill.put("locationshown", place.city);
        fill.put("locationshown", place.provinceState);
        fill.put("locationshown", place.countryName);
        fill.put("locationshown", place.countryCode);
        fill.put("locationshown", place.sublocation);
    }
    fill.list("scenes", MetaField::scenes);
    fill.edited("category", MetaField::category);
    fill.list("category", MetaField::supplementalCategories);
    fill.list("subjectcode", MetaField::subjectCodes);
    fill.edited("intellectualgenre", MetaField::intellectualGenre);
    fill.edited("jobtitle", MetaField::creatorTitle);
    if (ext)
        fill.put("contact", ext->contact());
    for (const MetaField field :
        { MetaField::address, MetaField::contactCity, MetaField::contactStateProvince, MetaField::postalCode,
            MetaField::contactCountry, MetaField::email, MetaField::phone, MetaField::website })
        fill.edited("contact", field);
    fill.edited("rights", MetaField::rightsUsageTerms);
    fill.edited("copyrighturl", MetaField::url);
    fill.edited("jobid", MetaField::jobIdentifier);
    fill.edited("instructions", MetaField::instructions);
    fill.edited("status", MetaField::status);
    fill.edited("writer", MetaField::descriptionWriter);
    fill.edited("countrycode", MetaField::isoCountryCode);
    if (ext) {
        fill.put("camera", ImageLibrary::sourceDevice(ext));
        fill.put("lens", ext->lens());
        if (item.mediaKind() == MediaKind::audio) {
            fill.put("artist", ext->audioArtist());
            fill.put("album", ext->audioAlbum());
            fill.put("genre", ext->audioGenre());
        }
        fill.put("comment", ext->imageComment());
        QStringList codecs;
        for (const std::optional<QString>& codec : { ext->videoCodec(), ext->audioCodec() })
            if (codec)
                codecs << *codec;
        fill.put("codec", codecs.join(u' '));
    }

    const auto [width, height] = edits.displayedSize(item);
    record.setNumber(FindRecord::width, double(width));
    record.setNumber(FindRecord::height, double(height));
    record.setNumber(FindRecord::pixels, double(saturatingProduct(width, height)));
    const auto rated = ratings.constFind(item.id());
    record.setNumber(FindRecord::rating,
        rated != ratings.constEnd() ? double(*rated) : double(ext && ext->rating() ? *ext->rating() : 0));
    if (facts)
        record.setNumber(FindRecord::filesize, double(facts->sizeBytes) / 1000000.0);
    if (ext) {
        if (const auto duration = ext->duration())
            record.setNumber(FindRecord::duration, *duration);
        if (const auto fps = ext->frameRate())
            record.setNumber(FindRecord::fps, *fps);
        if (const auto frames = ext->animationFrames())
            record.setNumber(FindRecord::frames, double(*frames));
        if (const auto lat = ext->latitude())
            record.setNumber(FindRecord::lat, *lat);
        if (const auto lon = ext->longitude())
            record.setNumber(FindRecord::lon, *lon);
        if (const auto shown = CaptureMoments::shownDate(ext))
            record.setDate(FindRecord::date, shown->date.toMSecsSinceEpoch());
        record.hasGPS = ext->latitude().has_value() && ext->longitude().has_value();
    }
    if (facts && facts->modified)
        record.setDate(FindRecord::modified, msecsOf(*facts->modified));

    const auto edit = edits.orientations.constFind(item.id());
    const std::optional<int> orientation = ImageLibrary::shownOrientation(
        item, edit != edits.orientations.constEnd() ? std::optional(*edit) : std::nullopt);
    if (orientation)
        record.orientationText = FindFold::fold(Orientation::text(*orientation), false);
    record.shape = width > height ? QStringLiteral("landscape")
        : height > width          ? QStringLiteral("portrait")
                                  : QStringLiteral("square");
    record.isVideo = item.mediaKind() == MediaKind::video;
    record.kind = kindOf(item.mediaKind());
    if (const std::optional<LabelColor> label = item.label())
        record.labelName
            = FindQuery::labelNames().value(LabelColors::rawValue(*label) - 1, QStringLiteral("none"));
    record.pending = pending;
    return record;
}

} // namespace vt::FindRecords
