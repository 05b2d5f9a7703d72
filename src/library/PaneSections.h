#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vt {

// The info pane's nine sections. Their titles also name the sections in the
// set a catalog stores open, so they are the catalog's data as much as texts.
namespace PaneSections {

QString mediaInfo();
QString photoExif();
QString annotations();
QString people();
QString keywords();
QString categories();
QString scenes();
QString subjectCodes();
QString description();

// The titles in pane order, and as the set a catalog starts with (every
// section open).
const QStringList& sectionTitles();
const QSet<QString>& allSectionTitles();

} // namespace PaneSections
} // namespace vt
