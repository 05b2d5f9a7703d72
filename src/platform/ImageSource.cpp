/*
 * Builds an ImageSource, a nested property map with the XMP tree and type name, from a file or
 * from bytes in memory. Both open() functions get an Exiv2 image and a device over the same
 * content and pass them to fromImage(), which reads EXIF and IPTC into dictionaries and adds size,
 * ICC profile name and colour format. The metadata comes from Exiv2, while the colour format may
 * need the device, which is rewound before each reader. Exceptions from the library pass through
 * the helpers and end in open(), which then gives nothing.
 */
#include "platform/ImageSource.h"

#include "platform/Exiv2Library.h"
#include "platform/PictureFormat.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace vt {
namespace {

// Reads four bytes, highest first: 00 00 01 02 gives 258. The caller must make sure that at + 3
// lies inside the array. Each byte goes through quint8, since a negative char would spread its
// sign over the higher bits.
quint32 be32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

// Text values end at their first zero byte; IIM texts may be UTF-8 or Latin-1.
QString textOf(const std::string& raw)
{
    std::string bytes = raw;
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    // Stateless makes a sequence cut off at the end count as an error at once, where a decoder
    // with state would wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens when the result becomes a QString, so hasError() says something just
    // after this line; with auto here it would be asked too early.
    const QString text = utf8.decode(QByteArray::fromStdString(bytes));
    if (!utf8.hasError())
        return text;
    // Any sequence of bytes is valid Latin-1, so this cannot fail. A lone byte E9 is an error in
    // UTF-8 and becomes é here.
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// One number of the datum, with the type chosen by how it is stored: fractions and floats as
// double, everything else as a whole number. Callers check isNumeric() and the count first.
QVariant numberAt(const Exiv2::Metadatum& datum, long i)
{
    switch (datum.typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational r = datum.toRational(i);
        // A fraction over zero has no value; the invalid QVariant tells valueOf() to drop the
        // datum.
        if (r.second == 0)
            return {};
        return double(r.first) / double(r.second);
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return double(datum.toFloat(i));
    default:
        return qlonglong(datum.toLong(i));
    }
}

// The types numberAt() can convert. Undefined bytes are not among them, so such values go the text
// way in valueOf().
bool isNumeric(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::unsignedRational:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return true;
    default:
        return false;
    }
}

// A number, a list of numbers or a text, as the datum holds it.
QVariant valueOf(const Exiv2::Metadatum& datum, bool list)
{
    if (isNumeric(datum.typeId())) {
        // A tag can be present with no values in it; it then counts as absent.
        if (datum.count() < 1)
            return {};
        // A key marked as a list stays one even with a single number, so its readers meet one
        // shape: an ISO of 200 becomes a list holding 200. An unmarked key becomes a list when it
        // holds several numbers.
        if (!list && datum.count() == 1)
            return numberAt(datum, 0);
        QVariantList values;
        for (long i = 0; i < datum.count(); ++i) {
            const QVariant n = numberAt(datum, i);
            // One bad element drops the whole list, as the numbers behind it would move to wrong
            // places.
            if (!n.isValid())
                return {};
            values << n;
        }
        return values;
    }
    // A comment value carries a character set mark in front of its text; comment() gives the text
    // without it, where toString() would include the mark.
    if (const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&datum.value()))
        return textOf(comment->comment());
    return textOf(datum.toString());
}

// Folds degrees, minutes and seconds into one number: 48/1, 51/1, 30/1 gives 48 + 51/60 + 30/3600,
// about 48.8583. The result carries no hemisphere; that stays in LatitudeRef and LongitudeRef,
// which readExif() stores separately.
std::optional<double> degrees(const Exiv2::ExifData& exif, const char* key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->count() < 1)
        return std::nullopt;
    double value = 0;
    double scale = 1;
    // Fewer than three parts will do, so a single 97/2 gives 48.5; parts beyond the third are
    // ignored.
    for (long i = 0; i < std::min<long>(found->count(), 3); ++i) {
        const Exiv2::Rational r = found->toRational(i);
        // Any zero denominator makes the whole coordinate unknown, not just less exact.
        if (r.second == 0)
            return std::nullopt;
        value += double(r.first) / double(r.second) / scale;
        scale *= 60;
    }
    return value;
}

