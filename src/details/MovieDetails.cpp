/*
 * Reads a movie's facts from two sources, the media library's view of its streams and the
 * QuickTime boxes parsed directly, and merges them into one record. Stream facts such as size,
 * orientation and codecs are set first. The user-data texts of both sources are then joined,
 * because the capture date and the device facts both draw on them. The date candidate is checked
 * for signs of a conversion and passed through the zone step before it is applied.
 */
#include "details/MovieDetails.h"

#include "capture/CaptureDates.h"
#include "capture/ConvertedVideo.h"
#include "capture/GoProZone.h"
#include "capture/QuickTimeDates.h"
#include "details/ItemFields.h"
#include "filestate/FileStateCheck.h"
#include "library/ImageAsset.h"
#include "library/VideoDetails.h"
#include "metadata/DetailsIO.h"
#include "metadata/MediaFormats.h"
#include "metadata/PictureSources.h"
#include "platform/MovieInfo.h"

#include <cmath>
#include <limits>

namespace vt::MovieDetails {

namespace {

// Rounds to a whole number without the undefined behaviour of converting an out-of-range double.
// The bound 9.2e18 lies just under the 64-bit limit of about 9.223e18; NaN and infinities become
// 0.
qint64 saturating(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

} // namespace

// Neither the conversion check nor the zone step of read() is applied to these dates.
std::optional<CaptureDates> captureDates(const QString& filePath)
{
    const std::optional<QuickTimeDates::Found> found = QuickTimeDates::read(filePath);
    if (!found)
        return std::nullopt;
    return CaptureDates::video(*found, std::nullopt);
}

int orientationValue(int turns, bool mirrored)
{
    // Indexed by quarter turns: the values for 0, 90, 180 and 270 degrees, here unmirrored and in
    // the next table mirrored.
    static const int plain[4] = { 1, 6, 3, 8 };
    static const int flipped[4] = { 2, 7, 4, 5 };
    // The mask wraps negative turns too: -1 & 3 is 3, so a turn of -90 degrees unmirrored gives 8.
    return mirrored ? flipped[turns & 3] : plain[turns & 3];
}

int orientation(double a, double b, double c, double d)
{
    // This holds when the determinant a*d - b*c is negative, which means the transform flips the
    // picture.
    const bool mirrored = b * c > a * d;
    // Undoing the flip on the first axis leaves a pure rotation to measure. For (-1, 0, 0, 1) the
    // angle becomes 0, giving 2; the unflipped (0, 1, -1, 0) measures 90 degrees and gives 6.
    if (mirrored) {
        a = -a;
        b = -b;
    }
    const double angle = std::atan2(b, a) * 180.0 / M_PI;
    const int turns = int(std::round(angle / 90.0));
    return orientationValue(turns, mirrored);
}

QMap<QString, QString> userData(const QList<QPair<QString, QString>>& metadata)
{
    // The container keys of the user-data texts, tried in order for each name.
    static const QList<QPair<QString, QStringList>> names {
        { QStringLiteral("date"), { QStringLiteral("date"), QStringLiteral("year") } },
        { QStringLiteral("make"), { QStringLiteral("make") } },
        { QStringLiteral("model"), { QStringLiteral("model") } },
        { QStringLiteral("software"), { QStringLiteral("software"), QStringLiteral("encoder") } },
        { QStringLiteral("location"), { QStringLiteral("location") } },
    };
    QMap<QString, QString> result;
    for (const auto& [name, keys] : names) {
        for (const QString& key : keys) {
            // Only the first entry with a key is looked at. If it is blank after trimming, the
            // next key is tried, so a blank "software" gives way to "encoder".
            const auto first = std::find_if(
                metadata.begin(), metadata.end(), [&](const auto& entry) { return entry.first == key; });
            if (first == metadata.end())
                continue;
            const QString text = first->second.trimmed();
            if (!text.isEmpty()) {
                result.insert(name, text);
                break;
            }
        }
    }
    return result;
}

std::optional<Read> read(const QString& filePath, const std::optional<QDateTime>& created,
    const std::optional<QDateTime>& modified)
{
    // This comes before anything that would open the file.
    if (FileStateCheck::refusesOpen(filePath))
        return std::nullopt;
    if (DetailsIO::Box* box = DetailsIO::box())
        box->f.avFoundation += 1;
    const MovieAsset asset = MediaFormats::avAsset(filePath);
    const std::optional<MovieInfo> info = MovieInfo::read(asset.path, asset.typeCode);
    Read out;
    ExtendedMetadata& r = out.extended;
    // A duration that is zero, negative or not finite stays unset, which also counts in the test
    // at the end.
    if (info && info->duration && std::isfinite(*info->duration) && *info->duration > 0)
        r.setDuration(info->duration);
    if (info && info->video) {
        const MovieInfo::Video& v = *info->video;
        // The size is the stored one put through the track's transform, with the sign dropped. A
        // 1920 by 1080 track under (0, 1, -1, 0) gives a width of |-1080| = 1080 and a height of
        // 1920.
        out.width = std::abs(saturating(v.a * v.width + v.c * v.height));
        out.height = std::abs(saturating(v.b * v.width + v.d * v.height));
        r.setVideoTrackOrientation(orientation(v.a, v.b, v.c, v.d));
        r.setVideoCodec(ItemFields::videoCodecName(v.fourCC));
        if (v.frameRate && std::isfinite(*v.frameRate) && *v.frameRate > 0)
            r.setFrameRate(v.frameRate);
    }
    r.setHasAudio(info && !info->audio.isEmpty());
    if (info && !info->audio.isEmpty())
        r.setAudioCodec(ItemFields::audioCodecName(info->audio.first().fourCC));
    // Decoding a frame is tried only for these extensions; for others playability stays unset,
    // which is different from false.
    if (MediaFormats::checkedVideoExtensions().contains(MediaFormats::ext(filePath)))
        r.setVideoPlayable(MediaFormats::firstVideoFrame(asset, 64).has_value());

    const std::optional<QuickTimeDates::Found> found = QuickTimeDates::read(filePath);
    QMap<QString, QString> user = info ? userData(info->metadata) : QMap<QString, QString>();
    if (found) {
        for (auto it = found->userData.cbegin(); it != found->userData.cend(); ++it)
            user.insert(it.key(), it.value()); // the boxes win
    }
    const std::optional<QString> date = user.contains(QStringLiteral("date"))
        ? std::optional<QString>(user.value(QStringLiteral("date")))
        : std::nullopt;
    if (!found) {
        // With no boxes to read, a user-data date can still make a candidate, built on an empty
        // set of box facts. Failing that, only the version is set.
        if (date)
            ItemFields::applyCaptureDates(CaptureDates::video(QuickTimeDates::Found {}, date), r);
        else
            r.setCaptureDatesVersion(1);
    } else {
        CaptureDates candidate = CaptureDates::video(*found, date);
        // Only a candidate taken from the UTC creation time can be the moment of an export, so
        // other sources skip this check.
        if (candidate.source == CaptureDates::kQuickTimeUTC && found->created) {
            auto text = [&](const QMap<QString, QString>& map, const char* key) {
                return map.contains(QString::fromLatin1(key))
                    ? std::optional<QString>(map.value(QString::fromLatin1(key)))
                    : std::nullopt;
            };
            const std::optional<QString> converter = ConvertedVideo::converter({ text(user, "software"),
                text(found->keys, "com.apple.quicktime.software"), text(found->keys, "encoder") });
            // Both signs are needed: a known converter among the software texts, and a creation
            // time that fits an export when held against the file's own dates.
            if (converter && ConvertedVideo::isExportTime(*found->created, created, modified)) {
                candidate.raw.insert(QStringLiteral("VT:ConvertedBy"), *converter);
                if (converter->contains(QLatin1String("HandBrake"), Qt::CaseInsensitive)) {
                    // For this converter the time is dropped altogether, while the raw values
                    // stay. Other converters keep their time, and the source text carries the
                    // doubt.
                    candidate.clock.reset();
                    candidate.offset.reset();
                    candidate.clockIsUTC = false;
                    candidate.source = QStringLiteral("Converted file (export time)");
                } else {
                    candidate.source
                        = QStringLiteral("QuickTime CreateDate (UTC) — may be the conversion time");
                }
            }
        }
        // This follows the conversion check, so it works on the candidate as that check left it,
        // and it must come before the candidate is applied to the record.
        GoProZone::apply(candidate, *found, filePath);
        ItemFields::applyCaptureDates(candidate, r);
    }
    ImageAsset::applyVideoDetails(VideoDetails::from(found ? found->keys : QMap<QString, QString>(), user,
                                      found ? found->djiModel : std::nullopt),
        r);
    // One of these facts is enough to keep the result, so a file with a duration but no picture
    // still counts.
    if (!r.duration() && out.width == 0 && out.height == 0 && !r.videoCodec())
        return std::nullopt;
    return out;
}

} // namespace vt::MovieDetails
