/*
 * Computes the widths of the info pane and the view beside it, and picks the text shown when the
 * view has nothing to display. The width functions are pure arithmetic built on one pane minimum
 * and one cap, so a stored width and a dragged one end up within the same limits. The empty-state
 * functions read the library without changing it: one picks the state, another turns it into
 * words.
 */
#include "content/ContentLayout.h"

#include "content/ContentWords.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "platform/PathText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace vt::ContentLayout {

double paneMinimum(double legacyScroller)
{
    return LibraryViewSettings::kSmallestInfoPaneWidth + legacyScroller;
}

double minGridWidth(ViewMode mode, double thumbnailSize, double legacyScroller)
{
    if (mode != ViewMode::thumbnails)
        return kSmallestViewWidth;
    // Rounded up to whole pixels: a thumbnail size of 180.5 without a scroll bar gives 224.5, so
    // 225, while a size of 100 gives 144 and the floor of 200 wins.
    return std::max(kSmallestViewWidth, std::ceil(thumbnailSize + 12 + 32 + legacyScroller));
}

double rowMinWidth(double minGridWidth, bool paneCollapsed, double legacyScroller)
{
    return minGridWidth + (paneCollapsed ? kCollapsedStripRoom : paneMinimum(legacyScroller) + kHandleWidth);
}

namespace {

double paneCap(double totalWidth, double minGridWidth, double legacyScroller)
{
    // With a view minimum of 200, a total of 1000 gives min(792, 500) = 500, and a total of 400
    // gives min(192, 200) = 192.
    const double cap = std::min(totalWidth - kHandleWidth - minGridWidth, totalWidth * 0.5);
    // In a very narrow area the pane minimum wins, even if the view then gets less than its own
    // minimum.
    return std::max(cap, paneMinimum(legacyScroller));
}

} // namespace

double clampedPaneWidth(double totalWidth, double storedWidth, double minGridWidth, double legacyScroller)
{
    const double wish = std::max(storedWidth, paneMinimum(legacyScroller));
    return std::min(paneCap(totalWidth, minGridWidth, legacyScroller), wish);
}

double draggedPaneWidth(double x, double totalWidth, double minGridWidth, double legacyScroller)
{
    const double raised = std::max(x, paneMinimum(legacyScroller));
    return std::min(raised, paneCap(totalWidth, minGridWidth, legacyScroller));
}

QString dropTitle(const QStringList& folders, const QStringList& files)
{
    if (folders.size() == 1 && files.isEmpty())
        return PathText::nameOf(folders.first());
    if (!folders.isEmpty())
        return ContentWords::droppedItems();
    if (files.size() == 1)
        return PathText::nameOf(files.first());
    // Also reached with both lists empty, which gives a count of 0.
    return ContentWords::items(files.size());
}

EmptyState emptyState(const ImageLibrary& library)
{
    const bool shownEmpty = library.cachedDisplayedAssets().isEmpty();
    const bool hasItems = !library.assets->isEmpty();
    if (library.viewMode.get() == ViewMode::thumbnails && !shownEmpty)
        return EmptyState::none;
    if (!library.hasChosenFolder)
        return EmptyState::noFolder;
    // Scanning is reported just while there are no items; once some exist, the state depends on
    // whether they are shown.
    if (!hasItems && library.isScanning.get())
        return EmptyState::scanning;
    if (hasItems && !shownEmpty)
        return EmptyState::none;
    if (hasItems)
        return EmptyState::filteredOut;
    return EmptyState::nothingFound;
}

QString scanningText(qint64 found)
{
    if (found == 0)
        return ContentWords::scanning();
    return ContentWords::found(QLocale().toString(found));
}

QString filterEmptyMessage(const ImageLibrary& library)
{
    // Emptied by a find or by items hidden one by one: no label filter to
    // blame, and the find bar and the status bar already say why.
    if (library.hiddenLabelClasses->isEmpty())
        return {};
    // Tested before the general message, since this set also counts as a label filter.
    if (library.hiddenLabelClasses->contains(ImageLibrary::allSwatchClasses()))
        return ContentWords::allLabelsHidden();
    return ContentWords::noLabelMatch();
}

QString emptyText(EmptyState state, const ImageLibrary& library)
{
    switch (state) {
    case EmptyState::none:
        return {};
    case EmptyState::noFolder:
        return ContentWords::startCatalog();
    case EmptyState::scanning:
        return scanningText(library.addFound.get());
    // May still be an empty text, when no label class is hidden.
    case EmptyState::filteredOut:
        return filterEmptyMessage(library);
    case EmptyState::nothingFound:
        return ContentWords::nothingFound();
    }
    return {};
}

} // namespace vt::ContentLayout
