#include "details/PictureDetails.h"

#include "capture/CaptureDates.h"
#include "capture/CaptureMoment.h"
#include "capture/GPSUnits.h"
#include "capture/GPSValidity.h"
#include "capture/RawExifOffsets.h"
#include "details/IIMBlock.h"
#include "details/ItemFields.h"
#include "details/KeywordRules.h"
#include "details/PresentedCaption.h"
#include "embed/LocationShownIO.h"
#include "metadata/GIFInfo.h"
#include "metadata/MakerNoteZone.h"
#include "metadata/MediaFormats.h"
#include "platform/GifContainer.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace vt::PictureDetails {

using namespace ItemFields;

namespace {

const QString exifNamespace = QStringLiteral("http://ns.adobe.com/exif/1.0/");

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

std::optional<QString> normalisedRef(const std::optional<QString>& ref, const QStringList& allowed)
{
    if (!ref)
        return std::nullopt;
    const QString text = ref->trimmed().toUpper();
    return allowed.contains(text) ? std::optional<QString>(text) : std::nullopt;
}

// EXIF offset tags read straight from RAW files when the properties lack them.
QMap<QString, QString> rawFileOffsets(const QString& filePath, const Dictionary& exif)
{
    if (filePath.isEmpty() || !MediaFormats::rawExtensions().contains(MediaFormats::ext(filePath)))
        return {};
    if (exif && exif->contains(S("OffsetTimeOriginal")))
        return {};
    return RawExifOffsets::read(filePath);
}

bool namesMaker(const std::optional<QString>& make)
{
    if (!make)
        return false;
    for (const QString& maker : MakerNoteZone::makers()) {
        if (make->contains(maker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void readIIM(const Dictionary& iptc, const Dictionary& tiff, ExtendedMetadata& r)
{
    r.title = str(iptc, S("ObjectName"));
    r.caption = str(iptc, S("Caption/Abstract"));
    r.keywords = KeywordRules::cleanRead(allStrings(iptc, S("Keywords")));
    r.headline = str(iptc, S("Headline"));
    r.creator = allStrings(iptc, S("Byline"));
    r.creatorTitle = firstString(iptc, S("BylineTitle"));
    r.credit = str(iptc, S("Credit"));
    r.source = str(iptc, S("Source"));
    r.contact = str(iptc, S("Contact"));
    r.city = str(iptc, S("City"));
    r.stateProvince = str(iptc, S("Province/State"));
    r.country = str(iptc, S("Country/PrimaryLocationName"));
    r.copyrightNotice = str(iptc, S("CopyrightNotice"));
    if (!r.copyrightNotice)
        r.copyrightNotice = str(tiff, S("Copyright"));
    r.subLocation = str(iptc, S("SubLocation"));
    r.category = str(iptc, S("Category"));
    if (iptc && iptc->contains(S("SupplementalCategory")))
        r.supplementalCategories = allStrings(iptc, S("SupplementalCategory"));
    if (iptc && iptc->contains(S("SubjectReference")))
        r.subjectCodes = allStrings(iptc, S("SubjectReference"));
    r.isoCountryCode = str(iptc, S("Country/PrimaryLocationCode"));
    r.jobIdentifier = str(iptc, S("OriginalTransmissionReference"));
    r.instructions = str(iptc, S("SpecialInstructions"));
    r.descriptionWriter = firstString(iptc, S("Writer/Editor"));
}

} // namespace

GPSTime gpsTimestamp(const std::optional<QString>& dateStamp, const QVariant& timeStamp)
{
    if (!dateStamp)
        return {};
    QList<int> ymd;
    for (const QString& piece : dateStamp->split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = piece.toInt(&ok);
        if (ok)
            ymd << n;
    }
    if (ymd.size() != 3)
        return {};
    std::optional<int> hour, minute;
    double seconds = 0;
    bool included = false;
    const QVariantList list
        = timeStamp.typeId() == QMetaType::QVariantList ? timeStamp.toList() : QVariantList();
    if (list.size() >= 3) {
        hour = int(list[0].toDouble());
        minute = int(list[1].toDouble());
        seconds = list[2].toDouble();
        included = true;
    } else if (timeStamp.typeId() == QMetaType::QString && !timeStamp.toString().isEmpty()) {
        const QStringList pieces = timeStamp.toString().split(QLatin1Char(':'), Qt::SkipEmptyParts);
        bool ok = false;
        if (!pieces.isEmpty() && (void(hour = pieces[0].toInt(&ok)), !ok))
            hour.reset();
        if (pieces.size() > 1 && (void(minute = pieces[1].toInt(&ok)), !ok))
            minute.reset();
        if (pieces.size() > 2) {
            seconds = pieces[2].toDouble(&ok);
            if (!ok)
                seconds = 0;
        }
        included = true;
    }
    if (!std::isfinite(seconds))
        seconds = 0;
    const double whole = std::trunc(seconds);
    const qint64 second = whole >= 9.2e18 ? std::numeric_limits<qint64>::max()
        : whole <= -9.2e18                ? std::numeric_limits<qint64>::min()
                                          : qint64(whole);
    const double fraction = seconds - whole;
    const qint64 nanos = fraction > 0 && fraction < 1 ? qint64(std::round(fraction * 1e9)) : 0;
    // Components out of range roll over into the next unit, as calendars do.
    const QDate date = QDate(ymd[0], 1, 1).addMonths(ymd[1] - 1).addDays(ymd[2] - 1);
    if (!date.isValid())
        return {};
    QDateTime at(date, QTime(0, 0), Qt::UTC);
    at = at.addSecs(qint64(hour.value_or(0)) * 3600 + qint64(minute.value_or(0)) * 60);
    if (second > -1'000'000'000'000 && second < 1'000'000'000'000)
        at = at.addSecs(second);
    at = at.addMSecs(nanos / 1'000'000);
    return GPSTime { at, included };
}

ExtendedMetadata readExtended(
    const ImageSource& source, const QString& filePath, const std::optional<QByteArray>& jpegHead)
{
    const QVariantMap& props = source.properties;
    const Dictionary tiff = dictionary(props, ImageSourceKeys::tiff);
    const Dictionary exif = dictionary(props, ImageSourceKeys::exif);
    const Dictionary aux = dictionary(props, ImageSourceKeys::exifAux);
    const Dictionary gps = dictionary(props, ImageSourceKeys::gps);
    const Dictionary iptc = dictionary(props, ImageSourceKeys::iptc);
    const XmpTree* xmp = source.xmp ? &*source.xmp : nullptr;
    ExtendedMetadata r;

    r.make = str(tiff, S("Make"));
    r.model = str(tiff, S("Model"));
    r.software = str(tiff, S("Software"));
    r.lens = str(exif, S("LensModel"));
    if (!r.lens)
        r.lens = str(aux, S("LensModel"));
    const QVariant isoValue = exif ? exif->value(S("ISOSpeedRatings")) : QVariant();
    if (isoValue.typeId() == QMetaType::QVariantList && !isoValue.toList().isEmpty()) {
        const QVariantMap first { { S("v"), isoValue.toList().first() } };
        r.iso = integer(first, S("v"));
    } else {
        r.iso = integer(exif, S("ISOSpeedRatings"));
    }
    r.aperture = dbl(exif, S("FNumber"));
    r.shutter = dbl(exif, S("ExposureTime"));
    r.focalLength = dbl(exif, S("FocalLength"));
    r.focalLength35mm = integer(exif, S("FocalLenIn35mmFilm"));

    CaptureDates dates = CaptureDates::photo(props, xmp, rawFileOffsets(filePath, exif));
    const bool askMaker = !filePath.isEmpty() && dates.clock
        && (!dates.offset || CaptureMoment::isEditingApp(r.software)) && namesMaker(r.make);
    if (askMaker) {
        std::optional<QString> offset;
        // The maker-note reads count themselves in the thread's reading counters.
        offset = jpegHead ? MakerNoteZone::read(filePath, *jpegHead) : MakerNoteZone::read(filePath);
        if (offset) {
            dates.makerOffset = offset;
            dates.raw.insert(S("MakerNotes:TimeZone"), *offset);
        }
    }
    applyCaptureDates(dates, r);

    r.captureSubseconds = str(exif, S("SubsecTimeOriginal"));
    r.orientation = integer(props, S("Orientation"));
    if (!r.orientation)
        r.orientation = integer(tiff, S("Orientation"));
    r.exposureProgram = integer(exif, S("ExposureProgram"));
    r.meteringMode = integer(exif, S("MeteringMode"));
    r.flash = integer(exif, S("Flash"));
    r.whiteBalance = integer(exif, S("WhiteBalance"));
    r.lensSerial = str(exif, S("LensSerialNumber"));
    if (!r.lensSerial)
        r.lensSerial = str(aux, S("SerialNumber"));
    r.bodySerial = str(exif, S("BodySerialNumber"));
    r.exifVersion = exifVersionString(exif ? exif->value(S("ExifVersion")) : QVariant());
    r.exposureBias = dbl(exif, S("ExposureBiasValue"));
    r.sensingMethod = integer(exif, S("SensingMethod"));

    // GPS
    if (auto lat = dbl(gps, S("Latitude"))) {
        if (str(gps, S("LatitudeRef")) == S("S"))
            *lat = -*lat;
        r.latitude = lat;
    }
    if (auto lon = dbl(gps, S("Longitude"))) {
        if (str(gps, S("LongitudeRef")) == S("W"))
            *lon = -*lon;
        r.longitude = lon;
    }
    if (auto alt = dbl(gps, S("Altitude"))) {
        const auto ref = integer(gps, S("AltitudeRef"));
        if (ref == 1)
            *alt = -*alt;
        r.altitude = alt;
        if (ref)
            r.gpsAltitudeRefPresent = true;
    }
    r.gpsDirection = dbl(gps, S("ImgDirection"));
    if (r.gpsDirection)
        r.gpsDirectionRef = normalisedRef(str(gps, S("ImgDirectionRef")), { S("T"), S("M") });
    if (const auto speed = dbl(gps, S("Speed"))) {
        r.speedRef = normalisedRef(str(gps, S("SpeedRef")), { S("K"), S("M"), S("N") });
        r.speed = GPSUnits::kmh(*speed, r.speedRef);
    }
    const GPSTime gpsTime
        = gpsTimestamp(str(gps, S("DateStamp")), gps ? gps->value(S("TimeStamp")) : QVariant());
    if (gpsTime.date)
        r.gpsTimestamp = PlistDate::fromDateTime(*gpsTime.date);
    if (const auto verdict = GPSValidity::verdict(gps, xmp)) {
        r.gpsFixInvalid = verdict->invalid;
        r.gpsFixFlagSource = verdict->source;
    }
    r.gpsVerdictRule = 2;
    if (xmp)
        r.gpsTrustInFile = ownXMPValue(*xmp, S("GPSTrust"), ownNamespace);
    std::optional<QString> method;
    const QVariant methodValue = gps ? gps->value(S("ProcessingMethod")) : QVariant();
    if (methodValue.typeId() == QMetaType::QString)
        method = methodValue.toString();
    else if (xmp)
        method = ownXMPValue(*xmp, S("GPSProcessingMethod"), exifNamespace);
    if (method && method->trimmed().toUpper() == S("MANUAL") && r.latitude)
        r.gpsManual = true;
    if (gpsTime.timeIncluded)
        r.gpsTimeIncluded = true;

    r.colorProfile = str(props, S("ProfileName"));
    if (!filePath.isEmpty() && MediaFormats::ext(filePath) == QLatin1String("gif")) {
        const auto container = GifContainer::read(filePath);
        if (container) {
            if (const auto gif = GIFInfo::from(container->container, container->imageCount)) {
                if (gif->frameCount > 1)
                    r.animationFrames = gif->frameCount;
                if (gif->duration && *gif->duration > 0) {
                    r.duration = gif->duration;
                    r.frameRate = double(gif->frameCount) / *gif->duration;
                }
                if (gif->loopCount)
                    r.loopCount = *gif->loopCount;
                r.imageComment = gif->comment;
            }
        }
        if (!GIFInfo::hasOwnProfile(filePath))
            r.colorProfile.reset();
    }
    r.colorModel = str(props, S("ColorModel"));
    r.bitDepth = integer(props, S("Depth"));
    const QVariant alpha = props.value(S("HasAlpha"));
    if (alpha.typeId() == QMetaType::Bool)
        r.hasAlpha = alpha.toBool();
    r.dpi = integer(props, S("DPIWidth"));

    readIIM(iptc, tiff, r);
    if (xmp)
        fillFromXMP(*xmp, r);

    if (!filePath.isEmpty() && !r.keywords.isEmpty()) {
        const std::optional<IIMBlock> block
            = jpegHead ? IIMBlock::readJPEGHead(*jpegHead) : IIMBlock::read(filePath);
        if (const auto replaced = KeywordRules::reconciled(r.keywords, block))
            r.keywords = *replaced;
    }
    r.caption = presentedCaption(r.caption, r.make);
    return r;
}

void fillFromXMP(const XmpTree& tree, ExtendedMetadata& r)
{
    auto values = [&](const char* path) { return tagStrings(tree.value(S(path))); };
    auto list = [&](const char* path, QStringList& field) {
        const QStringList texts = values(path);
        if (!texts.isEmpty())
            field = texts;
    };
    auto first = [&](const char* path, std::optional<QString>& field) {
        const QStringList texts = values(path);
        if (!texts.isEmpty())
            field = texts.first();
    };
    auto joined = [&](const char* path, std::optional<QString>& field) {
        const QStringList texts = values(path);
        if (!texts.isEmpty())
            field = texts.join(S(", "));
    };
    auto fill = [](std::optional<QString>& field, const std::optional<QString>& value) {
        if (!field && value)
            field = value;
    };

    list("dc:creator", r.creator);
    list("dc:subject", r.keywords);
    list("photoshop:SupplementalCategories", r.supplementalCategories);
    list("Iptc4xmpCore:SubjectCode", r.subjectCodes);
    first("dc:title", r.title);
    first("dc:description", r.caption);
    first("dc:rights", r.copyrightNotice);
    first("xmpRights:UsageTerms", r.rightsUsageTerms);
    joined("photoshop:Credit", r.credit);
    joined("photoshop:Headline", r.headline);
    joined("photoshop:Source", r.source);
    joined("photoshop:AuthorsPosition", r.creatorTitle);
    joined("photoshop:City", r.city);
    joined("photoshop:State", r.stateProvince);
    joined("photoshop:Country", r.country);
    if (!r.category) {
        const QStringList texts = values("photoshop:Category");
        if (!texts.isEmpty())
            r.category = texts.join(S(", "));
    }
    fill(r.address, enumFind(tree, { S("CreatorContactInfo.CiAdrExtadr") }));
    fill(r.postalCode, enumFind(tree, { S("CreatorContactInfo.CiAdrPcode") }));
    fill(r.email, enumFind(tree, { S("CreatorContactInfo.CiEmailWork") }));
    fill(r.phone, enumFind(tree, { S("CreatorContactInfo.CiTelWork") }));
    fill(r.website, enumFind(tree, { S("CreatorContactInfo.CiUrlWork") }));
    fill(r.contactCity, enumFind(tree, { S("CreatorContactInfo.CiAdrCity") }));
    fill(r.contactStateProvince, enumFind(tree, { S("CreatorContactInfo.CiAdrRegion") }));
    fill(r.contactCountry, enumFind(tree, { S("CreatorContactInfo.CiAdrCtry") }));
    joined("Iptc4xmpCore:Location", r.subLocation);
    const QStringList events = values("Iptc4xmpExt:Event");
    r.event = events.isEmpty() ? enumFind(tree, { S("mediapro:Event"), S("expressionmedia:Event") })
                               : std::optional<QString>(events.first());
    if (r.scenes.isEmpty()) {
        QStringList scenes;
        for (const QString& scene : values("Iptc4xmpExt:Scene") + values("Iptc4xmpCore:Scene")) {
            if (!scenes.contains(scene))
                scenes << scene;
        }
        if (!scenes.isEmpty())
            r.scenes = scenes;
    }
    joined("Iptc4xmpCore:IntellectualGenre", r.intellectualGenre);
    joined("Iptc4xmpCore:CountryCode", r.isoCountryCode);
    joined("photoshop:TransmissionReference", r.jobIdentifier);
    joined("xmpRights:WebStatement", r.url);
    joined("photoshop:Instructions", r.instructions);
    joined("photoshop:CaptionWriter", r.descriptionWriter);
    fill(r.status, enumFind(tree, { S("mediapro:Status"), S("expressionmedia:Status") }));
    if (!r.metadataDate) {
        const QStringList texts = values("xmp:MetadataDate");
        if (!texts.isEmpty()) {
            if (const auto date = xmpDate(texts.join(S(", "))))
                r.metadataDate = PlistDate::fromDateTime(*date);
        }
    }
    if (!r.rating) {
        const std::optional<XmpValue> rating = tree.value(S("xmp:Rating"));
        if (rating && rating->kind == XmpValue::Kind::text) {
            bool ok = false;
            const double number = rating->text.trimmed().toDouble(&ok);
            if (ok && std::isfinite(number)) {
                const double whole = std::trunc(number);
                r.rating = whole >= 9.2e18 ? std::numeric_limits<qint64>::max()
                    : whole <= -9.2e18     ? std::numeric_limits<qint64>::min()
                                           : qint64(whole);
            }
        }
    }
    const QStringList people = readPeople(tree);
    if (!people.isEmpty())
        r.people = people;
    const LocationShownIO::Read shown = LocationShownIO::read(tree);
    r.locationShown = shown.places;
    r.locationShownUnsafe = shown.unsafe ? std::optional<bool>(true) : std::nullopt;
    if (const auto entries = locationCreatedEntries(tree)) {
        if (entries->size() >= 2) {
            QStringList labels;
            for (const LocationEntry& entry : *entries)
                labels << locationCreatedLabel(entry);
            r.locationCreatedEntries = labels;
        } else if (entries->size() == 1) {
            const LocationEntry& only = entries->first();
            auto take = [&](const char* field, std::optional<QString>& target) {
                if (only.contains(S(field)))
                    target = only.value(S(field));
            };
            take("City", r.city);
            take("ProvinceState", r.stateProvince);
            take("CountryName", r.country);
            take("CountryCode", r.isoCountryCode);
            take("Sublocation", r.subLocation);
        }
    }
}

} // namespace vt::PictureDetails
