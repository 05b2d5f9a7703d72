/*
 * Translates sort keys to and from their stored texts by way of one table indexed by the enum's
 * number. The list of cases and the reverse look-up are each built once, on first use, by counting
 * through that table's range. A separate rule folds two capture time keys into the capture date.
 */
#include "library/SortField.h"

#include <QHash>

namespace vt::SortFields {

namespace {

// Row n is the text of the key whose enum value is n, so both lists must change together and in
// the same order. A row out of place would give a key another key's stored text, and a row too few
// would leave a null pointer at the end.
const char* const kRawValues[kCount] = {
    "name",
    "dateCreated",
    "dateModified",
    "size",
    "type",
    "pathName",
    "diskName",
    "fileType",
    "width",
    "height",
    "duration",
    "captureDate",
    "make",
    "model",
    "sourceDevice",
    "lens",
    "iso",
    "aperture",
    "shutter",
    "focalLength",
    "focalLength35mm",
    "orientation",
    "exposureProgram",
    "meteringMode",
    "flash",
    "whiteBalance",
    "lensSerial",
    "bodySerial",
    "software",
    "latitude",
    "longitude",
    "altitude",
    "gpsDirection",
    "speed",
    "gpsTimestamp",
    "colorProfile",
    "colorModel",
    "bitDepth",
    "hasAlpha",
    "dpi",
    "title",
    "caption",
    "keywords",
    "creator",
    "creatorTitle",
    "credit",
    "source",
    "contact",
    "address",
    "city",
    "stateProvince",
    "postalCode",
    "country",
    "email",
    "phone",
    "website",
    "copyrightNotice",
    "rightsUsageTerms",
    "headline",
    "people",
    "scenes",
    "supplementalCategories",
    "subjectCodes",
    "label",
    "rating",
    "event",
    "status",
    "category",
    "subLocation",
    "isoCountryCode",
    "intellectualGenre",
    "jobIdentifier",
    "instructions",
    "descriptionWriter",
    "url",
    "contactCity",
    "contactStateProvince",
    "contactCountry",
    "mediaType",
    "exposureBias",
    "sensingMethod",
    "exifVersion",
    "annotated",
    "captureTime",
    "captureSubseconds",
    "encoding",
    "dimensions",
    "locationShown",
    "fileStatus",
    "artist",
    "album",
    "track",
    "genre",
    "frameRate",
    "audioCodec",
    "frames",
    "loopCount",
    "comment",
    "captureUTC",
    "captureThisMac",
    "timeSource",
    "offsetSource",
};

} // namespace

const QList<SortField>& allCases()
{
    // The numbers 0 to kCount - 1 are cast straight to keys, which holds only while the enum
    // assigns no values of its own.
    static const QList<SortField> cases = [] {
        QList<SortField> list;
        for (int i = 0; i < kCount; ++i)
            list.append(SortField(i));
        return list;
    }();
    return cases;
}

QString rawValue(SortField field)
{
    return QString::fromLatin1(kRawValues[int(field)]);
}

std::optional<SortField> fromRawValue(const QString& raw)
{
    static const QHash<QString, SortField> byRaw = [] {
        QHash<QString, SortField> map;
        for (int i = 0; i < kCount; ++i)
            map.insert(QString::fromLatin1(kRawValues[i]), SortField(i));
        return map;
    }();
    // The match is exact and case-sensitive: "iso" finds a key, "ISO" gives none.
    const auto it = byRaw.constFind(raw);
    if (it == byRaw.constEnd())
        return std::nullopt;
    return *it;
}

SortField mergedTimeSort(SortField field)
{
    if (field == SortField::captureTime || field == SortField::captureSubseconds)
        return SortField::captureDate;
    return field;
}

} // namespace vt::SortFields