// A table row for readExif() and readIptc(): the library's tag, the dictionary it goes to, and the
// name it gets there. What list does differs between the two: for EXIF numbers it keeps a single
// one in a list, for IPTC it keeps all repeats and not just the first.
struct Key {
    const char* library;
    const QString* dictionary;
    const char* name;
    bool list = false;
};

// Fills the EXIF, TIFF and GPS dictionaries in out, and puts orientation and resolution into top.
// Tags that are absent or hold no usable value leave no entry, so a reader must not count on any
// name being there.
void readExif(const Exiv2::ExifData& data, QMap<QString, QVariantMap>& out, QVariantMap& top)
{
    using namespace ImageSourceKeys;
    static const Key keys[] = {
        { "Exif.Image.Make", &tiff, "Make" },
        { "Exif.Image.Model", &tiff, "Model" },
        { "Exif.Image.Software", &tiff, "Software" },
        { "Exif.Image.Orientation", &tiff, "Orientation" },
        { "Exif.Image.Copyright", &tiff, "Copyright" },
        { "Exif.Image.DateTime", &tiff, "DateTime" },
        { "Exif.Photo.LensModel", &exif, "LensModel" },
        { "Exif.Photo.ISOSpeedRatings", &exif, "ISOSpeedRatings", true },
        { "Exif.Photo.FNumber", &exif, "FNumber" },
        { "Exif.Photo.ExposureTime", &exif, "ExposureTime" },
        { "Exif.Photo.FocalLength", &exif, "FocalLength" },
        { "Exif.Photo.FocalLengthIn35mmFilm", &exif, "FocalLenIn35mmFilm" },
        { "Exif.Photo.SubSecTimeOriginal", &exif, "SubsecTimeOriginal" },
        { "Exif.Photo.DateTimeOriginal", &exif, "DateTimeOriginal" },
        { "Exif.Photo.DateTimeDigitized", &exif, "DateTimeDigitized" },
        { "Exif.Photo.OffsetTimeOriginal", &exif, "OffsetTimeOriginal" },
        { "Exif.Photo.OffsetTimeDigitized", &exif, "OffsetTimeDigitized" },
        { "Exif.Photo.OffsetTime", &exif, "OffsetTime" },
        { "Exif.Photo.ExposureProgram", &exif, "ExposureProgram" },
        { "Exif.Photo.MeteringMode", &exif, "MeteringMode" },
        { "Exif.Photo.Flash", &exif, "Flash" },
        { "Exif.Photo.WhiteBalance", &exif, "WhiteBalance" },
        { "Exif.Photo.LensSerialNumber", &exif, "LensSerialNumber" },
        { "Exif.Photo.BodySerialNumber", &exif, "BodySerialNumber" },
        { "Exif.Photo.ExposureBiasValue", &exif, "ExposureBiasValue" },
        { "Exif.Photo.SensingMethod", &exif, "SensingMethod" },
        { "Exif.GPSInfo.GPSLatitudeRef", &gps, "LatitudeRef" },
        { "Exif.GPSInfo.GPSLongitudeRef", &gps, "LongitudeRef" },
        { "Exif.GPSInfo.GPSAltitude", &gps, "Altitude" },
        { "Exif.GPSInfo.GPSAltitudeRef", &gps, "AltitudeRef" },
        { "Exif.GPSInfo.GPSImgDirection", &gps, "ImgDirection" },
        { "Exif.GPSInfo.GPSImgDirectionRef", &gps, "ImgDirectionRef" },
        { "Exif.GPSInfo.GPSSpeed", &gps, "Speed" },
        { "Exif.GPSInfo.GPSSpeedRef", &gps, "SpeedRef" },
        { "Exif.GPSInfo.GPSDateStamp", &gps, "DateStamp" },
        { "Exif.GPSInfo.GPSTimeStamp", &gps, "TimeStamp", true },
        { "Exif.GPSInfo.GPSStatus", &gps, "Status" },
        { "Exif.GPSInfo.GPSProcessingMethod", &gps, "ProcessingMethod" },
    };
    for (const Key& key : keys) {
        const auto found = data.findKey(Exiv2::ExifKey(key.library));
        if (found == data.end())
            continue;
        const QVariant value = valueOf(*found, key.list);
        if (value.isValid())
            out[*key.dictionary].insert(QString::fromLatin1(key.name), value);
    }
    // The version is four ASCII digits stored as undefined bytes.
    const auto version = data.findKey(Exiv2::ExifKey("Exif.Photo.ExifVersion"));
    if (version != data.end() && version->size() > 0) {
        // Copied byte by byte, because the library prints undefined bytes as a row of numbers: the
        // bytes of "0231" would come out as "48 50 51 49".
        std::string bytes(std::size_t(version->size()), '\0');
        version->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::invalidByteOrder);
        out[exif].insert(QStringLiteral("ExifVersion"), textOf(bytes));
    }
    // The coordinates bypass the table, since valueOf() would store them as lists of three
    // numbers.
    if (const auto lat = degrees(data, "Exif.GPSInfo.GPSLatitude"))
        out[gps].insert(QStringLiteral("Latitude"), *lat);
    if (const auto lon = degrees(data, "Exif.GPSInfo.GPSLongitude"))
        out[gps].insert(QStringLiteral("Longitude"), *lon);
    if (out[tiff].contains(QStringLiteral("Orientation")))
        top.insert(QStringLiteral("Orientation"), out[tiff].value(QStringLiteral("Orientation")));
    // Resolution as dots per inch, when stated in inches.
    const auto unit = data.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    const auto x = data.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    // A missing unit counts as inches, the default in TIFF; 2 is the code for inches. With another
    // unit no DPI is stated, as the number would be wrong without conversion.
    if (x != data.end() && (unit == data.end() || unit->toLong() == 2)) {
        const Exiv2::Rational r = x->toRational();
        // The rounding gives whole dots: 72009/1000 is stored as 72.
        if (r.second != 0 && r.first > 0)
            top.insert(QStringLiteral("DPIWidth"), qlonglong(std::llround(double(r.first) / r.second)));
    }
    // Asking with [] creates the dictionary when it is absent, so an empty one is taken out again
    // and its presence means that there is GPS data.
    if (out[gps].isEmpty())
        out.remove(gps);
}

