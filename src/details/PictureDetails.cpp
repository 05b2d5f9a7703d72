/*
 * Builds one metadata record from an opened image source, in layers. Camera, exposure, date, GPS
 * and container facts come first, then the IIM fields, then the XMP fields, which mostly overwrite
 * what is there and in places only fill gaps. Keywords are reconciled and the caption adapted once
 * both text layers are in, and the list values then go to the shared vocabulary. The capture dates
 * can also be read on their own, by the same function the full read uses.
 */
#include "details/PictureDetails.h"

#include "capture/CaptureDates.h"
#include "capture/CaptureMoment.h"
#include "capture/GPSUnits.h"
#include "capture/GPSValidity.h"
#include "capture/MakerNoteZone.h"
#include "capture/RawExifOffsets.h"
#include "details/IIMBlock.h"
#include "details/ItemFields.h"
#include "details/KeywordRules.h"
#include "details/LocationShownRead.h"
#include "library/PresentedCaption.h"
#include "library/Vocabulary.h"
#include "metadata/GIFInfo.h"
#include "metadata/MediaFormats.h"
#include "platform/GifContainer.h"
#include "platform/MainDelivery.h"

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

// Trims and upper-cases before comparing, so " k " gives "K". A letter outside the allowed ones
// gives nothing instead of passing through.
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
    // The presence of the key is enough to skip the file read, whatever its value.
    if (exif && exif->contains(S("OffsetTimeOriginal")))
        return {};
    return RawExifOffsets::read(filePath);
}

// The maker's name may stand anywhere in the make and in any case, so a make with a company suffix
// still matches.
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

// Must run before fillFromXMP: nearly all fields here are set without looking at what the record
// holds, so running it later would overwrite the XMP values.
void readIIM(const Dictionary& iptc, const Dictionary& tiff, ExtendedMetadata& r)
{
    r.setTitle(str(iptc, S("ObjectName")));
    r.setCaption(str(iptc, S("Caption/Abstract")));
    r.setKeywords(KeywordRules::cleanRead(allStrings(iptc, S("Keywords"))));
    r.setHeadline(str(iptc, S("Headline")));
    r.setCreator(allStrings(iptc, S("Byline")));
    r.setCreatorTitle(firstString(iptc, S("BylineTitle")));
    r.setCredit(str(iptc, S("Credit")));
    r.setSource(str(iptc, S("Source")));
    r.setContact(str(iptc, S("Contact")));
    r.setCity(str(iptc, S("City")));
    r.setStateProvince(str(iptc, S("Province/State")));
    r.setCountry(str(iptc, S("Country/PrimaryLocationName")));
    r.setCopyrightNotice(str(iptc, S("CopyrightNotice")));
    if (!r.copyrightNotice())
        r.setCopyrightNotice(str(tiff, S("Copyright")));
    r.setSubLocation(str(iptc, S("SubLocation")));
    r.setCategory(str(iptc, S("Category")));
    // Without the key the setter is not called at all, so the record keeps its initial value; the
    // same goes for the subject codes below.
    if (iptc && iptc->contains(S("SupplementalCategory")))
        r.setSupplementalCategories(allStrings(iptc, S("SupplementalCategory")));
    if (iptc && iptc->contains(S("SubjectReference")))
        r.setSubjectCodes(allStrings(iptc, S("SubjectReference")));
    r.setIsoCountryCode(str(iptc, S("Country/PrimaryLocationCode")));
    r.setJobIdentifier(str(iptc, S("OriginalTransmissionReference")));
    r.setInstructions(str(iptc, S("SpecialInstructions")));
    r.setDescriptionWriter(firstString(iptc, S("Writer/Editor")));
}

