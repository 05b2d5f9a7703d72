/*
 * Turns an item and a column key into the line of text its cell shows, and builds typed keys by
 * which items are compared. displayString switches over the key: plain columns read one getter of
 * the extended metadata through fileValue, capture times go through captureText, and editable
 * fields go through textField or listField, which ask the library before the file. rawKey works
 * apart from these texts and returns a function to be run on each item; its date keys come from
 * secondKey. The code keeps no state of its own, but it loads the shared time zone data and asks
 * the shared file facts.
 */
#include "list/MetaColumns.h"

#include "capture/CaptureClock.h"
#include "capture/CaptureMoment.h"
#include "capture/CaptureMoments.h"
#include "capture/DateText.h"
#include "capture/GPSUnits.h"
#include "details/NewItems.h"
#include "filestate/FileFacts.h"
#include "filestate/FileTimes.h"
#include "library/FieldTexts.h"
#include "library/ImageLibrary.h"
#include "library/ItemValueTexts.h"
#include "library/Orientation.h"
#include "library/PresentedCaption.h"
#include "library/ShownPlace.h"
#include "library/VideoDetails.h"
#include "timezones/TimeZoneData.h"

#include <QFileInfo>

#include <cmath>

namespace vt::MetaColumns {
namespace {

using Key = ColumnKey;

QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// printf's "%g": at most six significant digits, no trailing zeros.
QString shortNumber(double value)
{
    // An aperture of 2.8 gives "2.8" and a focal length of 50.0 gives "50"; from a million on, the
    // notation changes to an exponent, as in "1e+06".
    return QString::asprintf("%g", value);
}

// Calls the given getter on the item's extended metadata, with T deduced from the getter's return
// type. An item without metadata gives nullopt, so callers need no null check. It takes no
// library, so a column that must show edits has to ask the library first.
template <class T>
std::optional<T> fileValue(const ImageAsset& item, std::optional<T> (ExtendedMetadata::*member)() const)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    return ext ? (ext->*member)() : std::nullopt;
}

// The list getters return a plain list, not an optional, so "no metadata" and "no entries" both
// come out as an empty list.
QStringList fileList(const ImageAsset& item, QStringList (ExtendedMetadata::*member)() const)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    return ext ? (ext->*member)() : QStringList();
}

QString integerText(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

QString ratingText(qint64 rating)
{
    // Tested before the clamp below, which would turn -1 into 0 and lose the crossed box.
    if (rating == -1)
        return QStringLiteral("☆☆☆☆☆ ☒");
    // The clamp keeps both star counts between 0 and 5, since a file may hold any number: 3 gives
    // "★★★☆☆ ☐" and 7 gives five full stars.
    const int stars = int(std::clamp<qint64>(rating, 0, 5));
    return QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606)) + QStringLiteral(" ☐");
}

std::optional<CaptureMoment> momentOf(const ImageAsset& item)
{
    return CaptureMoments::of(item.extendedMetadata());
}

std::shared_ptr<RulesFolder> currentRules()
{
    TimeZoneData& data = TimeZoneData::shared();
    // The load has to come before rules() is read, as this may be the first use of the shared
    // data.
    data.loadIfNeeded();
    return data.rules();
}

