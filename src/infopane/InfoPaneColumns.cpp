/*
 * Turns a column key and an item into the text the info pane shows, and tells which item data that
 * text depends on. A lookup enters through value, which takes the source's text function if it has
 * one and fallbackText otherwise, then drops results that mean there is nothing to show. rawKey
 * passes on the source's typed comparison key and has no substitute when the source offers none.
 * The table in inputs mirrors the key tests in fallbackText, so the two must change together: a
 * field newly read for a key has to be listed for that key too.
 */
#include "infopane/InfoPaneColumns.h"

#include "capture/GPSUnits.h"
#include "filestate/FileFacts.h"
#include "library/FieldTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/VideoDetails.h"

#include <QHash>

namespace vt::InfoPaneColumns {
namespace {

// An absent value becomes the empty text, which value later turns into no value, so the key tests
// need no check of their own.
QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// Absent gives the empty text but a stored 0 gives "0", so a real zero is still shown.
QString number(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

// The format must hold exactly one conversion, and it must take a double. With %g trailing zeros
// vanish: 50.0 under "%g mm" reads "50 mm", and 2.8 under "f/%g" reads "f/2.8".
QString printf(const char* format, double value)
{
    return QString::asprintf(format, value);
}

} // namespace

QString fallbackText(const QString& key, const ImageAsset& item, const ImageLibrary& library)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    // Takes the place of missing metadata so that the tests below can read through e without a
    // null check. It has to live as long as e, which may refer to it until the function returns.
    const ExtendedMetadata none;
    const ExtendedMetadata& e = ext ? *ext : none;
    const bool audio = item.mediaKind() == MediaKind::audio;
    if (key == QLatin1String("type"))
        return item.effectiveType();
    if (key == QLatin1String("fileType"))
        return item.fileExtension().toUpper();
    if (key == QLatin1String("size")) {
        // The size held in the item's metadata wins; the facts for its path are asked for only
        // when the item has no metadata, and an unknown size counts as 0.
        qint64 size = item.metadata() ? item.metadata()->sizeBytes
                                      : FileFacts::shared().facts(item.path()).size.value_or(0);
        // Sizes below 1 give "-", which value treats like the empty text, so an empty file and one
        // of unknown size both end up without a value.
        return size >= 1 ? FieldTexts::byteText(size, FieldTexts::ByteStyle::infoPane) : QStringLiteral("-");
    }
    if (key == QLatin1String("diskName")) {
        // The disk name comes from a service that may not be set; without it the text is empty.
        const auto& name = library.services.diskName;
        return name ? name(item.path()) : QString();
    }
    if (key == QLatin1String("duration"))
        return FieldTexts::durationText(e.duration());
    // The audio tags count for audio items alone, so a video that carries an artist gives the
    // empty text. This is why inputs lists the kind beside the field for these keys.
    if (key == QLatin1String("artist"))
        return audio ? text(e.audioArtist()) : QString();
    if (key == QLatin1String("album"))
        return audio ? text(e.audioAlbum()) : QString();
    if (key == QLatin1String("genre"))
        return audio ? text(e.audioGenre()) : QString();
    if (key == QLatin1String("track")) {
        if (!audio || !e.audioTrack())
            return {};
        // Track 3 with a count of 12 reads "3 of 12"; without a count it reads "3". A count
        // without a track number shows nothing, as the test above has already returned.
        if (!e.audioTrackCount())
            return QString::number(*e.audioTrack());
        return QStringLiteral("%1 of %2").arg(*e.audioTrack()).arg(*e.audioTrackCount());
    }
    if (key == QLatin1String("frameRate"))
        return e.frameRate() ? VideoDetails::frameRateText(*e.frameRate()) : QString();
    if (key == QLatin1String("frames"))
        return number(e.animationFrames());
    if (key == QLatin1String("loopCount")) {
        if (!e.loopCount())
            return {};
        // A stored 0 means endless looping and gets a word of its own, while an absent count has
        // already returned the empty text.
        return *e.loopCount() == 0 ? QStringLiteral("Forever") : QString::number(*e.loopCount());
    }
    if (key == QLatin1String("comment"))
        return text(e.imageComment());
    if (key == QLatin1String("audioCodec"))
        return text(e.audioCodec());
    if (key == QLatin1String("colorModel"))
        return text(e.colorModel());
    if (key == QLatin1String("colorProfile"))
        return text(e.colorProfile());
    if (key == QLatin1String("software"))
        return text(e.software());
    if (key == QLatin1String("sourceDevice"))
        return text(ImageLibrary::sourceDevice(ext));
    if (key == QLatin1String("make"))
        return text(e.make());
    if (key == QLatin1String("model"))
        return text(e.model());
    if (key == QLatin1String("lens"))
        return text(e.lens());
    if (key == QLatin1String("lensSerial"))
        return text(e.lensSerial());
    if (key == QLatin1String("bodySerial"))
        return text(e.bodySerial());
    if (key == QLatin1String("contact"))
        return text(e.contact());
    if (key == QLatin1String("iso"))
        return number(e.iso());
    if (key == QLatin1String("aperture"))
        return e.aperture() ? printf("f/%g", *e.aperture()) : QString();
    if (key == QLatin1String("shutter"))
        return e.shutter() ? FieldTexts::shutterText(*e.shutter()) : QString();
    if (key == QLatin1String("focalLength"))
        return e.focalLength() ? printf("%g mm", *e.focalLength()) : QString();
    if (key == QLatin1String("focalLength35mm"))
        return e.focalLength35mm() ? QString::number(*e.focalLength35mm()) + QStringLiteral(" mm")
                                   : QString();
    // The second argument is true both when the reference flag is false and when it is absent, so
    // inputs has to list the flag along with the altitude.
    if (key == QLatin1String("altitude"))
        return e.altitude()
            ? GPSUnits::altitudeText(*e.altitude(), !e.gpsAltitudeRefPresent().value_or(false))
            : QString();
    if (key == QLatin1String("gpsDirection"))
        return e.gpsDirection() ? GPSUnits::directionText(*e.gpsDirection(), e.gpsDirectionRef()) : QString();
    return {};
}

std::optional<QString> value(
    const Source& source, const QString& key, const ImageAsset& item, const ImageLibrary& library)
{
    // A source with a text function replaces the pane's own texts entirely: an empty answer from
    // it does not lead to a second try with fallbackText.
    const QString shown = source.text ? source.text(key, item, library) : fallbackText(key, item, library);
    if (shown.isEmpty() || shown == QLatin1String("-"))
        return std::nullopt;
    return shown;
}

std::optional<std::function<RawKey(const ImageAsset&)>> rawKey(const Source& source, const QString& key)
{
    // "details" marks a computed row rather than a list column, so the source is never asked for
    // its key.
    if (!source.rawKey || key == QLatin1String("details"))
        return std::nullopt;
    return source.rawKey(key);
}

std::optional<ValueInputs> inputs(const QString& key)
{
    using F = ExtendedField;
    using I = ValueInputs;
    // Built on the first call and then shared. Leaving out a field that a text reads would make
    // items differing only in that field look the same to whoever compares inputs. "size" and
    // "diskName" are absent because their texts also draw on file facts or a library service.
    static const QHash<QString, ValueInputs> table = {
        { QStringLiteral("type"), I::of({}, I::type) },
        { QStringLiteral("fileType"), I::of({}, I::extension) },
        { QStringLiteral("duration"), I::of({ F::duration }) },
        { QStringLiteral("artist"), I::of({ F::audioArtist }, I::kind) },
        { QStringLiteral("album"), I::of({ F::audioAlbum }, I::kind) },
        { QStringLiteral("genre"), I::of({ F::audioGenre }, I::kind) },
        { QStringLiteral("track"), I::of({ F::audioTrack, F::audioTrackCount }, I::kind) },
        { QStringLiteral("frameRate"), I::of({ F::frameRate }) },
        { QStringLiteral("frames"), I::of({ F::animationFrames }) },
        { QStringLiteral("loopCount"), I::of({ F::loopCount }) },
        { QStringLiteral("comment"), I::of({ F::imageComment }) },
        { QStringLiteral("audioCodec"), I::of({ F::audioCodec }) },
        { QStringLiteral("colorModel"), I::of({ F::colorModel }) },
        { QStringLiteral("colorProfile"), I::of({ F::colorProfile }) },
        { QStringLiteral("software"), I::of({ F::software }) },
        { QStringLiteral("sourceDevice"), I::of({ F::make, F::model, F::videoFirmware }) },
        { QStringLiteral("make"), I::of({ F::make }) },
        { QStringLiteral("model"), I::of({ F::model }) },
        { QStringLiteral("lens"), I::of({ F::lens }) },
        { QStringLiteral("lensSerial"), I::of({ F::lensSerial }) },
        { QStringLiteral("bodySerial"), I::of({ F::bodySerial }) },
        { QStringLiteral("contact"), I::of({ F::contact }) },
        { QStringLiteral("iso"), I::of({ F::iso }) },
        { QStringLiteral("aperture"), I::of({ F::aperture }) },
        { QStringLiteral("shutter"), I::of({ F::shutter }) },
        { QStringLiteral("focalLength"), I::of({ F::focalLength }) },
        { QStringLiteral("focalLength35mm"), I::of({ F::focalLength35mm }) },
        { QStringLiteral("altitude"), I::of({ F::altitude, F::gpsAltitudeRefPresent }) },
        { QStringLiteral("gpsDirection"), I::of({ F::gpsDirection, F::gpsDirectionRef }) },
    };
    // A key outside the table gives none, which means each item's value is worked out by itself.
    const auto found = table.constFind(key);
    if (found == table.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace vt::InfoPaneColumns