// The list values read enter the shared vocabulary on the main thread; the
// first spelling of a value stays.
void offerToVocabulary(const ExtendedMetadata& r)
{
    // Copies of the lists, captured by value below: the record belongs to the caller and may be
    // gone by the time the main thread runs the closure.
    const QList<QPair<MetaField, QStringList>> lists { { MetaField::keywords, r.keywords() },
        { MetaField::people, r.people() }, { MetaField::creator, r.creator() },
        { MetaField::scenes, r.scenes() }, { MetaField::supplementalCategories, r.supplementalCategories() },
        { MetaField::subjectCodes, r.subjectCodes() } };
    const bool any
        = std::any_of(lists.begin(), lists.end(), [](const auto& pair) { return !pair.second.isEmpty(); });
    // A picture without list values costs the main thread nothing.
    if (!any)
        return;
    MainDelivery::post([lists] {
        Vocabulary& vocabulary = Vocabulary::shared();
        for (const auto& [field, values] : lists) {
            for (const QString& value : values)
                vocabulary.add(field, value);
        }
    });
}

} // namespace

// The date is required and the time is optional. "2023:05:06" with the list 10, 30, 15.5 gives 6
// May 2023, 10:30:15.500 UTC with timeIncluded true; the date alone gives midnight with
// timeIncluded false.
GPSTime gpsTimestamp(const std::optional<QString>& dateStamp, const QVariant& timeStamp)
{
    if (!dateStamp)
        return {};
    // Pieces that are not whole numbers are dropped, and exactly three must remain. "2023:05"
    // leaves two and "2023-05-06" none, since only colons separate, so both give an empty result.
    QList<int> ymd;
    for (const QString& piece : dateStamp->split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = piece.toInt(&ok);
        if (ok)
            ymd << n;
    }
    if (ymd.size() != 3)
        return {};
    int hour = 0; // a part that is not a number counts as 0
    int minute = 0;
    double seconds = 0;
    bool included = false;
    // A list with fewer than three entries counts as no time at all, while a string may stop after
    // the hour or the minute.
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
        if (!pieces.isEmpty())
            hour = pieces[0].toInt(&ok) * int(ok);
        if (pieces.size() > 1)
            minute = pieces[1].toInt(&ok) * int(ok);
        if (pieces.size() > 2) {
            seconds = pieces[2].toDouble(&ok);
            if (!ok)
                seconds = 0;
        }
        included = true;
    }
    // Not a number and infinity become 0 here, because neither could be turned into an integer
    // below.
    if (!std::isfinite(seconds))
        seconds = 0;
    const double whole = std::trunc(seconds);
    // Converting a double beyond the range of qint64 is undefined, so values from 9.2e18 up, or
    // -9.2e18 down, become the limits instead.
    const qint64 second = whole >= 9.2e18 ? std::numeric_limits<qint64>::max()
        : whole <= -9.2e18                ? std::numeric_limits<qint64>::min()
                                          : qint64(whole);
    // For 15.25 seconds the whole part is 15 and the fraction 0.25, giving 250,000,000 nanoseconds
    // and so 250 ms below. Negative seconds have a negative fraction, which counts as 0.
    const double fraction = seconds - whole;
    const qint64 nanos = fraction > 0 && fraction < 1 ? qint64(std::round(fraction * 1e9)) : 0;
    // Components out of range roll over into the next unit, as calendars do.
    const QDate date = QDate(ymd[0], 1, 1).addMonths(ymd[1] - 1).addDays(ymd[2] - 1);
    if (!date.isValid())
        return {};
    QDateTime at(date, QTime(0, 0), Qt::UTC);
    // Added as seconds to midnight, not set as a QTime, so an hour of 25 becomes 01:00 on the next
    // day instead of an invalid time.
    at = at.addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
    // Seconds of a trillion or more either way are left out, which also catches the limits set
    // above. The date, hour and minute still count.
    if (second > -1'000'000'000'000 && second < 1'000'000'000'000)
        at = at.addSecs(second);
    at = at.addMSecs(nanos / 1'000'000);
    return GPSTime { at, included };
}