// Collects the IPTC texts into their dictionary. A data set may occur many times, one entry for
// each keyword for instance, so every datum is compared with each wanted tag, where a lookup by
// key would give just one of them.
void readIptc(const Exiv2::IptcData& iptc, QMap<QString, QVariantMap>& out)
{
    static const Key keys[] = {
        { "Iptc.Application2.ObjectName", &ImageSourceKeys::iptc, "ObjectName" },
        { "Iptc.Application2.Caption", &ImageSourceKeys::iptc, "Caption/Abstract" },
        { "Iptc.Application2.Keywords", &ImageSourceKeys::iptc, "Keywords", true },
        { "Iptc.Application2.Headline", &ImageSourceKeys::iptc, "Headline" },
        { "Iptc.Application2.Byline", &ImageSourceKeys::iptc, "Byline", true },
        { "Iptc.Application2.BylineTitle", &ImageSourceKeys::iptc, "BylineTitle", true },
        { "Iptc.Application2.Credit", &ImageSourceKeys::iptc, "Credit" },
        { "Iptc.Application2.Source", &ImageSourceKeys::iptc, "Source" },
        { "Iptc.Application2.Contact", &ImageSourceKeys::iptc, "Contact" },
        { "Iptc.Application2.City", &ImageSourceKeys::iptc, "City" },
        { "Iptc.Application2.ProvinceState", &ImageSourceKeys::iptc, "Province/State" },
        { "Iptc.Application2.CountryName", &ImageSourceKeys::iptc, "Country/PrimaryLocationName" },
        { "Iptc.Application2.CountryCode", &ImageSourceKeys::iptc, "Country/PrimaryLocationCode" },
        { "Iptc.Application2.Copyright", &ImageSourceKeys::iptc, "CopyrightNotice" },
        { "Iptc.Application2.SubLocation", &ImageSourceKeys::iptc, "SubLocation" },
        { "Iptc.Application2.Category", &ImageSourceKeys::iptc, "Category" },
        { "Iptc.Application2.SuppCategory", &ImageSourceKeys::iptc, "SupplementalCategory", true },
        { "Iptc.Application2.Subject", &ImageSourceKeys::iptc, "SubjectReference", true },
        { "Iptc.Application2.TransmissionReference", &ImageSourceKeys::iptc,
            "OriginalTransmissionReference" },
        { "Iptc.Application2.SpecialInstructions", &ImageSourceKeys::iptc, "SpecialInstructions" },
        { "Iptc.Application2.Writer", &ImageSourceKeys::iptc, "Writer/Editor", true },
    };
    for (const Key& key : keys) {
        const Exiv2::IptcKey wanted(key.library);
        QStringList values;
        for (const Exiv2::Iptcdatum& datum : iptc) {
            // Compared by record and tag number together, because tag numbers repeat from one
            // record to another.
            if (datum.record() == wanted.record() && datum.tag() == wanted.tag())
                values << textOf(datum.toString());
        }
        if (values.isEmpty())
            continue;
        // Even a list key with one value is stored as a plain text: one keyword gives a string,
        // two give a string list. Readers of these keys have to accept both.
        if (key.list && values.size() > 1)
            out[*key.dictionary].insert(QString::fromLatin1(key.name), values);
        else
            out[*key.dictionary].insert(QString::fromLatin1(key.name), values.first());
    }
}