// The date is built in UTC so that this machine's zone does not shift its clock digits. A moment's
// local seconds pass through here too, with their wall-clock reading carried as if it were UTC.
QDateTime secondsToDate(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// The text of entry `index` of the moment's lines or offset rows; empty when
// fewer came back.
QString lineText(const QList<QPair<QString, QString>>& lines, qsizetype index)
{
    // Guards the upper end only, so the index must not be negative; the callers pass the constants
    // 0, 1 and 2.
    return index < lines.size() ? lines[index].second : QString();
}

QString textField(MetaField field, const ImageAsset& item, const ImageLibrary* library)
{
    // An answer from the library is final even if its text is empty; the file's value is read only
    // when the library gives nullopt or there is no library.
    if (library) {
        if (auto edited = library->effectiveText(field, item))
            return *edited;
    }
    // The path is a pointer to a getter and is null for a field that has no text getter, which
    // must be checked before it is called through.
    const MetaFields::TextPath path = MetaFields::textKeyPath(field);
    return path ? orEmpty(fileValue(item, path)) : QString();
}

QString listField(MetaField field, const ImageAsset& item, const ImageLibrary* library)
{
    // Unlike textField, this does not fall back to the file: an empty list from the library gives
    // an empty text.
    if (library)
        return library->effectiveList(field, item).join(QStringLiteral(", "));
    const MetaFields::ListPath path = MetaFields::listKeyPath(field);
    return path ? fileList(item, path).join(QStringLiteral(", ")) : QString();
}

QString diskNameOf(const ImageAsset& item, const ImageLibrary* library)
{
    // The service is tested as well as the library, because calling an empty std::function throws.
    if (library && library->services.diskName)
        return library->services.diskName(item.path());
    // Without the service, the last part of the root's path stands in for the name:
    // "/Volumes/Photos" gives "Photos".
    return item.volumeRoot() ? QFileInfo(*item.volumeRoot()).fileName() : QString();
}

QString captureText(Key key, const ImageAsset& item)
{
    const std::optional<CaptureMoment> moment = momentOf(item);
    if (!moment)
        return QString();
    switch (key) {
    case Key::captureDate:
        // The local reading wins. When just the UTC time is known it is shown with " UTC" after
        // it, so that it can't be taken for local time.
        if (moment->local)
            return CaptureClock::dayTime(secondsToDate(*moment->local), moment->subseconds);
        if (moment->utc)
            return CaptureClock::dayTime(secondsToDate(*moment->utc), moment->subseconds)
                + QStringLiteral(" UTC");
        return QString();
    case Key::captureUTC:
        if (moment->utc)
            return CaptureClock::dayTime(secondsToDate(*moment->utc), moment->subseconds);
        // With no UTC time, the cell tells why instead of staying blank. Two offset sources have a
        // reason of their own and the others share the last text.
        switch (moment->offsetSource) {
        case CaptureMoment::OffsetSource::invalid:
            return QStringLiteral("Invalid geotag");
        case CaptureMoment::OffsetSource::notTrusted:
            return QStringLiteral("Geotag not trusted");
        default:
            return QStringLiteral("Offset not recorded");
        }
    case Key::captureThisMac:
        // The numbers 2 here, and 0 and 1 below, are positions in the lists that lines() and
        // offsetRows() build. Reordering those lists would move texts into the wrong columns
        // without any error.
        return lineText(moment->lines(currentRules(), QTimeZone::systemTimeZone()), 2);
    case Key::offsetSource:
        return CaptureMoment::rawValue(moment->offsetSource);
    case Key::locationOffset:
        return lineText(moment->offsetRows(currentRules(), QTimeZone::systemTimeZone()), 0);
    case Key::thisMacOffset:
        return lineText(moment->offsetRows(currentRules(), QTimeZone::systemTimeZone()), 1);
    default:
        return QString();
    }
}

QString audioOnly(const ImageAsset& item, std::optional<QString> (ExtendedMetadata::*member)() const)
{
    // Items of another kind get an empty text even if their metadata holds a value for this
    // getter.
    return item.mediaKind() == MediaKind::audio ? orEmpty(fileValue(item, member)) : QString();
}

QString fileDateOrDash(const std::optional<PlistDate>& date, const std::optional<QString>& fraction)
{
    // A date that is not known shows as a dash, where other columns leave the cell empty.
    return date ? fileDateText(*date, fraction) : QStringLiteral("-");
}

} // namespace

QString spaceGroupedDigits(qint64 number)
{
    const QString digits = QString::number(number);
    if (digits.size() < 5)
        return digits;
    QStringList groups;
    qsizetype end = digits.size();
    // Cuts groups of three from the right and puts each in front of the last: for 1234567, end
    // goes 7, 4, 1, 0 and the groups are "567", "234" and "1", joined as "1 234 567".
    while (end > 0) {
        // The leftmost group may have fewer than three digits, so its start is held at 0.
        const qsizetype start = std::max<qsizetype>(0, end - 3);
        groups.prepend(digits.mid(start, end - start));
        end = start;
    }
    return groups.join(QLatin1Char(' '));
}

QString fileDateText(const PlistDate& date, const std::optional<QString>& fraction)
{
    // Whole seconds: the fraction digits the file system kept follow them.
    return FileTimes::listText(date, fraction, DateText::localDayTime());
}

