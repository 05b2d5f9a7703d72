#include "list/ColumnMenuLayout.h"

#include "library/SortField.h"
#include "list/ListWords.h"
#include "list/MetaColumns.h"

namespace vt::ColumnMenuLayout {
namespace {

QStringList ids(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

// In the sort kind only the identifiers of sort fields stay.
bool stays(Kind kind, const QString& id)
{
    if (kind == Kind::columnMenu)
        return true;
    return SortFields::fromRawValue(id).has_value() && !neverInSortMenus().contains(id);
}

} // namespace

const QList<QStringList>& topLevel()
{
    static const QList<QStringList> table {
        ids({ "name", "type", "size", "dimensions", "duration" }),
        ids({ "captureDate", "dateModified" }),
        ids({ "rating", "title", "caption", "keywords", "people" }),
        ids({ "city", "stateProvince", "country" }),
    };
    return table;
}

const QList<Submenu>& submenuDefs()
{
    static const QList<Submenu> table {
        { ListWords::datesAndTimes(),
            ids({ "captureDate", "captureUTC", "captureThisMac", "locationOffset", "thisMacOffset",
                "timeSource", "offsetSource", "dateCreated", "dateModified", "gpsTimestamp", "annotated" }) },
        { ListWords::description(),
            ids({ "rating", "title", "headline", "caption", "descriptionWriter", "keywords", "people",
                "scenes", "category", "supplementalCategories", "subjectCodes", "intellectualGenre", "event",
                "status", "instructions", "jobIdentifier" }) },
        { ListWords::locationAndGPS(),
            ids({ "city", "stateProvince", "country", "subLocation", "isoCountryCode", "locationShown",
                "latitude", "longitude", "altitude", "gpsDirection", "speed" }) },
        { ListWords::creatorAndContact(),
            ids({ "creator", "creatorTitle", "credit", "source", "contact", "address", "contactCity",
                "contactStateProvince", "postalCode", "contactCountry", "email", "phone", "website" }) },
        { ListWords::rightsAndLegal(), ids({ "copyrightNotice", "rightsUsageTerms", "url" }) },
        { ListWords::camera(),
            ids({ "make", "model", "sourceDevice", "lens", "lensSerial", "bodySerial", "iso", "aperture",
                "shutter", "focalLength", "focalLength35mm", "exposureBias", "exposureProgram",
                "meteringMode", "flash", "whiteBalance", "sensingMethod", "exifVersion" }) },
        { ListWords::fileAndMedia(),
            ids({ "name", "type", "fileType", "mediaType", "encoding", "size", "width", "height",
                "dimensions", "duration", "frameRate", "frames", "loopCount", "comment", "audioCodec",
                "orientation", "pages", "compression", "pathName", "diskName", "fileStatus", "software",
                "thumbnailSize", "metadataSize", "annotationsSize" }) },
        { ListWords::colorAndDisplay(),
            ids({ "colorModel", "colorProfile", "bitDepth", "dpi", "hasAlpha" }) },
        { ListWords::audio(), ids({ "artist", "album", "track", "genre", "duration" }) },
    };
    return table;
}

const QHash<QString, QStringList>& sortOnlyAfter()
{
    static const QHash<QString, QStringList> table { { QStringLiteral("rating"), ids({ "label" }) } };
    return table;
}

const QHash<QString, QStringList>& sortOnlyLeading()
{
    static const QHash<QString, QStringList> table { { ListWords::description(), ids({ "label" }) } };
    return table;
}

const QSet<QString>& neverInSortMenus()
{
    static const QSet<QString> table { QStringLiteral("captureTime"), QStringLiteral("captureSubseconds") };
    return table;
}

QString entryTitle(const QString& id)
{
    if (id == QLatin1String("label"))
        return ListWords::label();
    const auto& defs = MetaColumns::byID();
    const auto found = defs.constFind(id);
    return found == defs.constEnd() ? id : found->title;
}

QList<QStringList> sections(Kind kind)
{
    QList<QStringList> result;
    for (const QStringList& section : topLevel()) {
        QStringList entries;
        for (const QString& id : section) {
            QStringList expanded { id };
            if (kind == Kind::sortMenu)
                expanded += sortOnlyAfter().value(id);
            for (const QString& entry : expanded) {
                if (stays(kind, entry))
                    entries.append(entry);
            }
        }
        if (!entries.isEmpty())
            result.append(entries);
    }
    return result;
}

QList<Submenu> submenus(Kind kind)
{
    QList<Submenu> result;
    for (const Submenu& def : submenuDefs()) {
        // The leading sort-only entries are taken as they are.
        Submenu submenu { def.title,
            kind == Kind::sortMenu ? sortOnlyLeading().value(def.title) : QStringList() };
        for (const QString& id : def.ids) {
            if (stays(kind, id))
                submenu.ids.append(id);
        }
        if (!submenu.ids.isEmpty())
            result.append(submenu);
    }
    return result;
}

} // namespace vt::ColumnMenuLayout
