/*
 * Holds the list view's columns in one constant table and builds ordered lists and hash lookups
 * from it. A key's numeric value is its row index, which ties the table to the enum in the header.
 * The derived containers are function-local statics, filled on first use: allKeys feeds named,
 * which serves columnKey, while all feeds byID and defaultColumns. Two further functions take a
 * stored column list and return one in which retired identifiers are replaced by present columns.
 */
#include "library/MetaColumnTable.h"

#include <array>

namespace vt::MetaColumns {
namespace {

// Holds only literals, so the whole table can be constexpr. A new column needs an enumerator, a
// row at the same position and a higher columnCount. A surplus row fails to compile, but a lacking
// one would leave an empty row with a null identifier at the end.
struct Row {
    // Read as Latin-1, while the title is read as UTF-8, so an identifier has to stay plain ASCII
    // to come out the same everywhere.
    const char* id;
    const char* title;
    double width;
    bool visible;
};

// In the order of ColumnKey.
constexpr std::array<Row, columnCount> rows { {
    { "name", "File Name", 220, true },
    { "size", "File Size", 90, true },
    { "fileType", "File Type", 80, true },
    { "duration", "Duration", 80, true },
    { "artist", "Artist", 150, false },
    { "album", "Album", 150, false },
    { "track", "Track", 60, false },
    { "genre", "Genre", 110, false },
    { "width", "Width", 70, true },
    { "height", "Height", 70, true },
    { "pathName", "Pathname", 300, true },
    { "diskName", "Disk Name", 120, false },
    { "fileStatus", "File Status", 150, false },
    { "city", "City", 120, false },
    { "stateProvince", "State/Province", 120, false },
    { "country", "Country", 120, false },
    { "subLocation", "Sublocation", 140, false },
    { "locationShown", "Location Shown", 220, false },
    { "isoCountryCode", "ISO Country Code", 120, false },
    { "type", "Kind", 140, false },
    { "captureDate", "Capture Date", 190, false },
    { "captureUTC", "Capture Date (UTC)", 170, false },
    { "captureThisMac", "Capture Date (This Computer)", 170, false },
    { "timeSource", "Time Source", 120, false },
    { "offsetSource", "Offset Source", 170, false },
    { "locationOffset", "Location Offset", 120, false },
    { "thisMacOffset", "This Computer Offset", 120, false },
    { "dateCreated", "File Created", 190, false },
    { "dateModified", "File Modified", 190, false },
    { "make", "Make", 110, false },
    { "model", "Model", 140, false },
    { "sourceDevice", "Source Device", 180, false },
    { "lens", "Lens", 180, false },
    { "iso", "ISO Speed", 60, false },
    { "aperture", "Aperture", 80, false },
    { "shutter", "Shutter Speed", 100, false },
    { "focalLength", "Focal Length", 100, false },
    { "latitude", "Latitude", 100, false },
    { "longitude", "Longitude", 100, false },
    { "altitude", "Altitude", 90, false },
    { "title", "Title", 160, false },
    { "headline", "Headline", 180, false },
    { "rating", "Rating", 110, false },
    { "caption", "Description", 220, false },
    { "descriptionWriter", "Description Writer", 140, false },
    { "keywords", "Keywords", 180, false },
    { "people", "People", 180, false },
    { "scenes", "Scenes", 180, false },
    { "supplementalCategories", "Categories", 180, false },
    { "subjectCodes", "Subject Codes", 180, false },
    { "colorProfile", "Color Profile", 140, false },
    { "colorModel", "Color Space", 100, false },
    { "bitDepth", "Bit Depth", 80, false },
    { "hasAlpha", "Has Alpha", 80, false },
    { "dpi", "Resolution (DPI)", 60, false },
    { "creator", "Creator", 160, false },
    { "creatorTitle", "Job Title", 140, false },
    { "credit", "Credit Line", 140, false },
    { "source", "Source", 140, false },
    { "contact", "Contact", 140, false },
    { "address", "Creator Address", 180, false },
    { "postalCode", "Creator Postal Code", 100, false },
    { "email", "Creator Email", 180, false },
    { "phone", "Creator Phone", 130, false },
    { "website", "Creator Website", 180, false },
    { "copyrightNotice", "Copyright Notice", 200, false },
    { "rightsUsageTerms", "Rights Usage Terms", 200, false },
    { "url", "Copyright Info URL", 180, false },
    { "exposureProgram", "Exposure Program", 130, false },
    { "meteringMode", "Metering Mode", 120, false },
    { "flash", "Flash", 70, false },
    { "whiteBalance", "White Balance", 120, false },
    { "focalLength35mm", "Focal Length (35mm equiv.)", 170, false },
    { "lensSerial", "Lens Serial", 130, false },
    { "bodySerial", "Body Serial", 130, false },
    { "gpsDirection", "GPS Direction", 110, false },
    { "event", "Event", 140, false },
    { "status", "Status", 120, false },
    { "category", "Category", 80, false },
    { "intellectualGenre", "Intellectual Genre", 140, false },
    { "jobIdentifier", "Job Identifier", 120, false },
    { "instructions", "Instructions", 180, false },
    { "contactCity", "Creator City", 120, false },
    { "contactStateProvince", "Creator State/Province", 140, false },
    { "contactCountry", "Creator Country", 120, false },
    { "mediaType", "Media Type", 90, false },
    { "encoding", "Encoding", 120, false },
    { "dimensions", "Total Pixels", 110, false },
    { "compression", "Compression", 100, false },
    { "pages", "Pages", 60, false },
    { "thumbnailSize", "Thumbnail Size", 110, false },
    { "metadataSize", "Metadata Size", 110, false },
    { "annotationsSize", "Annotations Size", 120, false },
    { "annotated", "Annotated", 130, false },
    { "software", "Source Software", 140, false },
    { "frameRate", "Frame Rate", 80, false },
    { "audioCodec", "Audio Codec", 100, false },
    { "frames", "Frames", 60, false },
    { "loopCount", "Loop Count", 80, false },
    { "comment", "Comment", 200, false },
    { "orientation", "Orientation", 90, false },
    { "exposureBias", "Exposure Bias", 100, false },
    { "sensingMethod", "Sensing Method", 130, false },
    { "exifVersion", "Exif Version", 90, false },
    { "speed", "Speed", 90, false },
    { "gpsTimestamp", "GPS Timestamp", 170, false },
} };

const QString captureDateID = QStringLiteral("captureDate");
// Matches the captureDate row's default width, so a column created by mergeTimeColumns is as wide
// as one the user adds; keep the two equal.
constexpr double captureDateMinWidth = 190;

} // namespace

// Indexes the table directly, without a range check, so the key must be a real enumerator.
// ColumnKey::size has the value 1 and gives "size".
QString rawValue(ColumnKey key)
{
    return QString::fromLatin1(rows[std::size_t(key)].id);
}

std::optional<ColumnKey> columnKey(const QString& rawValue)
{
    // The match is exact and case-sensitive. Retired identifiers such as "location" have no row
    // and so give no key.
    const auto& keys = named();
    const auto found = keys.constFind(rawValue);
    if (found == keys.constEnd())
        return std::nullopt;
    return *found;
}

const QList<ColumnKey>& allKeys()
{
    // C++ runs the initializer of a local static once, even when several threads arrive together.
    // The other tables below rely on the same rule.
    static const QList<ColumnKey> keys = [] {
        QList<ColumnKey> list;
        // The cast relies on the enumerators running from 0 to columnCount - 1 without gaps or
        // explicit values.
        for (int i = 0; i < columnCount; ++i)
            list.append(ColumnKey(i));
        return list;
    }();
    return keys;
}

const QHash<QString, ColumnKey>& named()
{
    static const QHash<QString, ColumnKey> keys = [] {
        QHash<QString, ColumnKey> map;
        // Identifiers must be unique: a repeated one would replace the earlier key and make that
        // column unreachable by name.
        for (const ColumnKey key : allKeys())
            map.insert(rawValue(key), key);
        return map;
    }();
    return keys;
}

const QList<Def>& all()
{
    static const QList<Def> defs = [] {
        QList<Def> list;
        for (const Row& row : rows) {
            // The last two values are the same for each row: no column names another sort field,
            // and none is marked as never sorting.
            list.append(Def { QString::fromLatin1(row.id), QString::fromUtf8(row.title), row.visible,
                row.width, std::nullopt, false });
        }
        return list;
    }();
    return defs;
}

// A hash keeps no table order, so code that shows columns in sequence should walk all() and use
// this only to look one up.
const QHash<QString, Def>& byID()
{
    static const QHash<QString, Def> map = [] {
        QHash<QString, Def> defs;
        for (const Def& def : all())
            defs.insert(def.id, def);
        return defs;
    }();
    return map;
}

const QList<ListColumnSpec>& defaultColumns()
{
    static const QList<ListColumnSpec> specs = [] {
        QList<ListColumnSpec> list;
        // Walking all() keeps the table order. Seven rows are visible by default, from "name" at
        // 220 points to "pathName" at 300.
        for (const Def& def : all()) {
            if (def.defaultVisible)
                list.append(ListColumnSpec { def.id, def.defaultWidth });
        }
        return list;
    }();
    return specs;
}

const QSet<QString>& dateTimeColumns()
{
    // Kept by hand and not derived from the table, so a new date column has to be added here too.
    static const QSet<QString> ids { QStringLiteral("captureDate"), QStringLiteral("captureUTC"),
        QStringLiteral("captureThisMac"), QStringLiteral("dateCreated"), QStringLiteral("dateModified"),
        QStringLiteral("gpsTimestamp") };
    return ids;
}

const QSet<QString>& mergedIntoCaptureDate()
{
    // Neither identifier has a row in the table; they can come only from a stored column list,
    // where mergeTimeColumns replaces them.
    static const QSet<QString> ids { QStringLiteral("captureTime"), QStringLiteral("captureSubseconds") };
    return ids;
}

QList<ListColumnSpec> migrateLocation(const QList<ListColumnSpec>& specs)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].id == QLatin1String("location")) {
            index = i;
            break;
        }
    }
    // A list without the retired column comes back unchanged, so running the upgrade again does no
    // harm.
    if (index < 0)
        return specs;

    // Works on a copy; the caller's list is left as it was.
    QList<ListColumnSpec> result = specs;
    result.removeAt(index);
    // Collects what is left so that a coordinate column already in the list is neither doubled nor
    // moved: latitude, location becomes latitude, longitude.
    QSet<QString> remaining;
    for (const ListColumnSpec& spec : result)
        remaining.insert(spec.id);
    QList<ListColumnSpec> added;
    for (const ListColumnSpec& pair : { ListColumnSpec { QStringLiteral("latitude"), 100 },
             ListColumnSpec { QStringLiteral("longitude"), 100 } }) {
        if (!remaining.contains(pair.id))
            added.append(pair);
    }
    // After the removal the old index points at the next column, or at the end if "location" was
    // last. From name, location, size the index is 1, and the result is name, latitude, longitude,
    // size.
    const qsizetype at = std::min(index, result.size());
    for (qsizetype i = 0; i < added.size(); ++i)
        result.insert(at + i, added[i]);
    return result;
}

