/*
 * Reads a picture's date texts, camera names, GPS time and pixel size through Exiv2 into nested
 * maps. read() gathers the values by dictionary first and then puts each dictionary into the
 * result under its name, next to the top-level sizes. A value that is missing or of another type
 * is left out without failing the rest, while an exception from the library gives no result at
 * all.
 */
#include "platform/ImageProperties.h"

#include "platform/Exiv2Library.h"
#include "platform/RegularFile.h"

#include <QFile>

namespace vt::ImageProperties {
namespace {

// One row of the table in read(): the tag to look up, and the dictionary and name its text is
// stored under. The pointers refer to the shared key strings, so those are not copied.
struct Source {
    const char* exifKey;
    const QString* dictionary;
    const QString* name;
};

// An ASCII value as recorded, up to its first zero byte.
QString text(const Exiv2::Value& value)
{
    std::string bytes(std::size_t(value.size()), '\0');
    // An empty value leaves nothing to copy into.
    if (!bytes.empty())
        value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::invalidByteOrder);
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

std::optional<QVariantMap> read(const QString& filePath)
{
    // Declared before the image, so it is destroyed after it.
    RegularFile file;
    try {
        Exiv2::Image::AutoPtr image = openExiv2(filePath, file);
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        static const Source texts[] = {
            { "Exif.Photo.DateTimeOriginal", &exifDictionary, &exifDateTimeOriginal },
            { "Exif.Photo.SubSecTimeOriginal", &exifDictionary, &exifSubsecTimeOriginal },
            { "Exif.Photo.DateTimeDigitized", &exifDictionary, &exifDateTimeDigitized },
            { "Exif.Photo.OffsetTimeOriginal", &exifDictionary, &exifOffsetTimeOriginal },
            { "Exif.Photo.OffsetTimeDigitized", &exifDictionary, &exifOffsetTimeDigitized },
            { "Exif.Photo.OffsetTime", &exifDictionary, &exifOffsetTime },
            { "Exif.Image.DateTime", &tiffDictionary, &tiffDateTime },
            { "Exif.Image.Make", &tiffDictionary, &tiffMake },
            { "Exif.Image.Model", &tiffDictionary, &tiffModel },
            { "Exif.GPSInfo.GPSDateStamp", &gpsDictionary, &gpsDateStamp },
        };
        QMap<QString, QVariantMap> dictionaries;
        for (const Source& source : texts) {
            const auto found = exif.findKey(Exiv2::ExifKey(source.exifKey));
            // Other types are skipped even where they could be printed as text. Inserting here is
            // what creates a dictionary, so one without values never appears.
            if (found != exif.end() && found->typeId() == Exiv2::asciiString)
                dictionaries[*source.dictionary].insert(*source.name, text(found->value()));
        }
        const auto stamp = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSTimeStamp"));
        if (stamp != exif.end() && stamp->count() == 3) {
            QVariantList parts;
            for (long i = 0; i < 3; ++i) {
                const Exiv2::Rational r = stamp->toRational(i);
                // A zero denominator leaves the list short, and the size check below then drops
                // the whole stamp. 14/1, 30/1 and 5250/100 give 14, 30 and 52.5.
                if (r.second == 0)
                    break;
                parts << double(r.first) / double(r.second);
            }
            if (parts.size() == 3)
                dictionaries[gpsDictionary].insert(gpsTimeStamp, parts);
        }
        QVariantMap result;
        // Both sizes or neither: a zero on one side means the size is not known.
        if (image->pixelWidth() > 0 && image->pixelHeight() > 0) {
            result.insert(pixelWidth, qint64(image->pixelWidth()));
            result.insert(pixelHeight, qint64(image->pixelHeight()));
        }
        for (auto it = dictionaries.cbegin(); it != dictionaries.cend(); ++it)
            result.insert(it.key(), it.value());
        return result;
    } catch (...) {
        // A damaged file can make the library throw at any step; values gathered up to then are
        // dropped too.
        return std::nullopt;
    }
}

// Goes by the stored type, not the content: a text that spells a number is not one, nor is a bool.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace vt::ImageProperties