std::pair<qint64, qint64> displayedSize(const ImageAsset& item, const ImageLibrary* library)
{
    // An item without a record has the size 0 by 0, which displayString shows as empty cells.
    const auto& record = item.metadata();
    qint64 width = record ? record->pixelWidth : 0;
    qint64 height = record ? record->pixelHeight : 0;
    int orientation = 1;
    // The library's orientation replaces the file's; the file is asked only without a library, and
    // 1 (unturned) is left when it has none.
    if (library) {
        orientation = library->effectiveOrientation(item);
    } else if (const auto o = fileValue(item, &ExtendedMetadata::orientation)) {
        orientation = int(*o);
    }
    // Orientations 5 to 8 of the Exif standard include a quarter turn, so the sides change places:
    // 4000 by 3000 with orientation 6 is shown as 3000 by 4000.
    if (orientation >= 5 && orientation <= 8)
        std::swap(width, height);
    return { width, height };
}

QString trackText(const ExtendedMetadata* metadata)
{
    // A track count without a track number also gives an empty text.
    if (!metadata || !metadata->audioTrack())
        return QString();
    const QString track = QString::number(*metadata->audioTrack());
    if (!metadata->audioTrackCount())
        return track;
    return track + QStringLiteral(" of ") + QString::number(*metadata->audioTrackCount());
}

