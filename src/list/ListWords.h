#pragma once

#include <QString>

namespace vt {

// The texts of the list view's column and sort menus.
namespace ListWords {

// The colour-label sort entry, which has no column.
QString label();

// Submenu titles.
QString datesAndTimes();
QString description();
QString locationAndGPS();
QString creatorAndContact();
QString rightsAndLegal();
QString camera();
QString fileAndMedia();
QString colorAndDisplay();
QString audio();

} // namespace ListWords
} // namespace vt