QList<ListColumnSpec> mergeTimeColumns(const QList<ListColumnSpec>& specs)
{
    // Looks through the whole list first, because a retired column may stand before the capture
    // date. Without this pass it would create a second capture-date column.
    bool hasCaptureDate = false;
    for (const ListColumnSpec& spec : specs)
        hasCaptureDate = hasCaptureDate || spec.id == captureDateID;

    QList<ListColumnSpec> result;
    // Each input column yields at most one output column, so the result never outgrows this.
    result.reserve(specs.size());
    for (const ListColumnSpec& spec : specs) {
        if (mergedIntoCaptureDate().contains(spec.id)) {
            // The first retired column gives its place to the new one and later ones vanish:
            // captureTime, name, captureSubseconds becomes captureDate, name. If a capture date
            // exists anywhere, the retired ones are just dropped.
            if (!hasCaptureDate) {
                result.append(ListColumnSpec { captureDateID, captureDateMinWidth });
                hasCaptureDate = true;
            }
        } else if (spec.id == captureDateID) {
            // An existing column keeps its place and is only ever widened: 150 becomes 190, while
            // 240 stays.
            result.append(ListColumnSpec {
                spec.id, spec.width < captureDateMinWidth ? captureDateMinWidth : spec.width });
        } else {
            result.append(spec);
        }
    }
    return result;
}

} // namespace vt::MetaColumns
