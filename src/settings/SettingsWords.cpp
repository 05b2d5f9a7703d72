#include "settings/SettingsWords.h"

namespace vt::SettingsWords {

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

QString windowTitle()
{
    return s("Settings");
}

QString catalogsHeading()
{
    return s("Catalogs");
}
QString reopenBox()
{
    return s("Reopen catalogs that were open when you quit");
}
QString reopenNote()
{
    return s("Hold Shift while Vantorelle starts to skip this once.");
}
QString updatesHeading()
{
    return s("Updates");
}
QString updatesBox()
{
    return s("Check for updates automatically");
}
QString updatesNote()
{
    return s("About once a day. Vantorelle ▸ Check for Updates… checks now.");
}
QString warningsHeading()
{
    return s("Warnings");
}
QString warningsNote()
{
    return s("Show all messages you turned off with “Do not show this message again”.");
}
QString resetWarningsButton()
{
    return s("Reset Warnings");
}
QString resetWarningsQuestion()
{
    return s("Show all warnings again?");
}
QString resetButton()
{
    return s("Reset");
}
QString cancelButton()
{
    return s("Cancel");
}

QString cannotCheckMessage()
{
    return s("Vantorelle cannot check for updates yet.");
}
QString cannotCheckInformative()
{
    return s("This copy of Vantorelle does not have its update address yet. It is added before Vantorelle is "
             "released.");
}
QString newerMessage(const QString& version)
{
    return s("Vantorelle %1 is available.").arg(version);
}
QString newerInformative(const QString& current)
{
    return s("You have version %1. Install the new version with your system’s package manager; Vantorelle "
             "does not download or install updates itself.")
        .arg(current);
}
QString upToDateMessage()
{
    return s("Vantorelle is up to date.");
}
QString upToDateInformative(const QString& current)
{
    return s("Version %1 is the newest version available.").arg(current);
}
QString checkFailedMessage()
{
    return s("Could not check for updates");
}
QString checkFailedInformative(const QString& problem)
{
    return problem + s(" Nothing was changed.");
}
QString feedNotReached(const QString& networkError)
{
    return s("The update address could not be reached (%1).").arg(networkError);
}
QString feedTookTooLong()
{
    return s("it took too long to answer");
}
QString feedRedirectRefused()
{
    return s("it redirected to a less secure address");
}
QString feedTooManyRedirects()
{
    return s("it redirected too many times");
}
QString feedServerAnswered(int status)
{
    return s("the server answered %1").arg(status);
}
QString feedTooLarge()
{
    return s("The update address sent more than an update notice, so it was ignored.");
}
QString feedUnreadable()
{
    return s("The update notice could not be read.");
}
QString feedBadSignature()
{
    return s("The update notice is not signed with this copy’s update key, so it was ignored.");
}
QString feedNoVersion()
{
    return s("The update notice does not name a version.");
}

QString addingHeading()
{
    return s("When you add files or folders, add these kinds:");
}
QString addingNote()
{
    return s(
        "Files of types turned off here are skipped when adding; Window ▸ Files That Cannot Be Added lists "
        "them. Items already in a catalog are not affected.");
}

QString unitsNote()
{
    return s(
        "Choose how distances, speeds and altitudes are shown. Files and catalogs are not changed. Until you "
        "choose, your computer’s region is used. Values with no unit in the file are marked “(assumed)”.");
}
QString distanceLabel()
{
    return s("Distance:");
}
QString speedLabel()
{
    return s("Speed:");
}
QString altitudeLabel()
{
    return s("Altitude:");
}
QString matchRegionButton()
{
    return s("Match My Computer’s Region");
}
QString directionNote()
{
    return s("Direction is shown as the photo recorded it: °T (true north) or °M (magnetic north). That is a "
             "property of the data, not a display choice, so there is no setting for it.");
}

QString unitTitle(DistanceDisplayUnit unit)
{
    switch (unit) {
    case DistanceDisplayUnit::metric:
        return s("Kilometers and meters (km, m)");
    case DistanceDisplayUnit::imperial:
        return s("Miles and feet (mi, ft)");
    case DistanceDisplayUnit::nautical:
        return s("Nautical miles and feet (nmi, ft)");
    }
    return {};
}

QString unitTitle(GPSSpeedDisplayUnit unit)
{
    switch (unit) {
    case GPSSpeedDisplayUnit::kmh:
        return s("Kilometers per hour (km/h)");
    case GPSSpeedDisplayUnit::mph:
        return s("Miles per hour (mph)");
    case GPSSpeedDisplayUnit::knots:
        return s("Knots (kts)");
    case GPSSpeedDisplayUnit::ms:
        return s("Meters per second (m/s)");
    case GPSSpeedDisplayUnit::ftmin:
        return s("Feet per minute (ft/min)");
    }
    return {};
}

QString unitTitle(GPSAltitudeDisplayUnit unit)
{
    switch (unit) {
    case GPSAltitudeDisplayUnit::metres:
        return s("Meters (m)");
    case GPSAltitudeDisplayUnit::feet:
        return s("Feet (ft)");
    }
    return {};
}

QString gridNote()
{
    return s("Defaults for new catalogs. To change one catalog, use View ▸ Tile Details and View ▸ Tile Text "
             "Size.");
}
QString gridHeading()
{
    return s("Show under each tile:");
}
QString gridLimitNote()
{
    return s("Up to 4 details.");
}
QString locationBadgeBox()
{
    return s("Show Location Badge when an item has GPS coordinates");
}
QString clockBadgeBox()
{
    return s("Show Clock Badge when the capture time is uncertain");
}
QString catalogOnlyBadgeBox()
{
    return s("Show Catalog Only Badge when changes cannot be written to the file");
}
QString textSizeLabel()
{
    return s("Text size:");
}
QString textSizeNote()
{
    return s("Large and Extra Large make the smallest tile size bigger, so names stay readable.");
}

QString mapWindowsLabel()
{
    return s("Map windows:");
}
QString oneMapForAll()
{
    return s("One map for all catalogs");
}
QString mapForEach()
{
    return s("A map for each catalog");
}
QString mapWindowsNote()
{
    return s("Changing this closes the open map and reopens it for the catalog window in front.");
}
QString mapStyleLabel()
{
    return s("Map style:");
}
QString mapStyleNote()
{
    return s("Also in View ▸ Map Style");
}
QString pinThumbnailsLabel()
{
    return s("Pin thumbnails:");
}
QString abovePin()
{
    return s("Above the pin");
}
QString belowPin()
{
    return s("Below the pin");
}
QString scaleBarLabel()
{
    return s("Scale bar:");
}
QString scaleBarBox()
{
    return s("Show the distance scale");
}
QString farPinHeading()
{
    return s("Moving to a far-off pin");
}
QString browseLabel()
{
    return s("When you browse:");
}
QString slideshowLabel()
{
    return s("In a slideshow:");
}
QString slideshowTravelNote()
{
    return s("Also in Slideshow Settings");
}
QString nearbyPinNote()
{
    return s("A nearby pin is always reached with a smooth pan.");
}
QString loupeHeading()
{
    return s("Loupe");
}
QString loupeLabel()
{
    return s("Loupe:");
}
QString loupeBox()
{
    return s("Show the loupe on the map");
}
QString loupeNote()
{
    return s("Also in the View menu");
}
QString zoomPanelLabel()
{
    return s("Zoom panel:");
}
QString zoomPanelBox()
{
    return s("Show the loupe zoom panel");
}

QString mapStyleTitle(const QString& raw)
{
    if (raw == QLatin1String("standardDark"))
        return s("Standard (Dark)");
    if (raw == QLatin1String("satellite"))
        return s("Satellite");
    if (raw == QLatin1String("hybrid"))
        return s("Hybrid");
    return s("Standard (Light)");
}

QString travelTitle(const QString& raw)
{
    if (raw == QLatin1String("fly"))
        return s("Fly (pan across)");
    if (raw == QLatin1String("hop"))
        return s("Hop (out-and-in)");
    if (raw == QLatin1String("ballistic"))
        return s("Ballistic (arc over)");
    return s("Cut (instant)");
}

QString devicesHeading()
{
    return s("Trust GPS data from these devices");
}
QString devicesNote()
{
    return s(
        "Vantorelle uses GPS positions and times from checked devices. Uncheck a device whose GPS data is "
        "unreliable.");
}
QString devicesSearch()
{
    return s("Search");
}
QString removeFromList()
{
    return s("Remove from List");
}
QString resetToDefault()
{
    return s("Reset to Default");
}

QString rulesHeading()
{
    return s("Time Zone Rules");
}
QString mapHeading()
{
    return s("Time Zone Regions Map");
}
QString regionsNote()
{
    return s(
        "Vantorelle uses this map with an item’s GPS position to find the time zone where it was captured.");
}
QString cautionHelp()
{
    return s("About times derived from GPS");
}
QString cautionText()
{
    return s(
        "The time zone offset is derived from the GPS position in the file. Verify the GPS coordinates are "
        "correct.");
}
QString checkNow()
{
    return s("Check Now");
}
QString checkNote()
{
    return s("Checking needs an internet connection.");
}

QString vocabularyNote()
{
    return s(
        "These are your saved autocomplete suggestions. Editing here changes what Vantorelle suggests as you "
        "type. It does not change existing photos.");
}
QString fieldLabel()
{
    return s("Field:");
}
QString entryCount(qsizetype shown, qsizetype total, const QString& filter)
{
    const QString entries
        = total == 1 ? s("%1 entry").arg(qint64(total)) : s("%1 entries").arg(qint64(total));
    if (!filter.isEmpty())
        return s("%1 of ").arg(qint64(shown)) + entries;
    return entries;
}
QString filterPlaceholder()
{
    return s("Find an entry…");
}
QString vocabularyEmpty()
{
    return s(
        "No saved suggestions for this field yet. Values join automatically as you tag photos or as files "
        "are imported.");
}
QString editHelp()
{
    return s("Edit spelling or capitalization");
}
QString deleteHelp()
{
    return s("Delete: stop suggesting this; tagged items keep it");
}
QString saveButton()
{
    return s("Save");
}

} // namespace vt::SettingsWords