// Takes the dates from the properties, the XMP and any RAW offsets together, then adds the
// maker-note offset as a separate value beside them.
CaptureDates captureDates(
    const ImageSource& source, const QString& filePath, const std::optional<QByteArray>& jpegHead)
{
    const QVariantMap& props = source.properties;
    const Dictionary tiff = dictionary(props, ImageSourceKeys::tiff);
    const Dictionary exif = dictionary(props, ImageSourceKeys::exif);
    CaptureDates dates
        = CaptureDates::photo(props, source.xmp ? &*source.xmp : nullptr, rawFileOffsets(filePath, exif));
    // Without a clock time an offset has nothing to apply to, so the maker note is not asked. An
    // offset already present does not stop the question when the Software tag names an editing
    // app. All these tests use values in memory, so the read below happens only when they all
    // pass.
    const bool askMaker = !filePath.isEmpty() && dates.clock
        && (!dates.offset || CaptureMoment::isEditingApp(str(tiff, S("Software"))))
        && namesMaker(str(tiff, S("Make")));
    if (askMaker) {
        std::optional<QString> offset;
        // The maker-note reads count themselves in the thread's reading counters.
        offset = jpegHead ? MakerNoteZone::read(filePath, *jpegHead) : MakerNoteZone::read(filePath);
        if (offset) {
            // Kept apart from dates.offset, which is not overwritten, so both values reach the
            // code that uses the dates. The raw entry records the text found.
            dates.makerOffset = offset;
            dates.raw.insert(S("MakerNotes:TimeZone"), *offset);
        }
    }
    return dates;
}

