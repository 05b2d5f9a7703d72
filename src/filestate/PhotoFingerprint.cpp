/*
 * Takes a few facts from a picture's properties and compares two such sets in two ways. One
 * comparison accepts a pair as the same photo when enough facts are present and agree; the other
 * calls it a different picture when a fact known on both sides disagrees. They are not opposites:
 * a pair that lacks a capture clock can fail both, so a caller must not derive one answer from the
 * other.
 */
#include "filestate/PhotoFingerprint.h"

#include "platform/ImageProperties.h"

namespace vt {

namespace {

// Blank text and a value of another type both count as lacking, so that a field of mere spaces can
// neither match nor contradict anything.
std::optional<QString> trimmedText(const QVariantMap& dictionary, const QString& key)
{
    const QVariant value = dictionary.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Gives 0 for a missing or non-numeric value; the comparisons below take a size of 0 as unknown.
qint64 number(const QVariantMap& properties, const QString& key)
{
    const QVariant value = properties.value(key);
    return ImageProperties::isNumber(value) ? value.toLongLong() : 0;
}

// Lower case, spaces and tabs trimmed at both ends; line breaks stay.
QString cameraText(const std::optional<QString>& text)
{
    // Absent text becomes empty text, so two photos that both lack a make compare as equal.
    QString out = text.value_or(QString()).toLower();
    const auto horizontal = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = out.size();
    while (start < end && horizontal(out[start]))
        ++start;
    while (end > start && horizontal(out[end - 1]))
        --end;
    return out.mid(start, end - start);
}

} // namespace

PhotoFingerprint PhotoFingerprint::fromProperties(const QVariantMap& properties)
{
    // A missing section turns into an empty map, which leaves its fields unset instead of failing
    // the whole fingerprint.
    const QVariantMap exif = properties.value(ImageProperties::exifDictionary).toMap();
    const QVariantMap tiff = properties.value(ImageProperties::tiffDictionary).toMap();
    PhotoFingerprint print;
    print.captureClock = trimmedText(exif, ImageProperties::exifDateTimeOriginal);
    print.subseconds = trimmedText(exif, ImageProperties::exifSubsecTimeOriginal);
    print.make = trimmedText(tiff, ImageProperties::tiffMake);
    print.model = trimmedText(tiff, ImageProperties::tiffModel);
    print.width = number(properties, ImageProperties::pixelWidth);
    print.height = number(properties, ImageProperties::pixelHeight);
    return print;
}

std::optional<PhotoFingerprint> PhotoFingerprint::read(const QString& path)
{
    const std::optional<QVariantMap> properties = ImageProperties::read(path);
    if (!properties)
        return std::nullopt;
    return fromProperties(*properties);
}

bool PhotoFingerprint::samePhoto(const PhotoFingerprint& stored, const PhotoFingerprint& now)
{
    // The capture clock is required: two pictures without one are not taken for the same photo,
    // even if all else agrees.
    if (!stored.captureClock || !now.captureClock || *stored.captureClock != *now.captureClock)
        return false;
    // Subseconds count against a match when both sides have them; a side that lost them is
    // tolerated.
    if (stored.subseconds && now.subseconds && *stored.subseconds != *now.subseconds)
        return false;
    // Stricter than for subseconds: a make or model present on one side and absent on the other is
    // a mismatch.
    if (cameraText(stored.make) != cameraText(now.make) || cameraText(stored.model) != cameraText(now.model))
        return false;
    if (stored.width <= 0 || stored.height <= 0)
        return false;
    // A quarter turn swaps the sides, so 4000 × 3000 matches 3000 × 4000, but a copy reduced to
    // 2000 × 1500 does not. An unknown current size fails here, as the stored one is above 0.
    return (now.width == stored.width && now.height == stored.height)
        || (now.width == stored.height && now.height == stored.width);
}

bool PhotoFingerprint::otherPicture(const PhotoFingerprint& stored, const PhotoFingerprint& now)
{
    // Says yes when both texts exist and differ beyond letter case and outer blanks; a missing one
    // proves nothing.
    const auto differ = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        return a && b && cameraText(a) != cameraText(b);
    };
    // All four numbers must be known first, or an unreadable size of 0 would pass for a different
    // picture.
    if (stored.width > 0 && stored.height > 0 && now.width > 0 && now.height > 0
        && !(now.width == stored.width && now.height == stored.height)
        && !(now.width == stored.height && now.height == stored.width))
        return true;
    // Subseconds are left out of this test: a pair that differs in them alone is not called
    // another picture.
    if (stored.captureClock && now.captureClock && *stored.captureClock != *now.captureClock)
        return true;
    return differ(stored.make, now.make) || differ(stored.model, now.model);
}

} // namespace vt