// Each key named in the switch returns from its own case. A key without a case breaks out to the
// lookup after the switch, which serves the editable text fields by their identifier.
QString displayString(
    ColumnKey key, const ImageAsset& item, const ImageLibrary* library, const TextServices& services)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    const auto& record = item.metadata();
    switch (key) {
    // File and item
    case Key::name:
        return QFileInfo(item.path()).fileName();
    case Key::pathName:
        return item.path();
    case Key::fileType:
        return item.fileExtension().toUpper();
    case Key::type:
        return item.effectiveType();
    case Key::diskName:
        return diskNameOf(item, library);
    case Key::fileStatus:
        return library ? library->fileStatusShort(item.id()) : QString();
    case Key::size: {
        const qint64 size = NewItems::effectiveSize(item);
        // Zero bytes and an unknown size that comes back as 0 both show as a dash.
        return size >= 1 ? FieldTexts::byteText(size, FieldTexts::ByteStyle::list) : QStringLiteral("-");
    }
    case Key::width:
    case Key::height: {
        // Both columns take their side from the same pair after any turn, so they can't disagree
        // about the orientation.
        const auto [w, h] = displayedSize(item, library);
        const qint64 value = key == Key::width ? w : h;
        return value >= 1 ? QString::number(value) : QString();
    }
    case Key::dimensions: {
        const qint64 w = item.effectivePixelWidth();
        const qint64 h = item.effectivePixelHeight();
        qint64 product = 0;
        // Sizes come from file data, so the product is checked: a signed overflow would be
        // undefined behaviour. A 4000 by 3000 image gives "12 000 000", and an overflow or a
        // product below 1 gives an empty text.
        if (__builtin_mul_overflow(w, h, &product))
            return QString();
        return product >= 1 ? spaceGroupedDigits(product) : QString();
    }
    case Key::dateCreated:
        // The fraction digits are taken from the record alone, so an item without a record has
        // none to pass on.
        return fileDateOrDash(
            NewItems::effectiveCreated(item), record ? record->createdFraction : std::nullopt);
    case Key::dateModified:
        return fileDateOrDash(
            NewItems::effectiveModified(item), record ? record->modifiedFraction : std::nullopt);
    case Key::mediaType:
        return item.mediaKind().displayName();
    case Key::encoding:
        return orEmpty(ItemValueTexts::encoding(item));
    case Key::compression:
        // The library gives no part of this value; its presence only decides whether the text is
        // shown.
        return library ? orEmpty(ItemValueTexts::compression(item)) : QString();
    case Key::pages:
    case Key::thumbnailSize:
    case Key::metadataSize: {
        if (!library)
            return QString();
        // Bound by reference, so the chosen std::function is not copied for every cell. All three
        // branches must stay lvalues of one type for that.
        const auto& service = key == Key::pages ? services.pages
            : key == Key::thumbnailSize         ? services.thumbnailSize
                                                : services.metadataSize;
        return service ? orEmpty(service(item, *library)) : QString();
    }
    case Key::annotationsSize:
        if (!library || !record || !record->xmpPacketBytes)
            return QString();
        return FieldTexts::annotationsSizeText(*record->xmpPacketBytes);
    case Key::annotated: {
        const auto date = fileValue(item, &ExtendedMetadata::metadataDate);
        // As with compression, the library is just a condition here; the date itself is the one in
        // the file's metadata.
        if (!library || !date)
            return QString();
        return DateText::localDayTime().string(date->toDateTime());
    }

    // Capture time
    case Key::captureDate:
    case Key::captureUTC:
    case Key::captureThisMac:
    case Key::offsetSource:
    case Key::locationOffset:
    case Key::thisMacOffset:
        return captureText(key, item);
    case Key::timeSource:
        return CaptureMoments::timeSourceText(ext);
    case Key::gpsTimestamp: {
        const auto stamp = fileValue(item, &ExtendedMetadata::gpsTimestamp);
        if (!stamp)
            return QString();
        // If the file does not say whether a time was included, it counts as not included.
        return DateText::gpsTimestamp(
            *stamp, fileValue(item, &ExtendedMetadata::gpsTimeIncluded).value_or(false));
    }

    // Media
    case Key::duration: {
        const auto d = fileValue(item, &ExtendedMetadata::duration);
        // The optional is passed on unopened, so durationText decides what a missing duration
        // looks like.
        return FieldTexts::durationText(d);
    }
    case Key::artist:
        return audioOnly(item, &ExtendedMetadata::audioArtist);
    case Key::album:
        return audioOnly(item, &ExtendedMetadata::audioAlbum);
    case Key::genre:
        return audioOnly(item, &ExtendedMetadata::audioGenre);
    case Key::track:
        return item.mediaKind() == MediaKind::audio ? trackText(ext) : QString();
    case Key::frameRate: {
        const auto rate = fileValue(item, &ExtendedMetadata::frameRate);
        return rate ? VideoDetails::frameRateText(*rate) : QString();
    }
    case Key::audioCodec:
        return orEmpty(fileValue(item, &ExtendedMetadata::audioCodec));
    case Key::frames:
        return integerText(fileValue(item, &ExtendedMetadata::animationFrames));
    case Key::loopCount: {
        const auto loops = fileValue(item, &ExtendedMetadata::loopCount);
        if (!loops)
            return QString();
        // A count of 0 means endless repetition and is kept apart from a missing count, which is
        // empty.
        return *loops == 0 ? QStringLiteral("Forever") : QString::number(*loops);
    }
    case Key::comment:
        return orEmpty(fileValue(item, &ExtendedMetadata::imageComment));

    // Camera
    case Key::make:
        return orEmpty(fileValue(item, &ExtendedMetadata::make));
    case Key::model:
        return orEmpty(fileValue(item, &ExtendedMetadata::model));
    case Key::lens:
        return orEmpty(fileValue(item, &ExtendedMetadata::lens));
    case Key::lensSerial:
        return orEmpty(fileValue(item, &ExtendedMetadata::lensSerial));
    case Key::bodySerial:
        return orEmpty(fileValue(item, &ExtendedMetadata::bodySerial));
    case Key::software:
        return orEmpty(fileValue(item, &ExtendedMetadata::software));
    case Key::exifVersion:
        return orEmpty(fileValue(item, &ExtendedMetadata::exifVersion));
    case Key::sourceDevice:
        return orEmpty(ImageLibrary::sourceDevice(ext));
    case Key::iso:
        return integerText(fileValue(item, &ExtendedMetadata::iso));
    case Key::aperture: {
        const auto f = fileValue(item, &ExtendedMetadata::aperture);
        return f ? QStringLiteral("f/") + shortNumber(*f) : QString();
    }
    case Key::shutter: {
        const auto s = fileValue(item, &ExtendedMetadata::shutter);
        return s ? FieldTexts::shutterText(*s) : QString();
    }
    case Key::focalLength: {
        const auto f = fileValue(item, &ExtendedMetadata::focalLength);
        return f ? shortNumber(*f) + QStringLiteral(" mm") : QString();
    }
    case Key::focalLength35mm: {
        const auto f = fileValue(item, &ExtendedMetadata::focalLength35mm);
        return f ? QString::number(*f) + QStringLiteral(" mm") : QString();
    }
    case Key::exposureBias: {
        const auto bias = fileValue(item, &ExtendedMetadata::exposureBias);
        if (!bias)
            return QString();
        // Zero has its own text because the format would print it as "+0.0 EV". Other values carry
        // a sign and one decimal: 0.333 gives "+0.3 EV" and -1 gives "-1.0 EV".
        return *bias == 0 ? QStringLiteral("0 EV") : QString::asprintf("%+.1f EV", *bias);
    }
    case Key::orientation: {
        const auto shown
            = library ? library->shownOrientation(item) : ImageLibrary::shownOrientation(item, std::nullopt);
        return shown ? Orientation::text(*shown) : QString();
    }
    case Key::exposureProgram:
        return orEmpty(ItemValueTexts::exposureProgramText(item));
    case Key::meteringMode:
        return orEmpty(ItemValueTexts::meteringText(item));
    case Key::flash:
        return orEmpty(ItemValueTexts::flashText(item));
    case Key::whiteBalance:
        return orEmpty(ItemValueTexts::whiteBalanceText(item));
    case Key::sensingMethod:
        return orEmpty(ItemValueTexts::sensingMethodText(item));

    // GPS and colour
    case Key::latitude:
    case Key::longitude: {
        const auto v = fileValue(
            item, key == Key::latitude ? &ExtendedMetadata::latitude : &ExtendedMetadata::longitude);
        // The test is on the optional, not the number, so a coordinate of exactly 0 is still
        // shown, as "0.000000".
        return v ? QString::asprintf("%.6f", *v) : QString();
    }
    case Key::altitude: {
        const auto metres = fileValue(item, &ExtendedMetadata::altitude);
        if (!metres)
            return QString();
        const bool refPresent = fileValue(item, &ExtendedMetadata::gpsAltitudeRefPresent).value_or(false);
        // The second argument is true when the file recorded no altitude reference, and a missing
        // flag counts as none recorded.
        return GPSUnits::altitudeText(*metres, !refPresent);
    }
    case Key::gpsDirection: {
        const auto degrees = fileValue(item, &ExtendedMetadata::gpsDirection);
        return degrees
            ? GPSUnits::directionText(*degrees, fileValue(item, &ExtendedMetadata::gpsDirectionRef))
            : QString();
    }
    case Key::speed: {
        const auto kmh = fileValue(item, &ExtendedMetadata::speed);
        // Here too the second argument tells that the reference is absent, so speedText can treat
        // such a value differently.
        return kmh ? GPSUnits::speedText(*kmh, !fileValue(item, &ExtendedMetadata::speedRef).has_value())
                   : QString();
    }
    case Key::colorProfile:
        return orEmpty(fileValue(item, &ExtendedMetadata::colorProfile));
    case Key::colorModel:
        return orEmpty(fileValue(item, &ExtendedMetadata::colorModel));
    case Key::bitDepth:
        return integerText(fileValue(item, &ExtendedMetadata::bitDepth));
    case Key::dpi:
        return integerText(fileValue(item, &ExtendedMetadata::dpi));
    case Key::hasAlpha: {
        const auto alpha = fileValue(item, &ExtendedMetadata::hasAlpha);
        // Three outcomes: "Yes", "No", and empty when the file does not say.
        return alpha ? (*alpha ? QStringLiteral("Yes") : QStringLiteral("No")) : QString();
    }

    // Annotations
    case Key::contact:
        return orEmpty(fileValue(item, &ExtendedMetadata::contact));
    case Key::keywords:
        return listField(MetaField::keywords, item, library);
    case Key::people:
        return listField(MetaField::people, item, library);
    case Key::scenes:
        return listField(MetaField::scenes, item, library);
    case Key::supplementalCategories:
        return listField(MetaField::supplementalCategories, item, library);
    case Key::subjectCodes:
        return listField(MetaField::subjectCodes, item, library);
    case Key::creator:
        return listField(MetaField::creator, item, library);
    case Key::locationShown: {
        QList<ShownPlace> places;
        // The library's places stand as they are, even if there are none; the file's own list is
        // read only without a library.
        if (library)
            places = library->effectiveShown(item);
        else if (ext)
            places = ext->locationShown().value_or(QList<ShownPlace>());
        return ShownPlace::displayText(places);
    }
    case Key::caption:
        if (library)
            return orEmpty(library->effectiveCaption(item));
        // The camera make goes along with the caption because presentedCaption weighs both before
        // it gives a text.
        return orEmpty(presentedCaption(
            fileValue(item, &ExtendedMetadata::caption), fileValue(item, &ExtendedMetadata::make)));
    case Key::rating: {
        std::optional<qint64> rating;
        if (library)
            rating = library->effectiveRating(item);
        // Unlike the list fields, a library without a rating falls back to the file's. If neither
        // has one, 0 gives five empty stars, so this cell is not blank.
        if (!rating)
            rating = fileValue(item, &ExtendedMetadata::rating);
        return ratingText(rating.value_or(0));
    }
    default:
        break;
    }
    // The editable text fields share their column's identifier with their field.
    if (const auto field = MetaFields::fromRawValue(rawValue(key)); field && MetaFields::textKeyPath(*field))
        return textField(*field, item, library);
    // A key with neither a case nor a text field ends here, so a column added without either shows
    // blank cells and raises no error.
    return QString();
}

