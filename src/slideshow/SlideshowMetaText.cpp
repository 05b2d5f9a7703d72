#include "slideshow/SlideshowMetaText.h"

#include "capture/CaptureClock.h"
#include "capture/CaptureMoments.h"
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "library/FieldTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/PresentedCaption.h"
#include "slideshow/SlideshowOverlayField.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <cmath>

namespace vt::SlideshowMetaText {
namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> textWithEdits(MetaField field, const ImageAsset* asset, const ExtendedMetadata* ext,
    const ImageLibrary* library, std::optional<QString> (ExtendedMetadata::*own)() const)
{
    if (asset && library)
        return library->effectiveText(field, *asset);
    if (ext)
        return (ext->*own)();
    return std::nullopt;
}

// The overlay writes the capture clock's own form, colons in the date too
// ("2023:07:14 18:05:09.25"), with the subsecond digits the display form takes.
QString clockText(std::int64_t seconds, const std::optional<QString>& subseconds)
{
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    const QString shown = CaptureClock::dayTime(instant, subseconds);
    const QString whole = CaptureClock::dayTimeText().string(instant);
    return CaptureClock::parser().string(instant) + shown.mid(whole.size());
}

QString captureDate(const ExtendedMetadata* ext)
{
    const std::optional<CaptureMoment> moment = CaptureMoments::of(ext);
    if (!moment)
        return {};
    const std::optional<QString> subseconds = ext ? ext->captureSubseconds() : std::nullopt;
    if (moment->local)
        return clockText(*moment->local, subseconds);
    if (moment->utc)
        return clockText(*moment->utc, subseconds) + QStringLiteral(" UTC");
    return {};
}

QString gpsInfo(const ExtendedMetadata* ext)
{
    if (!ext || !ext->latitude() || !ext->longitude())
        return {};
    QString text = QString::asprintf("%.5f, %.5f", *ext->latitude(), *ext->longitude());
    if (!GPSFacts::gpsTrusted(*ext, GPSTrust::shared()))
        text += QStringLiteral(" (not trusted)");
    return text;
}

QString location(const ImageAsset* asset, const ExtendedMetadata* ext, const ImageLibrary* library)
{
    return join(
        { textWithEdits(MetaField::subLocation, asset, ext, library, &ExtendedMetadata::subLocation),
            textWithEdits(MetaField::city, asset, ext, library, &ExtendedMetadata::city),
            textWithEdits(MetaField::stateProvince, asset, ext, library, &ExtendedMetadata::stateProvince),
            textWithEdits(MetaField::country, asset, ext, library, &ExtendedMetadata::country) },
        QStringLiteral(", "));
}

} // namespace

QString join(const QList<std::optional<QString>>& parts, const QString& separator)
{
    QStringList kept;
    for (const std::optional<QString>& part : parts) {
        if (!part)
            continue;
        const QString trimmed = trimmedSpacesAndTabs(*part);
        if (!trimmed.isEmpty())
            kept << trimmed;
    }
    return kept.join(separator);
}

QString byteText(qint64 bytes)
{
    return FieldTexts::byteText(bytes, FieldTexts::ByteStyle::list);
}

QString shutterString(double seconds)
{
    if (seconds < 1)
        return QStringLiteral("1/%1s").arg(FieldTexts::roundedSaturating(1.0 / seconds));
    return QString::asprintf("%.1fs", seconds);
}

QString mediaInfo(const ImageAsset* asset, const ExtendedMetadata* ext)
{
    if (!asset || !asset->metadata())
        return {};
    const AssetMetadata& meta = *asset->metadata();
    QList<std::optional<QString>> parts;
    if (!meta.typeDescription.isEmpty())
        parts << meta.typeDescription;
    if (meta.pixelWidth > 0 && meta.pixelHeight > 0)
        parts << QStringLiteral("%1\u00D7%2").arg(meta.pixelWidth).arg(meta.pixelHeight);
    const std::optional<double> duration = ext ? ext->duration() : std::nullopt;
    if (asset->mediaKind() == MediaKind::video && duration && *duration > 0) {
        const qint64 whole = FieldTexts::roundedSaturating(*duration);
        parts << QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
    } else if (meta.sizeBytes >= 1) {
        parts << byteText(meta.sizeBytes);
    }
    return join(parts, kDot);
}

QString photoInfo(const ExtendedMetadata* ext)
{
    if (!ext)
        return {};
    QList<std::optional<QString>> parts;
    if (const std::optional<double> shutter = ext->shutter(); shutter && *shutter > 0)
        parts << shutterString(*shutter);
    if (const std::optional<double> aperture = ext->aperture())
        parts << QString::asprintf("f/%.1f", *aperture);
    if (const std::optional<qint64> iso = ext->iso())
        parts << QStringLiteral("ISO %1").arg(*iso);
    if (const std::optional<double> focal = ext->focalLength())
        parts << QStringLiteral("%1mm").arg(FieldTexts::roundedSaturating(*focal));
    return join(parts, kDot);
}

QString line(int field, const ImageAsset* asset, const ExtendedMetadata* ext, const ImageLibrary* library)
{
    switch (field) {
    case SlideshowOverlayField::filename:
        return asset ? QFileInfo(asset->path()).fileName() : QString();
    case SlideshowOverlayField::title:
        return textWithEdits(MetaField::title, asset, ext, library, &ExtendedMetadata::title)
            .value_or(QString());
    case SlideshowOverlayField::description:
        if (asset && library)
            return library->effectiveCaption(*asset).value_or(QString());
        if (ext)
            return presentedCaption(ext->caption(), ext->make()).value_or(QString());
        return {};
    case SlideshowOverlayField::captureDate:
        return captureDate(ext);
    case SlideshowOverlayField::people:
        if (asset && library)
            return library->effectiveList(MetaField::people, *asset).join(QStringLiteral(", "));
        return ext ? ext->people().join(QStringLiteral(", ")) : QString();
    case SlideshowOverlayField::sourceDevice:
        return ImageLibrary::sourceDevice(ext).value_or(QString());
    case SlideshowOverlayField::mediaInfo:
        return mediaInfo(asset, ext);
    case SlideshowOverlayField::photoInfo:
        return photoInfo(ext);
    case SlideshowOverlayField::gpsInfo:
        return gpsInfo(ext);
    case SlideshowOverlayField::location:
        return location(asset, ext, library);
    default:
        return {};
    }
}

} // namespace vt::SlideshowMetaText
