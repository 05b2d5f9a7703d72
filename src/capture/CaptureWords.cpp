/*
 * Supplies the fixed English wording for capture times, offsets, date rows and GPS judgements.
 * Most functions return one literal; a few set the caller's text into a sentence, and the note
 * about estimated zones also chooses between two wordings. Some texts replace a whole value, while
 * the suffixes are made to be joined to one. No state is kept, so any thread may call these.
 */
#include "capture/CaptureWords.h"

namespace vt::CaptureWords {

QString deviceClock()
{
    return QStringLiteral("Device Clock");
}
QString gpsClock()
{
    return QStringLiteral("GPS Clock");
}
QString movieDateMaybeConverted()
{
    return QStringLiteral("Movie date (may be when the file was converted)");
}

QString offsetTag()
{
    return QStringLiteral("Device Offset Data Tag");
}
QString offsetMakerNotes()
{
    return QStringLiteral("Camera maker\u2019s notes");
}
QString offsetGPS()
{
    return QStringLiteral("GPS");
}
// Same words as geotagNotTrusted(), but this one names an offset source and the other fills a row;
// a change here leaves the row as it was.
QString offsetNotTrusted()
{
    return QStringLiteral("Geotag not trusted");
}
QString offsetInvalid()
{
    return QStringLiteral("Invalid geotag");
}
QString offsetNotRecorded()
{
    return QStringLiteral("Not recorded");
}

QString writtenByEditingApp(const QString& offset, const QString& software)
{
    // The offset is placed as given, with no check for empty text: "+02:00" and "Name" give
    // "+02:00: written by an editing app (Name)".
    return offset + QStringLiteral(": written by an editing app (") + software + QLatin1Char(')');
}

QString writtenByExportingApp(const QString& offset, const QString& sourceLabel)
{
    return offset + QStringLiteral(": written by the app that exported it (") + sourceLabel
        + QLatin1Char(')');
}

QString unknownField()
{
    return QStringLiteral("unknown field");
}

QString locationRow()
{
    return QStringLiteral("Location");
}
QString utcRow()
{
    return QStringLiteral("UTC");
}
QString thisMacRow()
{
    return QStringLiteral("This Computer");
}
QString locationOffsetRow()
{
    return QStringLiteral("Location Offset");
}
QString thisMacOffsetRow()
{
    return QStringLiteral("This Computer Offset");
}
QString invalidGeotag()
{
    return QStringLiteral("Invalid geotag");
}
// The suffixes begin with a space because they are appended straight to a formatted time.
QString invalidGeotagSuffix()
{
    return QStringLiteral(" (invalid geotag)");
}
QString geotagNotTrusted()
{
    return QStringLiteral("Geotag not trusted");
}
QString geotagNotTrustedSuffix()
{
    return QStringLiteral(" (geotag not trusted)");
}
// Names the offset because it can stand in a row for a time; notRecordedOffsetRow() is shorter, as
// its row label already says "Offset".
QString offsetNotRecordedRow()
{
    return QStringLiteral("Offset not recorded");
}
QString offsetNotRecordedSuffix()
{
    return QStringLiteral(" (offset not recorded)");
}
QString notRecordedOffsetRow()
{
    return QStringLiteral("Not recorded");
}

// For moments whose time itself is from GPS, so it asks to check the timestamp as well as the
// coordinates.
QString gpsTimeCaution()
{
    return QStringLiteral("Capture time and time zone offset are derived from the GPS data in the file. "
                          "Verify the GPS coordinates and timestamp are correct.");
}

// For a time from the device's clock with only the offset taken from the position.
QString gpsOffsetCaution()
{
    return QStringLiteral("The time zone offset is derived from the GPS position in the file; the capture "
                          "time comes from the device\u2019s clock. Verify both are correct.");
}

QString seaNote(const QString& offsetText)
{
    QString note
        = QStringLiteral("Estimated time zone: no official time zone is recorded for this position, so ");
    // With "UTC+02:00" the sentence runs "so UTC+02:00 was estimated from the longitude."; with
    // empty text it runs "so the time zone was estimated from the longitude." The leading spaces
    // of the later pieces keep the words apart.
    note += offsetText.isEmpty() ? QStringLiteral("the time zone was") : offsetText + QStringLiteral(" was");
    note += QStringLiteral(" estimated from the longitude.");
    note += QStringLiteral(" The device's clock may have been set to a different time zone.");
    return note;
}

QString replacedByExportTime()
{
    return QStringLiteral("Replaced by export time (converted file)");
}

QString userSetTrusted()
{
    return QStringLiteral("User Set as Trusted");
}
QString userSetNotTrusted()
{
    return QStringLiteral("User Set as Not Trusted");
}
QString addedLater()
{
    return QStringLiteral("Added later");
}
QString addedByHand()
{
    return QStringLiteral("Added by hand");
}
QString addedLaterByAnotherApp()
{
    return QStringLiteral("Added later by another app");
}

QString fixFlaggedTooltip(const QString& source)
{
    // The source goes inside the parentheses unchanged, so an empty one would leave them empty.
    return QStringLiteral("The camera flagged this GPS fix as invalid (") + source + QStringLiteral(").");
}

QString gpsStatus()
{
    return QStringLiteral("GPS status");
}
QString ignoresNoFixFlag()
{
    return QStringLiteral("Ignores this device\u2019s \u201Cno fix\u201D flag");
}

QString deviceColumn()
{
    return QStringLiteral("Device");
}

} // namespace vt::CaptureWords
