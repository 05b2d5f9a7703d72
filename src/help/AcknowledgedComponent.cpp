#include "help/AcknowledgedComponent.h"

#include "help/LicenseText.h"

namespace vt {
namespace {

// A library of the desktop whose licence comes from its Debian copyright file.
AcknowledgedComponent library(
    const QString& id, const QString& name, const QString& byline, const QString& site)
{
    const QString file = QStringLiteral("Licenses/") + name + QStringLiteral(".txt");
    return { id, name, byline, site, QUrl(QStringLiteral("https://") + site),
        name + QStringLiteral(" License"), [file] { return LicenseText::bundledFile(file); } };
}

QList<AcknowledgedComponent> make()
{
    QList<AcknowledgedComponent> list;
    list.append({ QStringLiteral("exiftool"), QStringLiteral("ExifTool"), QStringLiteral("by Phil Harvey"),
        QStringLiteral("exiftool.org"), QUrl(QStringLiteral("https://exiftool.org")),
        QStringLiteral("ExifTool License"), [] {
            return LicenseText::bundledFile(QStringLiteral("Perl Artistic License.txt"))
                + QStringLiteral("\n\n")
                + LicenseText::readmeSection(
                    QStringLiteral("ExifTool/README"), QStringLiteral("COPYRIGHT AND LICENSE"));
        } });
    list.append({ QStringLiteral("timezonemap"), QStringLiteral("Time Zone Map"),
        QStringLiteral(
            "Contains information from timezone-boundary-builder, which is made available here under the "
            "Open Database License (ODbL).\n\u00A9 OpenStreetMap contributors and the contributors of "
            "timezone-boundary-builder"),
        QStringLiteral("timezone-boundary-builder"),
        QUrl(QStringLiteral("https://github.com/evansiroky/timezone-boundary-builder")),
        QStringLiteral("Time Zone Map License"),
        [] { return LicenseText::bundledFile(QStringLiteral("TimeZoneData/MAP-LICENSE.txt")); } });
    list.append({ QStringLiteral("zonedetect"), QStringLiteral("ZoneDetect"),
        QStringLiteral("by Bertold Van den Bergh"), QStringLiteral("github.com/BertoldVdb/ZoneDetect"),
        QUrl(QStringLiteral("https://github.com/BertoldVdb/ZoneDetect")),
        QStringLiteral("ZoneDetect License"),
        [] { return LicenseText::bundledFile(QStringLiteral("TimeZoneData/ZoneDetect-LICENSE.txt")); } });
    list.append({ QStringLiteral("tzdb"), QStringLiteral("Time Zone Database"), QStringLiteral("by IANA"),
        QStringLiteral("iana.org/time-zones"), QUrl(QStringLiteral("https://www.iana.org/time-zones")),
        QStringLiteral("Time Zone Database"),
        [] { return LicenseText::bundledFile(QStringLiteral("TimeZoneData/RULES-LICENSE.txt")); } });
    list.append({ QStringLiteral("basemap"), QStringLiteral("Base Map"),
        QStringLiteral(
            "Made with Natural Earth\nworld-atlas by Michael Bostock\nGSHHG by Paul Wessel and Walter H. F. "
            "Smith (LGPL)\nPlace names from GeoNames (CC BY 4.0)"),
        QStringLiteral("naturalearthdata.com"), QUrl(QStringLiteral("https://www.naturalearthdata.com")),
        QStringLiteral("Base Map License"),
        [] { return LicenseText::bundledFile(QStringLiteral("BaseMap/BASEMAP-LICENSE.txt")); } });
    // The libraries the application is built on, as Debian ships them.
    list.append(library(QStringLiteral("qt"), QStringLiteral("Qt"), QStringLiteral("by The Qt Company"),
        QStringLiteral("qt.io")));
    list.append(library(QStringLiteral("exiv2"), QStringLiteral("Exiv2"),
        QStringLiteral("by the Exiv2 authors"), QStringLiteral("exiv2.org")));
    list.append(library(QStringLiteral("ffmpeg"), QStringLiteral("FFmpeg"),
        QStringLiteral("by the FFmpeg developers"), QStringLiteral("ffmpeg.org")));
    list.append(library(QStringLiteral("libheif"), QStringLiteral("libheif"),
        QStringLiteral("by struktur AG"), QStringLiteral("github.com/strukturag/libheif")));
    list.append(library(QStringLiteral("taglib"), QStringLiteral("TagLib"),
        QStringLiteral("by the TagLib authors"), QStringLiteral("taglib.org")));
    list.append(library(QStringLiteral("libjpeg-turbo"), QStringLiteral("libjpeg-turbo"),
        QStringLiteral("by the libjpeg-turbo Project"), QStringLiteral("libjpeg-turbo.org")));
    list.append(library(QStringLiteral("zlib"), QStringLiteral("zlib"),
        QStringLiteral("by Jean-loup Gailly and Mark Adler"), QStringLiteral("zlib.net")));
    return list;
}

} // namespace

const QList<AcknowledgedComponent>& AcknowledgedComponent::all()
{
    static const QList<AcknowledgedComponent> list = make();
    return list;
}

const AcknowledgedComponent* AcknowledgedComponent::find(const QString& id)
{
    for (const AcknowledgedComponent& component : all()) {
        if (component.id == id)
            return &component;
    }
    return nullptr;
}

} // namespace vt
