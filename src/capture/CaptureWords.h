#pragma once

#include <QString>

namespace vt {

// The user texts of capture times and GPS judgements.
namespace CaptureWords {

// Where a capture time came from.
QString deviceClock();
QString gpsClock();
QString movieDateMaybeConverted();

// Where a capture offset came from, or why there is none.
QString offsetTag();
QString offsetMakerNotes();
QString offsetGPS();
QString offsetNotTrusted();
QString offsetInvalid();
QString offsetNotRecorded();

// A recorded offset set aside.
QString writtenByEditingApp(const QString& offset, const QString& software);
QString writtenByExportingApp(const QString& offset, const QString& sourceLabel);
QString unknownField();

// The rows of the date block.
QString locationRow();
QString utcRow();
QString thisMacRow();
QString locationOffsetRow();
QString thisMacOffsetRow();
QString invalidGeotag(); // whole-row and offset-row text
QString invalidGeotagSuffix();
QString geotagNotTrusted();
QString geotagNotTrustedSuffix();
QString offsetNotRecordedRow();
QString offsetNotRecordedSuffix();
QString notRecordedOffsetRow();

QString gpsTimeCaution();
QString gpsOffsetCaution();
// The estimated zone of a position at sea; `offset` empty when unknown.
QString seaNote(const QString& offsetText);

QString replacedByExportTime();

// The GPS trust field of the info pane.
QString userSetTrusted();
QString userSetNotTrusted();
QString addedLater();
QString addedByHand();
QString addedLaterByAnotherApp();

// The camera's no-fix flag.
QString fixFlaggedTooltip(const QString& source);
QString gpsStatus();
QString ignoresNoFixFlag();

// The devices table.
QString deviceColumn();

} // namespace CaptureWords
} // namespace vt
