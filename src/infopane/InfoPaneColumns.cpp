#include "infopane/InfoPaneColumns.h"

#include "capture/GPSUnits.h"
#include "capture/VideoDetails.h"
#include "filestate/FileFacts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/LibraryServices.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace vt::InfoPaneColumns {
namespace {

qint64 roundedSaturating(double value)
{
    const double r = std::round(value);
    if (r >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QString number(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : QString();
}

QString printf(const char* format, double value)
{
    return QString::asprintf(format, value);
}

} // namespace

Source& source()
{
    static Source shared;
    return shared;
}

QString byteText(qint64 bytes)
{
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    const QLocale locale;
    const double kb = double(bytes) / 1000;
    if (kb < 999.5)
        return locale.toString(kb, 'f', 0) + QStringLiteral(" KB");
    const double mb = kb / 1000;
    if (mb < 999.95)
        return locale.toString(mb, 'f', 1) + QStringLiteral(" MB");
    return locale.toString(mb / 1000, 'f', 2) + QStringLiteral(" GB");
}

QString durationText(double d)
{
    if (!(d > 0))
        return {};
    if (d < 9.95) {
        const qint64 r = roundedSaturating(d * 10);
        if (r % 10 != 0)
            return QString::asprintf("0:%04.1f", double(r) / 10);
    }
    const qint64 n = roundedSaturating(d);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(n / 60), static_cast<long long>(n % 60));
}

QString shutterText(double s)
{
    if (!(s > 0))
        return {};
    if (s < 1)
        return QStringLiteral("1/") + QString::number(roundedSaturating(1 / s)) + QStringLiteral(" s");
    return QString::asprintf("%g s", s);
}

QString fallbackText(const QString& key, const ImageAsset& item, const ImageLibrary& library)
{
    Q_UNUSED(library);
    const ExtendedMetadata* ext = item.extendedMetadata();
    const ExtendedMetadata none;
    const ExtendedMetadata& e = ext ? *ext : none;
    const bool audio = item.mediaKind() == MediaKind::audio;
    if (key == QLatin1String("type"))
        return item.effectiveType();
    if (key == QLatin1String("fileType"))
        return item.fileExtension().toUpper();
    if (key == QLatin1String("size")) {
        qint64 size = item.metadata() ? item.metadata()->sizeBytes
                                      : FileFacts::shared().facts(item.path()).size.value_or(0);
        return size >= 1 ? byteText(size) : QStringLiteral("-");
    }
    if (key == QLatin1String("diskName")) {
        const auto& name = LibraryServices::shared().diskName;
        return name ? name(item.path()) : QString();
    }
    if (key == QLatin1String("duration"))
        return e.duration() ? durationText(*e.duration()) : QString();
    if (key == QLatin1String("artist"))
        return audio ? text(e.audioArtist()) : QString();
    if (key == QLatin1String("album"))
        return audio ? text(e.audioAlbum()) : QString();
    if (key == QLatin1String("genre"))
        return audio ? text(e.audioGenre()) : QString();
    if (key == QLatin1String("track")) {
        if (!audio || !e.audioTrack())
            return {};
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
        return e.shutter() ? shutterText(*e.shutter()) : QString();
    if (key == QLatin1String("focalLength"))
        return e.focalLength() ? printf("%g mm", *e.focalLength()) : QString();
    if (key == QLatin1String("focalLength35mm"))
        return e.focalLength35mm() ? QString::number(*e.focalLength35mm()) + QStringLiteral(" mm")
                                   : QString();
    if (key == QLatin1String("altitude"))
        return e.altitude()
            ? GPSUnits::altitudeText(*e.altitude(), !e.gpsAltitudeRefPresent().value_or(false))
            : QString();
    if (key == QLatin1String("gpsDirection"))
        return e.gpsDirection() ? GPSUnits::directionText(*e.gpsDirection(), e.gpsDirectionRef()) : QString();
    return {};
}

std::optional<QString> value(const QString& key, const ImageAsset& item, const ImageLibrary& library)
{
    const auto& installed = source().text;
    const QString shown = installed ? installed(key, item, library) : fallbackText(key, item, library);
    if (shown.isEmpty() || shown == QLatin1String("-"))
        return std::nullopt;
    return shown;
}

std::optional<std::function<RawKey(const ImageAsset&)>> rawKey(const QString& key)
{
    const auto& installed = source().rawKey;
    if (!installed || key == QLatin1String("details"))
        return std::nullopt;
    return installed(key);
}

} // namespace vt::InfoPaneColumns