// Fills a single fresh record from top to bottom, and later steps read what earlier ones set: the
// speed uses the speed reference, the manual flag the latitude, the caption the make. Check such
// uses before moving a line.
ExtendedMetadata readExtended(
    const ImageSource& source, const QString& filePath, const std::optional<QByteArray>& jpegHead)
{
    const QVariantMap& props = source.properties;
    const Dictionary tiff = dictionary(props, ImageSourceKeys::tiff);
    const Dictionary exif = dictionary(props, ImageSourceKeys::exif);
    const Dictionary aux = dictionary(props, ImageSourceKeys::exifAux);
    const Dictionary gps = dictionary(props, ImageSourceKeys::gps);
    const Dictionary iptc = dictionary(props, ImageSourceKeys::iptc);
    // Points into the source, so it is valid only as long as that is, and is null when the picture
    // has no XMP.
    const XmpTree* xmp = source.xmp ? &*source.xmp : nullptr;
    ExtendedMetadata r;

    r.setMake(str(tiff, S("Make")));
    r.setModel(str(tiff, S("Model")));
    r.setSoftware(str(tiff, S("Software")));
    r.setLens(str(exif, S("LensModel")));
    // The auxiliary dictionary is asked only when EXIF names no lens; the lens serial number below
    // follows the same pattern.
    if (!r.lens())
        r.setLens(str(aux, S("LensModel")));
    // The ISO speed may come as a list or as a single number. From the list 200, 400 the record
    // gets 200.
    const QVariant isoValue = exif ? exif->value(S("ISOSpeedRatings")) : QVariant();
    if (isoValue.typeId() == QMetaType::QVariantList && !isoValue.toList().isEmpty()) {
        // Wrapped in a map of one entry because integer() looks values up by key; the list form
        // thus gets the same conversion as the single number.
        const QVariantMap first { { S("v"), isoValue.toList().first() } };
        r.setIso(integer(first, S("v")));
    } else {
        r.setIso(integer(exif, S("ISOSpeedRatings")));
    }
    r.setAperture(dbl(exif, S("FNumber")));
    r.setShutter(dbl(exif, S("ExposureTime")));
    r.setFocalLength(dbl(exif, S("FocalLength")));
    r.setFocalLength35mm(integer(exif, S("FocalLenIn35mmFilm")));

    applyCaptureDates(captureDates(source, filePath, jpegHead), r);

    r.setCaptureSubseconds(str(exif, S("SubsecTimeOriginal")));
    r.setOrientation(integer(props, S("Orientation")));
    // The orientation at the top level of the properties wins over the one in the TIFF dictionary.
    if (!r.orientation())
        r.setOrientation(integer(tiff, S("Orientation")));
    r.setExposureProgram(integer(exif, S("ExposureProgram")));
    r.setMeteringMode(integer(exif, S("MeteringMode")));
    r.setFlash(integer(exif, S("Flash")));
    r.setWhiteBalance(integer(exif, S("WhiteBalance")));
    r.setLensSerial(str(exif, S("LensSerialNumber")));
    if (!r.lensSerial())
        r.setLensSerial(str(aux, S("SerialNumber")));
    r.setBodySerial(str(exif, S("BodySerialNumber")));
    r.setExifVersion(exifVersionString(exif ? exif->value(S("ExifVersion")) : QVariant()));
    r.setExposureBias(dbl(exif, S("ExposureBiasValue")));
    r.setSensingMethod(integer(exif, S("SensingMethod")));

    // GPS
    if (auto lat = dbl(gps, S("Latitude"))) {
        // The number is stored without a sign and the letter gives the hemisphere: 33.86 with "S"
        // becomes -33.86. The longitude does the same with "W".
        if (str(gps, S("LatitudeRef")) == S("S"))
            *lat = -*lat;
        r.setLatitude(lat);
    }
    if (auto lon = dbl(gps, S("Longitude"))) {
        if (str(gps, S("LongitudeRef")) == S("W"))
            *lon = -*lon;
        r.setLongitude(lon);
    }
    if (auto alt = dbl(gps, S("Altitude"))) {
        const auto ref = integer(gps, S("AltitudeRef"));
        // A reference of 1 means below sea level in EXIF, so 12 with reference 1 becomes -12.
        if (ref == 1)
            *alt = -*alt;
        r.setAltitude(alt);
        // Tests that the reference exists, not its value, so a reference of 0 is recorded as
        // present too.
        if (ref)
            r.setGpsAltitudeRefPresent(true);
    }
    r.setGpsDirection(dbl(gps, S("ImgDirection")));
    // The reference is stored only beside a direction, since the letter alone says nothing.
    if (r.gpsDirection())
        r.setGpsDirectionRef(normalisedRef(str(gps, S("ImgDirectionRef")), { S("T"), S("M") }));
    if (const auto speed = dbl(gps, S("Speed"))) {
        // The reference is set first because the conversion on the next line reads it back from
        // the record. An unknown letter reaches it as an empty value.
        r.setSpeedRef(normalisedRef(str(gps, S("SpeedRef")), { S("K"), S("M"), S("N") }));
        r.setSpeed(GPSUnits::kmh(*speed, r.speedRef()));
    }
    const GPSTime gpsTime
        = gpsTimestamp(str(gps, S("DateStamp")), gps ? gps->value(S("TimeStamp")) : QVariant());
    if (gpsTime.date)
        r.setGpsTimestamp(PlistDate::fromDateTime(*gpsTime.date));
    // Without a verdict both fields stay unset, which keeps "not stated" apart from "stated as
    // valid".
    if (const auto verdict = GPSValidity::verdict(gps, xmp)) {
        r.setGpsFixInvalid(verdict->invalid);
        r.setGpsFixFlagSource(verdict->source);
    }
    // Written for every record, with or without a verdict.
    r.setGpsVerdictRule(2);
    if (xmp)
        r.setGpsTrustInFile(ownXMPValue(*xmp, S("GPSTrust"), ownNamespace));
    std::optional<QString> method;
    const QVariant methodValue = gps ? gps->value(S("ProcessingMethod")) : QVariant();
    // A string in the GPS dictionary is taken even when it is empty; XMP is asked only when there
    // is no string there.
    if (methodValue.typeId() == QMetaType::QString)
        method = methodValue.toString();
    else if (xmp)
        method = ownXMPValue(*xmp, S("GPSProcessingMethod"), exifNamespace);
    // Case and surrounding blanks do not matter. Without a latitude there is no position the flag
    // could describe, so it stays unset.
    if (method && method->trimmed().toUpper() == S("MANUAL") && r.latitude())
        r.setGpsManual(true);
    // Tells a stamp that really says midnight from a date without a time, which is stored as
    // midnight too.
    if (gpsTime.timeIncluded)
        r.setGpsTimeIncluded(true);

    r.setColorProfile(str(props, S("ProfileName")));
    // The extension alone decides whether the file is read as a GIF; a container that cannot be
    // read leaves the animation fields unset.
    if (!filePath.isEmpty() && MediaFormats::ext(filePath) == QLatin1String("gif")) {
        const auto container = GifContainer::read(filePath);
        if (container) {
            if (const auto gif = GIFInfo::from(container->container, container->imageCount)) {
                // A single frame is not an animation, so the count is left unset for it.
                if (gif->frameCount > 1)
                    r.setAnimationFrames(gif->frameCount);
                // The check above 0 also protects the division: 12 frames over 1.5 seconds give a
                // rate of 8 per second.
                if (gif->duration && *gif->duration > 0) {
                    r.setDuration(gif->duration);
                    r.setFrameRate(double(gif->frameCount) / *gif->duration);
                }
                if (gif->loopCount)
                    r.setLoopCount(*gif->loopCount);
                r.setImageComment(gif->comment);
            }
        }
        // Takes back the profile name set before this block when the GIF carries no profile
        // itself, so this has to stay after that line.
        if (!GIFInfo::hasOwnProfile(filePath))
            r.setColorProfile(std::nullopt);
    }
    r.setColorModel(str(props, S("ColorModel")));
    r.setBitDepth(integer(props, S("Depth")));
    const QVariant alpha = props.value(S("HasAlpha"));
    // Only a true boolean is taken, so a missing entry leaves the field unset and does not read as
    // "no alpha".
    if (alpha.typeId() == QMetaType::Bool)
        r.setHasAlpha(alpha.toBool());
    r.setDpi(integer(props, S("DPIWidth")));

    readIIM(iptc, tiff, r);
    if (xmp)
        fillFromXMP(*xmp, r);

    // Runs after the XMP fields, so the keywords compared with the IIM block are the ones that
    // won. No result from reconciled() means the list stays as it is.
    if (!filePath.isEmpty() && !r.keywords().isEmpty()) {
        // The head already in memory is used when there is one, and only otherwise is the file
        // read by its path.
        const std::optional<IIMBlock> block
            = jpegHead ? IIMBlock::readJPEGHead(*jpegHead) : IIMBlock::read(filePath);
        if (const auto replaced = KeywordRules::reconciled(r.keywords(), block))
            r.setKeywords(*replaced);
    }
    // Needs the final caption, which XMP may have replaced, and the make.
    r.setCaption(presentedCaption(r.caption(), r.make()));
    // Comes last so that the vocabulary receives the reconciled keywords and not the first ones
    // read.
    offerToVocabulary(r);
    return r;
}

