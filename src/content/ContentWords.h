#pragma once

#include <QString>

namespace vt {

// The texts of a catalog window's content: empty states, drops, the toolbar.
namespace ContentWords {

QString startCatalog();
QString nothingFound();
QString scanning();
QString found(const QString& formattedCount);
QString allLabelsHidden();
QString noLabelMatch();
QString droppedItems();
QString items(qsizetype count);

// Toolbar help texts and titles.
QString gridView();
QString listView();
QString mediaView();
QString sortBy();
QString sortByField(const QString& title);
QString ascending();
QString descending();
QString findPrefix();
QString findReminderHelp();
QString startSlideshow();
QString pauseSlideshow();
QString resumeSlideshow();
QString slideshowPreferences();
QString muteGridVideo();
QString unmuteGridVideo();
QString gridVideoVolume();
QString thumbnailSize();
QString sizeLabel(const QString& pixels);
QString pixels(qint64 size);
QString swatchHelp();

} // namespace ContentWords
} // namespace vt