RawKey secondKey(const PlistDate& date, const std::optional<QString>& fraction, const QTimeZone& zone)
{
    // Asks for the zone's offset at the date itself, so summer and winter dates each get the
    // offset that was in force.
    auto offsetAt = [&zone](double secondsSince2001) {
        const QDateTime at = PlistDate { secondsSince2001 }.toDateTime();
        return double(zone.offsetFromUtc(at));
    };
    if (fraction && !fraction->isEmpty()) {
        bool ok = false;
        const double f = (QStringLiteral("0.") + *fraction).toDouble(&ok);
        if (ok) {
            // Taking the fraction off should leave a whole second, but rounding can leave it just
            // below, and floor would then lose a second. Adding 0.5 puts the value mid-second. For
            // 100.25 with the digits "25" and an offset of 3600, b is 100.5, s is 3700 and the key
            // is "3700.25".
            const double b = date.secondsSince2001 - f + 0.5;
            const double s = std::floor(b + offsetAt(b));
            // The digits are appended as given, not printed from the double, so no precision is
            // lost; "5" and "50" make different keys.
            return RawKey::text(QString::number(qint64(s)) + QLatin1Char('.') + *fraction);
        }
    }
    // Also reached when the fraction is not a number. Floor rounds dates before 2001 down as well:
    // -0.5 gives -1, where a cast would give 0.
    const double s = std::floor(date.secondsSince2001 + offsetAt(date.secondsSince2001));
    return RawKey::integer(qint64(s));
}