void insertFormat(const PictureFormat& format, QVariantMap& top)
{
    top.insert(QStringLiteral("ColorModel"), format.colorModel);
    // A depth of zero or less is treated as unknown and leaves no entry.
    if (format.depth > 0)
        top.insert(QStringLiteral("Depth"), qlonglong(format.depth));
    top.insert(QStringLiteral("HasAlpha"), format.hasAlpha);
}

// The first number of a tag, or otherwise when the tag is absent or empty, so the caller picks the
// default that fits the tag.
int firstNumber(const Exiv2::ExifData& exif, const char* key, int otherwise)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() || found->count() < 1 ? otherwise : int(found->toLong(0));
}

// A TIFF file states its colour facts in the tags of its first image.
std::optional<PictureFormat> tiffFormat(const Exiv2::Image& image)
{
    // Other kinds may carry EXIF tags of the same names, which need not describe their main
    // picture, so they are turned away here.
    if (image.mimeType() != "image/tiff")
        return std::nullopt;
    const Exiv2::ExifData& exif = image.exifData();
    // -1 stands for a missing tag, a value no recorded photometric code of the unsigned tag can
    // have.
    const int photometric = firstNumber(exif, "Exif.Image.PhotometricInterpretation", -1);
    QList<int> extra;
    // One number for each channel beyond the colour ones; no tag leaves the list empty.
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.ExtraSamples"));
    if (found != exif.end())
        for (long i = 0; i < found->count(); ++i)
            extra << int(found->toLong(i));
    // A TIFF without the tag holds one bit a sample.
    return PictureFormat::ofTiff(photometric, firstNumber(exif, "Exif.Image.BitsPerSample", 1), extra);
}

