#include "find/FindRecords.h"

#include "capture/CaptureMoments.h"
#include "find/FindFields.h"
#include "find/FindFold.h"
#include "library/EditSnapshot.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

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

// The record's key numbers, worked out when compiled.
constexpr const char* kTextKeyNames[] = { "name", "folder", "title", "description", "keywords", "people",
    "creator", "credit", "camera", "lens", "headline", "event", "source", "gps", "artist", "album", "genre",
    "comment", "copyright", "scenes", "category", "subjectcode", "intellectualgenre", "jobtitle", "contact",
    "rights", "copyrighturl", "jobid", "instructions", "status", "writer", "city", "state", "country",
    "sublocation", "countrycode", "locationshown", "codec" };

constexpr bool sameName(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// An unknown name does not compile.
consteval int K(const char* name)
{
    for (int i = 0; i < int(std::size(kTextKeyNames)); ++i)
        if (sameName(kTextKeyNames[i], name))
            return i;
    throw "no such record key";
}
static_assert(K("gps") == FindRecord::kGPSKey && K("codec") == FindRecord::kCodecKey);

class Filler {
public:
    Filler(const TextSink& sink, const ImageAsset& item, const EditSnapshot& edits)
        : m_sink(sink)
        , m_item(item)
        , m_edits(edits)
    {
    }

    void put(int key, const std::optional<QString>& text)
    {
        if (text)
            put(key, *text);
    }
    void put(int key, const QString& text)
    {
        if (!text.isEmpty())
            m_sink(key, text);
    }
    void edited(int key, MetaField field) { put(key, m_edits.text(field, m_item)); }
    void list(int key, MetaField field)
    {
        // Held const: walking a list shared with the item would copy it.
        const QStringList entries = m_edits.list(field, m_item);
        for (const QString& entry : entries)
            put(key, entry);
    }

private:
    const TextSink& m_sink;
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

std::optional<QString> DeviceNames::of(const ExtendedMetadata& metadata)
{
    if (m_last && m_last->make() == metadata.make() && m_last->model() == metadata.model()
        && m_last->videoFirmware() == metadata.videoFirmware())
        return m_lastName;
    m_last = &metadata;
    m_lastName = named(metadata);
    return m_lastName;
}

std::optional<QString> DeviceNames::named(const ExtendedMetadata& metadata)
{
    const QString key = metadata.make().value_or(QString()) + QChar(0x1F)
        + metadata.model().value_or(QString()) + QChar(0x1F) + metadata.videoFirmware().value_or(QString())
        + QChar(0x1F) + QChar(metadata.make() ? u'1' : u'0') + QChar(metadata.model() ? u'1' : u'0');
    const auto known = m_names.constFind(key);
    if (known != m_names.constEnd())
        return *known;
    return *m_names.insert(key, ImageLibrary::sourceDevice(&metadata));
}

namespace {

// The orientation texts, folded once: most items have one.
QString foldedOrientation(int value)
{
    static const std::array<QString, 9> folded = [] {
        std::array<QString, 9> made;
        for (int v = 1; v < int(made.size()); ++v)
            made[std::size_t(v)] = FindFold::fold(Orientation::text(v), false);
        return made;
    }();
    if (value >= 1 && value < int(folded.size()))
        return folded[std::size_t(value)];
    return FindFold::fold(Orientation::text(value), false);
}

} // namespace

int rating(const ImageAsset& item, const QHash<QUuid, int>& ratings)
{
    if (const auto rated = ratings.constFind(item.id()); rated != ratings.cend())
        return *rated;
    const ExtendedMetadata* ext = item.extendedMetadata();
    return ext && ext->rating() ? *ext->rating() : 0;
}

void texts(const Source& source, const TextSink& sink)
{
    const ImageAsset& item = source.item;
    const EditSnapshot& edits = source.edits;
    const ExtendedMetadata* ext = item.extendedMetadata();
    Filler fill(sink, item, edits);

    const QString& path = item.path();
    const qsizetype slash = path.lastIndexOf(u'/');
    fill.put(K("name"), slash >= 0 ? path.mid(slash + 1) : path);
    fill.put(K("folder"), slash >= 0 ? path.left(slash) : QString());
    fill.edited(K("title"), MetaField::title);
    fill.put(K("description"), edits.caption(item));
    fill.edited(K("headline"), MetaField::headline);
    fill.edited(K("event"), MetaField::event);
    fill.edited(K("source"), MetaField::source);
    fill.edited(K("credit"), MetaField::credit);
    fill.edited(K("copyright"), MetaField::copyrightNotice);
    fill.edited(K("city"), MetaField::city);
    fill.edited(K("state"), MetaField::stateProvince);
    fill.edited(K("country"), MetaField::country);
    fill.edited(K("sublocation"), MetaField::subLocation);
    fill.list(K("keywords"), MetaField::keywords);
    fill.list(K("people"), MetaField::people);
    fill.list(K("creator"), MetaField::creator);
    for (const ShownPlace& place : edits.shown(item)) {
        fill.put(K("locationshown"), place.city);
        fill.put(K("locationshown"), place.provinceState);
        fill.put(K("locationshown"), place.countryName);
        fill.put(K("locationshown"), place.countryCode);
        fill.put(K("locationshown"), place.sublocation);
    }
    fill.list(K("scenes"), MetaField::scenes);
    fill.edited(K("category"), MetaField::category);
    fill.list(K("category"), MetaField::supplementalCategories);
    fill.list(K("subjectcode"), MetaField::subjectCodes);
    fill.edited(K("intellectualgenre"), MetaField::intellectualGenre);
    fill.edited(K("jobtitle"), MetaField::creatorTitle);
    if (ext)
        fill.put(K("contact"), ext->contact());
    for (const MetaField field :
        { MetaField::address, MetaField::contactCity, MetaField::contactStateProvince, MetaField::postalCode,
            MetaField::contactCountry, MetaField::email, MetaField::phone, MetaField::website })
        fill.edited(K("contact"), field);
    fill.edited(K("rights"), MetaField::rightsUsageTerms);
    fill.edited(K("copyrighturl"), MetaField::url);
    fill.edited(K("jobid"), MetaField::jobIdentifier);
    fill.edited(K("instructions"), MetaField::instructions);
    fill.edited(K("status"), MetaField::status);
    fill.edited(K("writer"), MetaField::descriptionWriter);
    fill.edited(K("countrycode"), MetaField::isoCountryCode);
    if (ext) {
        fill.put(K("camera"), source.names ? source.names->of(*ext) : ImageLibrary::sourceDevice(ext));
        fill.put(K("lens"), ext->lens());
        if (item.mediaKind() == MediaKind::audio) {
            fill.put(K("artist"), ext->audioArtist());
            fill.put(K("album"), ext->audioAlbum());
            fill.put(K("genre"), ext->audioGenre());
        }
        fill.put(K("comment"), ext->imageComment());
        QStringList codecs;
        for (const std::optional<QString>& codec : { ext->videoCodec(), ext->audioCodec() })
            if (codec)
                codecs << *codec;
        fill.put(K("codec"), codecs.join(u' '));
    }
}

namespace {

void addFacts(FindRecord& record, const Source& source)
{
    const ImageAsset& item = source.item;
    const EditSnapshot& edits = source.edits;
    const std::optional<AssetMetadata>& facts = item.metadata();
    const ExtendedMetadata* ext = item.extendedMetadata();
    record.id = item.id();

    const auto [width, height] = edits.displayedSize(item);
    record.setNumber(FindRecord::width, double(width));
    record.setNumber(FindRecord::height, double(height));
    record.setNumber(FindRecord::pixels, double(saturatingProduct(width, height)));
    record.setNumber(FindRecord::rating, double(rating(item, source.ratings)));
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
        record.hasGPS = ext->latitude().has_value() && ext->longitude().has_value();
    }
    if (facts && facts->modified)
        record.setDate(FindRecord::modified, msecsOf(*facts->modified));

    const auto edit = edits.orientations.constFind(item.id());
    const std::optional<int> orientation = ImageLibrary::shownOrientation(
        item, edit != edits.orientations.constEnd() ? std::optional(*edit) : std::nullopt);
    if (orientation)
        record.orientationText = foldedOrientation(*orientation);
    record.shape = width > height ? QStringLiteral("landscape")
        : height > width          ? QStringLiteral("portrait")
                                  : QStringLiteral("square");
    record.isVideo = item.mediaKind() == MediaKind::video;
    record.kind = kindOf(item.mediaKind());
    if (const std::optional<LabelColor> label = item.label())
        record.labelName
            = FindQuery::labelNames().value(LabelColors::rawValue(*label) - 1, QStringLiteral("none"));
    record.pending = source.pending;
}

} // namespace

std::optional<qint64> captureDate(const ImageAsset& item)
{
    if (const ExtendedMetadata* ext = item.extendedMetadata())
        if (const auto shown = CaptureMoments::shownDate(ext))
            return shown->date.toMSecsSinceEpoch();
    return std::nullopt;
}

void addPart(FindRecord& record, FindRecord::Part part, const Source& source)
{
    switch (part) {
    case FindRecord::facts:
        addFacts(record, source);
        break;
    case FindRecord::captureDate:
        if (const std::optional<qint64> date = captureDate(source.item))
            record.setDate(FindRecord::date, *date);
        break;
    case FindRecord::textParts:
        texts(source, [&record](int key, const QString& text) { record.add(key, text); });
        break;
    }
    record.parts |= part;
}

FindRecord build(const ImageAsset& item, const EditSnapshot& edits, const QHash<QUuid, int>& ratings,
    bool pending, DeviceNames* names)
{
    FindRecord record;
    record.parts = 0;
    const Source source { item, edits, ratings, pending, names };
    for (const FindRecord::Part part : { FindRecord::facts, FindRecord::captureDate, FindRecord::textParts })
        addPart(record, part, source);
    return record;
}

} // namespace vt::FindRecords
