/*
 * Builds the user-visible texts of the content area, so that wording is changed in one place. The
 * functions keep no state; those with a parameter join it to fixed words, and the caller is
 * responsible for any formatting of text it passes in.
 */
#include "content/ContentWords.h"

namespace vt::ContentWords {

namespace {

QString s(const char* text)
{
    // The literals hold characters outside ASCII, such as the ellipsis and the menu arrow, so they
    // must be decoded as UTF-8.
    return QString::fromUtf8(text);
}

} // namespace

QString startCatalog()
{
    return s("To start a catalog, drag photos here or choose File ▸ Choose Folder…");
}

QString nothingFound()
{
    return s("No images found in this folder.");
}

QString scanning()
{
    return s("Scanning…");
}

QString found(const QString& formattedCount)
{
    // The count arrives as text already grouped for the locale; nothing is formatted here.
    return formattedCount + s(" found…");
}

QString allLabelsHidden()
{
    return s(
        "All labels are hidden.\nAlt-click a label square to show only that label, or choose Find ▸ Show "
        "Everything (Ctrl+E).");
}

QString noLabelMatch()
{
    return s("No items match the label filter.\nChoose Find ▸ Show Everything (Ctrl+E) to see them all.");
}

QString droppedItems()
{
    return s("Dropped items");
}

QString items(qsizetype count)
{
    // Plain digits without locale grouping, and no singular form: 1234 gives "1234 items", and 1
    // would give "1 items".
    return QString::number(count) + s(" items");
}

QString gridView()
{
    return s("Grid View");
}

QString listView()
{
    return s("List View");
}

QString mediaView()
{
    return s("Media View");
}

QString sortBy()
{
    return s("Sort by");
}

QString sortByField(const QString& title)
{
    return s("Sort by: ") + title;
}

QString ascending()
{
    return s("Ascending");
}

QString descending()
{
    return s("Descending");
}

QString findPrefix()
{
    return s("Find: ");
}

QString findReminderHelp()
{
    return s("Showing only the Find results. Click to show the Find bar (Ctrl+E shows everything)");
}

QString startSlideshow()
{
    return s("Start slideshow");
}

QString pauseSlideshow()
{
    return s("Pause slideshow");
}

QString resumeSlideshow()
{
    return s("Resume slideshow");
}

QString slideshowPreferences()
{
    // The menu's name for the same panel, without its ellipsis.
    return s("Slideshow Settings");
}

QString muteGridVideo()
{
    return s("Mute grid video");
}

QString unmuteGridVideo()
{
    return s("Unmute grid video");
}

QString gridVideoVolume()
{
    return s("Grid video volume");
}

QString thumbnailSize()
{
    return s("Thumbnail size");
}

QString sizeLabel(const QString& pixels)
{
    // Takes finished text, unit included: the result of pixels(128) gives "Size: 128 px".
    return s("Size: ") + pixels;
}

QString pixels(qint64 size)
{
    return QString::number(size) + s(" px");
}

QString swatchHelp()
{
    return s("Alt-click to show or hide all other labels");
}

} // namespace vt::ContentWords