// Colour model, depth and alpha as Qt's reader of the kind guesses them from the header.
void readQtFormat(QIODevice& device, QVariantMap& top)
{
    QImageReader reader(&device);
    if (!reader.canRead())
        return;
    // A damaged header may leave the plug-in's answer unset: it is looked at as
    // a number first, since such a value is no format at all.
    const QImage::Format answer = reader.imageFormat();
    std::underlying_type_t<QImage::Format> number = 0;
    // The memcpy below relies on both having the same size; the build stops here should that
    // change.
    static_assert(sizeof number == sizeof answer);
    std::memcpy(&number, &answer, sizeof number);
    // Both ends are excluded: Format_Invalid is the lowest value and NImageFormats is one past the
    // last real format.
    if (number <= QImage::Format_Invalid || number >= QImage::NImageFormats)
        return;
    const auto format = QImage::Format(number);
    const bool gray = format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16
        || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    top.insert(QStringLiteral("ColorModel"), gray ? QStringLiteral("Gray") : QStringLiteral("RGB"));
    const bool sixteen = format == QImage::Format_Grayscale16 || format == QImage::Format_RGBA64
        || format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64_Premultiplied;
    top.insert(QStringLiteral("Depth"), qlonglong(sixteen ? 16 : 8));
    // HasAlpha is true just for the formats listed here, so a new format with an alpha channel has
    // to be added by hand.
    static const QImage::Format alpha[] = { QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGBA8888, QImage::Format_RGBA8888_Premultiplied, QImage::Format_ARGB8565_Premultiplied,
        QImage::Format_ARGB6666_Premultiplied, QImage::Format_ARGB8555_Premultiplied,
        QImage::Format_ARGB4444_Premultiplied, QImage::Format_A2BGR30_Premultiplied,
        QImage::Format_A2RGB30_Premultiplied, QImage::Format_Alpha8, QImage::Format_RGBA64,
        QImage::Format_RGBA64_Premultiplied, QImage::Format_RGBA16FPx4,
        QImage::Format_RGBA16FPx4_Premultiplied, QImage::Format_RGBA32FPx4,
        QImage::Format_RGBA32FPx4_Premultiplied };
    top.insert(
        QStringLiteral("HasAlpha"), std::find(std::begin(alpha), std::end(alpha), format) != std::end(alpha));
}

// Puts together everything both open() functions share. The device may be null, and then just a
// TIFF gets its colour format. Exceptions are left to the caller.
std::optional<ImageSource> fromImage(Exiv2::Image& image, QIODevice* pixels)
{
    // Must come first: the EXIF, IPTC, XMP, profile and size calls below return what this has
    // loaded.
    image.readMetadata();
    ImageSource source;
    QVariantMap top;
    QMap<QString, QVariantMap> dictionaries;
    readExif(image.exifData(), dictionaries, top);
    readIptc(image.iptcData(), dictionaries);
    if (image.pixelWidth() > 0 && image.pixelHeight() > 0) {
        top.insert(QStringLiteral("PixelWidth"), qlonglong(image.pixelWidth()));
        top.insert(QStringLiteral("PixelHeight"), qlonglong(image.pixelHeight()));
    }
    if (image.iccProfileDefined()) {
        const Exiv2::DataBuf* icc = image.iccProfile();
        // The profile is copied out of the library's buffer, so the name reader works on an array
        // that knows its own size.
        const QByteArray profile(reinterpret_cast<const char*>(icc->pData_), qsizetype(icc->size_));
        if (const auto name = iccProfileName(profile))
            top.insert(QStringLiteral("ProfileName"), *name);
    }
    // The kind's own library first; Qt's guess for the kinds it does not cover.
    if (const auto format = tiffFormat(image)) {
        // A TIFF needs no look at the device, as its tags were already read with the metadata.
        insertFormat(*format, top);
    } else if (pixels && pixels->seek(0)) {
        if (const auto own = PictureFormat::read(*pixels))
            insertFormat(*own, top);
        else if (pixels->seek(0))
            readQtFormat(*pixels, top);
    }
    // The dictionaries become entries of top under their own names, beside the plain values such
    // as PixelWidth.
    for (auto it = dictionaries.cbegin(); it != dictionaries.cend(); ++it)
        top.insert(it.key(), it.value());
    source.properties = top;
    if (!image.xmpPacket().empty())
        source.xmp = XmpTree::fromBytes(QByteArray::fromStdString(image.xmpPacket()));
    const QMimeType mime = QMimeDatabase().mimeTypeForName(QString::fromStdString(image.mimeType()));
    // The MIME database turns an alias into the main name of the type; a type it does not know
    // keeps the library's spelling.
    source.typeIdentifier = mime.isValid() ? mime.name() : QString::fromStdString(image.mimeType());
    return source;
}

} // namespace