// The ID is compared once, and the function returned can then be run on many items. Other columns
// give nullopt, so the caller must check before calling.
std::optional<RawKeyOf> rawKey(const QString& columnID)
{
    if (columnID == QLatin1String("size")) {
        return RawKeyOf([](const ImageAsset& item) {
            if (item.metadata())
                return RawKey::integer(item.metadata()->sizeBytes);
            // Without a record the size comes from the shared file facts; an unknown size counts
            // as 0, so this key is an integer in every case.
            return RawKey::integer(FileFacts::shared().facts(item.path()).size.value_or(0));
        });
    }
    const bool created = columnID == QLatin1String("dateCreated");
    if (created || columnID == QLatin1String("dateModified")) {
        // The zone of the date column's texts, so keys count the seconds it shows.
        const QTimeZone zone = DateText::local();
        // The flag and the zone are captured by value because the function outlives this call.
        return RawKeyOf([created, zone](const ImageAsset& item) {
            const auto& record = item.metadata();
            std::optional<PlistDate> date
                = record ? (created ? record->created : record->modified) : std::nullopt;
            // Reached without a record, and also when the record lacks this date.
            if (!date) {
                const FileFacts::Facts facts = FileFacts::shared().facts(item.path());
                date = created ? facts.created : facts.modified;
            }
            // Two missing keys compare equal, so items that all lack the date count as holding one
            // value.
            if (!date)
                return RawKey::missing();
            return secondKey(*date,
                record ? (created ? record->createdFraction : record->modifiedFraction) : std::nullopt, zone);
        });
    }
    if (columnID == QLatin1String("diskName")) {
        return RawKeyOf([](const ImageAsset& item) {
            // The key is the root's path and not the name shown, so two disks with the same name
            // stay apart. An item without a root counts as being on "/".
            return RawKey::text(item.volumeRoot().value_or(QStringLiteral("/")));
        });
    }
    return std::nullopt;
}

} // namespace vt::MetaColumns
