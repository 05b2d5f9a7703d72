#pragma once

#include "capture/UnitsPrefs.h"

#include <QString>

namespace vt {

// The texts of the Settings window and of the update checks.
namespace SettingsWords {

QString windowTitle(); // "Settings"

// General
QString catalogsHeading();
QString reopenBox();
QString reopenNote();
QString updatesHeading();
QString updatesBox();
QString updatesNote();
QString warningsHeading();
QString warningsNote();
QString resetWarningsButton();
QString resetWarningsQuestion();
QString resetButton();
QString cancelButton();

// Updates
QString cannotCheckMessage();
QString cannotCheckInformative();
QString newerMessage(const QString& version);
QString newerInformative(const QString& current);
QString upToDateMessage();
QString upToDateInformative(const QString& current);
QString checkFailedMessage();
QString checkFailedInformative(const QString& problem);
QString feedNotReached(const QString& networkError);
// Why an address was not reached, as feedNotReached puts it in parentheses.
QString feedTookTooLong();
QString feedRedirectRefused();
QString feedTooManyRedirects();
QString feedServerAnswered(int status);
QString feedTooLarge();
QString feedUnreadable();
QString feedBadSignature();
QString feedNoVersion();

// File Types
QString addingHeading();
QString addingNote();

// Units
QString unitsNote();
QString distanceLabel();
QString speedLabel();
QString altitudeLabel();
QString matchRegionButton();
QString directionNote();
QString unitTitle(DistanceDisplayUnit unit);
QString unitTitle(GPSSpeedDisplayUnit unit);
QString unitTitle(GPSAltitudeDisplayUnit unit);

// Grid
QString gridNote();
QString gridHeading();
QString gridLimitNote();
QString locationBadgeBox();
QString clockBadgeBox();
QString catalogOnlyBadgeBox();
QString textSizeLabel();
QString textSizeNote();

// Map
QString mapWindowsLabel();
QString oneMapForAll();
QString mapForEach();
QString mapWindowsNote();
QString mapStyleLabel();
QString mapStyleNote();
QString pinThumbnailsLabel();
QString abovePin();
QString belowPin();
QString scaleBarLabel();
QString scaleBarBox();
QString farPinHeading();
QString browseLabel();
QString slideshowLabel();
QString slideshowTravelNote();
QString nearbyPinNote();
QString loupeHeading();
QString loupeLabel();
QString loupeBox();
QString loupeNote();
QString zoomPanelLabel();
QString zoomPanelBox();
// The label of a map style or travel style raw text.
QString mapStyleTitle(const QString& raw);
QString travelTitle(const QString& raw);

// GPS Devices
QString devicesHeading();
QString devicesNote();
QString devicesSearch();
QString removeFromList();
QString resetToDefault();

// Time Zones
QString rulesHeading();
QString mapHeading();
QString regionsNote();
QString cautionHelp();
QString cautionText();
QString checkNow();
QString checkNote();

// Vocabulary
QString vocabularyNote();
QString fieldLabel();
// "3 of 41 entries" while filtering (the untrimmed filter decides), else
// "41 entries"; the noun follows the total ("1 entry", "0 of 1 entry").
QString entryCount(qsizetype shown, qsizetype total, const QString& filter);
QString filterPlaceholder();
QString vocabularyEmpty();
QString editHelp();
QString deleteHelp();
QString saveButton();

} // namespace SettingsWords
} // namespace vt