// Finds the description of an ICC profile. After the 128-byte header comes the number of tags,
// then 12 bytes for each: signature, offset and size. The first "desc" entry decides, and its data
// may be the older ASCII form or the "mluc" form. Every length is checked against the array before
// it is used, as be32() and the index operator do not check.
std::optional<QString> iccProfileName(const QByteArray& profile)
{
    // 128 bytes of header and 4 of count, the least that the read below needs.
    if (profile.size() < 132)
        return std::nullopt;
    const quint32 count = be32(profile, 128);
    // Ten tags need 132 + 120 = 252 bytes. The product is made in 64 bits so that it cannot wrap,
    // and the cap bounds the search.
    if (count > 1000 || 132 + qint64(count) * 12 > profile.size())
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = 132 + qsizetype(i) * 12;
        if (profile.mid(entry, 4) != "desc")
            continue;
        // Held in 64 bits, so that the sum of two large 32-bit values stays exact in the check
        // below.
        const qint64 offset = be32(profile, entry + 4), size = be32(profile, entry + 8);
        // Both forms keep a number at byte 8, which takes 12 bytes to read.
        if (size < 12 || offset + size > profile.size())
            return std::nullopt;
        const QByteArray tag = profile.mid(qsizetype(offset), qsizetype(size));
        if (tag.startsWith("desc")) {
            // The older form: the length of the text at 8, the text itself from 12.
            const qint64 length = be32(tag, 8);
            if (length < 1 || 12 + length > tag.size())
                return std::nullopt;
            // The recorded length may include a closing zero byte; section() keeps what stands
            // before the first one.
            const QString text
                = QString::fromLatin1(tag.mid(12, qsizetype(length))).section(QChar(0), 0, 0).trimmed();
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
        // 28 bytes are 16 of head and one full record of 12, where the length stands at 20 and the
        // offset at 24. The first record is taken, whatever its language.
        if (tag.startsWith("mluc") && tag.size() >= 28) {
            const qint64 records = be32(tag, 8);
            if (records < 1)
                return std::nullopt;
            const qint64 length = be32(tag, 20), at = be32(tag, 24);
            // The offset counts from the start of the tag, not of the profile. An odd length
            // cannot be UTF-16, and the loop below would read one byte past it.
            if (at + length > tag.size() || length % 2)
                return std::nullopt;
            QString text;
            // Two bytes make one UTF-16 unit, high byte first: 00 41 becomes A. Surrogate pairs
            // come through, as both halves are appended in order.
            for (qint64 j = 0; j < length; j += 2)
                text.append(QChar(char16_t(quint8(tag[at + j]) << 8 | quint8(tag[at + j + 1]))));
            text = text.section(QChar(0), 0, 0).trimmed();
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
        // A description in any other form ends the search; later entries are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ImageSource> ImageSource::open(const QString& filePath)
{
    RegularFile file;
    try {
        Exiv2::Image::AutoPtr image = openExiv2(filePath, file);
        if (!image.get())
            return std::nullopt;
        QFile pixels;
        // The format readers get a device of their own on the same file. If attaching fails, the
        // metadata is still read and just the colour format may be missing.
        const bool opened = file.attach(pixels);
        return fromImage(*image, opened ? &pixels : nullptr);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<ImageSource> ImageSource::open(const QByteArray& bytes)
{
    // The image is opened here without openExiv2(), so the library is prepared by a call of its
    // own, ahead of the first use.
    prepareExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        if (!image.get())
            return std::nullopt;
        // The buffer stands in for the file, so fromImage() can seek and read in both cases alike.
        QBuffer pixels;
        pixels.setData(bytes);
        pixels.open(QIODevice::ReadOnly);
        return fromImage(*image, &pixels);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace vt