// The helpers below differ in precedence: list, first and joined overwrite when the tree has a
// value, fill only sets an empty field. A property without strings leaves the earlier value alone,
// except for the event and the shown location, which are set in any case.
void fillFromXMP(const XmpTree& tree, ExtendedMetadata& r)
{
    auto values = [&](const char* path) { return tagStrings(tree.value(S(path))); };
    using ListSetter = void (ExtendedMetadata::*)(QStringList);
    using TextGetter = std::optional<QString> (ExtendedMetadata::*)() const;
    using TextSetter = void (ExtendedMetadata::*)(std::optional<QString>);
    // Replaces the whole list and does not merge: keywords from XMP take the place of those from
    // IIM.
    auto list = [&](const char* path, ListSetter set) {
        const QStringList texts = values(path);
        if (!texts.isEmpty())
            (r.*set)(texts);
    };
    // Keeps only the first string where a property gives several.
    auto first = [&](const char* path, TextSetter set) {
        const QStringList texts = values(path);
        if (!texts.isEmpty())
            (r.*set)(texts.first());
    };
    // Puts several strings into one text, so "A" and "B" become "A, B".
    auto joined = [&](const char* path, TextSetter set) {
        const QStringList texts = values(path);
        if (!texts.isEmpty())
            (r.*set)(texts.join(S(", ")));
    };
    // The getter and setter must name the same field, as the getter decides whether the setter
    // runs.
    auto fill = [&](TextGetter get, TextSetter set, const std::optional<QString>& value) {
        if (!(r.*get)() && value)
            (r.*set)(value);
    };

    list("dc:creator", &ExtendedMetadata::setCreator);
    list("dc:subject", &ExtendedMetadata::setKeywords);
    list("photoshop:SupplementalCategories", &ExtendedMetadata::setSupplementalCategories);
    list("Iptc4xmpCore:SubjectCode", &ExtendedMetadata::setSubjectCodes);
    first("dc:title", &ExtendedMetadata::setTitle);
    first("dc:description", &ExtendedMetadata::setCaption);
    first("dc:rights", &ExtendedMetadata::setCopyrightNotice);
    first("xmpRights:UsageTerms", &ExtendedMetadata::setRightsUsageTerms);
    joined("photoshop:Credit", &ExtendedMetadata::setCredit);
    joined("photoshop:Headline", &ExtendedMetadata::setHeadline);
    joined("photoshop:Source", &ExtendedMetadata::setSource);
    joined("photoshop:AuthorsPosition", &ExtendedMetadata::setCreatorTitle);
    joined("photoshop:City", &ExtendedMetadata::setCity);
    joined("photoshop:State", &ExtendedMetadata::setStateProvince);
    joined("photoshop:Country", &ExtendedMetadata::setCountry);
    // Here the earlier value wins, unlike the photoshop fields above: XMP is asked only when IIM
    // gave no category.
    if (!r.category()) {
        const QStringList texts = values("photoshop:Category");
        if (!texts.isEmpty())
            r.setCategory(texts.join(S(", ")));
    }
    // readIIM sets none of the contact fields from here to the contact country, so during a full
    // read these fills find them empty.
    fill(&ExtendedMetadata::address, &ExtendedMetadata::setAddress,
        enumFind(tree, { S("CreatorContactInfo.CiAdrExtadr") }));
    fill(&ExtendedMetadata::postalCode, &ExtendedMetadata::setPostalCode,
        enumFind(tree, { S("CreatorContactInfo.CiAdrPcode") }));
    fill(&ExtendedMetadata::email, &ExtendedMetadata::setEmail,
        enumFind(tree, { S("CreatorContactInfo.CiEmailWork") }));
    fill(&ExtendedMetadata::phone, &ExtendedMetadata::setPhone,
        enumFind(tree, { S("CreatorContactInfo.CiTelWork") }));
    fill(&ExtendedMetadata::website, &ExtendedMetadata::setWebsite,
        enumFind(tree, { S("CreatorContactInfo.CiUrlWork") }));
    fill(&ExtendedMetadata::contactCity, &ExtendedMetadata::setContactCity,
        enumFind(tree, { S("CreatorContactInfo.CiAdrCity") }));
    fill(&ExtendedMetadata::contactStateProvince, &ExtendedMetadata::setContactStateProvince,
        enumFind(tree, { S("CreatorContactInfo.CiAdrRegion") }));
    fill(&ExtendedMetadata::contactCountry, &ExtendedMetadata::setContactCountry,
        enumFind(tree, { S("CreatorContactInfo.CiAdrCtry") }));
    joined("Iptc4xmpCore:Location", &ExtendedMetadata::setSubLocation);
    const QStringList events = values("Iptc4xmpExt:Event");
    // Set even when nothing is found, which clears an event the record had. The two other names
    // are searched only when the first property has no strings.
    r.setEvent(events.isEmpty() ? enumFind(tree, { S("mediapro:Event"), S("expressionmedia:Event") })
                                : std::optional<QString>(events.first()));
    if (r.scenes().isEmpty()) {
        QStringList scenes;
        // Joins both properties in this order and drops repeats: 011, 012 from the first and 012
        // from the second give 011, 012.
        for (const QString& scene : values("Iptc4xmpExt:Scene") + values("Iptc4xmpCore:Scene")) {
            if (!scenes.contains(scene))
                scenes << scene;
        }
        if (!scenes.isEmpty())
            r.setScenes(scenes);
    }
    joined("Iptc4xmpCore:IntellectualGenre", &ExtendedMetadata::setIntellectualGenre);
    joined("Iptc4xmpCore:CountryCode", &ExtendedMetadata::setIsoCountryCode);
    joined("photoshop:TransmissionReference", &ExtendedMetadata::setJobIdentifier);
    joined("xmpRights:WebStatement", &ExtendedMetadata::setUrl);
    joined("photoshop:Instructions", &ExtendedMetadata::setInstructions);
    joined("photoshop:CaptionWriter", &ExtendedMetadata::setDescriptionWriter);
    fill(&ExtendedMetadata::status, &ExtendedMetadata::setStatus,
        enumFind(tree, { S("mediapro:Status"), S("expressionmedia:Status") }));
    if (!r.metadataDate()) {
        const QStringList texts = values("xmp:MetadataDate");
        if (!texts.isEmpty()) {
            // A text that does not parse as a date leaves the field unset.
            if (const auto date = xmpDate(texts.join(S(", "))))
                r.setMetadataDate(PlistDate::fromDateTime(*date));
        }
    }
    if (!r.rating()) {
        const std::optional<XmpValue> rating = tree.value(S("xmp:Rating"));
        if (rating && rating->kind == XmpValue::Kind::text) {
            bool ok = false;
            // Decimals are cut off, not rounded: "4.7" gives 4 and "-1" stays -1. Text that is not
            // a number leaves the rating unset.
            const double number = rating->text.trimmed().toDouble(&ok);
            if (ok && std::isfinite(number)) {
                const double whole = std::trunc(number);
                // Clamped for the same reason as the GPS seconds: a double beyond the range of
                // qint64 must not be converted.
                r.setRating(whole >= 9.2e18 ? std::numeric_limits<qint64>::max()
                        : whole <= -9.2e18  ? std::numeric_limits<qint64>::min()
                                            : qint64(whole));
            }
        }
    }
    const QStringList people = readPeople(tree);
    if (!people.isEmpty())
        r.setPeople(people);
    const LocationShownRead::Read shown = LocationShownRead::read(tree);
    r.setLocationShown(shown.places);
    // Stored as true or not at all, never as false.
    r.setLocationShownUnsafe(shown.unsafe ? std::optional<bool>(true) : std::nullopt);
    if (const auto entries = locationCreatedEntries(tree)) {
        // Several places cannot fill one city or country field, so they are kept as labels only
        // and the single fields stay as they were.
        if (entries->size() >= 2) {
            QStringList labels;
            for (const LocationEntry& entry : *entries)
                labels << locationCreatedLabel(entry);
            r.setLocationCreatedEntries(labels);
        } else if (entries->size() == 1) {
            const LocationEntry& only = entries->first();
            // A single place overwrites the location fields set above from IIM and photoshop, so
            // this must stay after them. A part the entry lacks keeps its earlier value.
            auto take = [&](const char* field, TextSetter set) {
                if (only.contains(S(field)))
                    (r.*set)(only.value(S(field)));
            };
            take("City", &ExtendedMetadata::setCity);
            take("ProvinceState", &ExtendedMetadata::setStateProvince);
            take("CountryName", &ExtendedMetadata::setCountry);
            take("CountryCode", &ExtendedMetadata::setIsoCountryCode);
            take("Sublocation", &ExtendedMetadata::setSubLocation);
        }
    }
}

} // namespace vt::PictureDetails
