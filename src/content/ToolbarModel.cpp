/*
 * Decides what the catalog window's toolbar shows, enables and writes, reading the library afresh
 * on each call. Nothing here changes the library; only the button and size lists are kept between
 * calls.
 */
#include "content/ToolbarModel.h"

#include "content/ContentWords.h"
#include "content/VideoPresence.h"
#include "library/ImageLibrary.h"
#include "library/LibraryViewSettings.h"
#include "library/Saturating.h"
#include "list/ColumnMenuLayout.h"

#include <algorithm>

namespace vt::ToolbarModel {

const QList<ViewButton>& viewButtons()
{
    // Built on the first call and then kept, so the titles stay as ContentWords gave them at that
    // moment.
    static const QList<ViewButton> buttons {
        { ViewMode::thumbnails, QStringLiteral("square.grid.2x2"), ContentWords::gridView(),
            QStringLiteral("showGridView:") },
        { ViewMode::list, QStringLiteral("list.bullet"), ContentWords::listView(),
            QStringLiteral("showListView:") },
        { ViewMode::media, QStringLiteral("photo"), ContentWords::mediaView(),
            QStringLiteral("showMediaView:") },
    };
    return buttons;
}

Visibility visibility(const ImageLibrary& library, VideoPresence* videos)
{
    Visibility shown;
    shown.findReminder = !library.findOpen.get() && library.findMatches.has_value();
    shown.slideshow = !library.cachedDisplayedAssets().isEmpty();
    const bool grid = library.viewMode.get() == ViewMode::thumbnails;
    const ImageLibrary::Items& items = library.assets.get();
    // Without a VideoPresence the whole catalog is searched, hidden items included; outside the
    // grid neither search runs.
    shown.gridSound = grid
        && (videos ? videos->anyVideo(library)
                   : std::any_of(items.cbegin(), items.cend(),
                       [](const ImageAsset& item) { return item.mediaKind() == MediaKind::video; }));
    shown.sizeMenu = grid;
    return shown;
}

bool sortDisabled(const ImageLibrary& library)
{
    return library.isScanning.get() || library.assets->isEmpty();
}

bool directionButtonDisabled(const ImageLibrary& library)
{
    // A direction means nothing without a sort field, so the button needs one besides the
    // conditions for sorting.
    return sortDisabled(library) || !library.sortField.get();
}

std::optional<QString> sortItemTitle(const QString& id)
{
    if (!SortFields::fromRawValue(id))
        return std::nullopt;
    return ColumnMenuLayout::entryTitle(id);
}

QString sortMenuTitle(const ImageLibrary& library)
{
    const std::optional<SortField> field = library.sortField.get();
    if (!field)
        return ContentWords::sortBy();
    return ContentWords::sortByField(ColumnMenuLayout::entryTitle(SortFields::rawValue(*field)));
}

QString directionSymbol(bool ascending)
{
    return ascending ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

QString findReminderText(const QString& findText)
{
    return ContentWords::findPrefix() + findText.trimmed();
}

bool findReminderFits(double room, double full)
{
    // A reminder may be cut down to 64 but no further, and half a unit absorbs rounding: a full
    // width of 200 fits in 63.5, one of 40 in 39.5.
    return room + 0.5 >= std::min(full, 64.0);
}

const QList<double>& sizeSteps()
{
    static const QList<double> steps { 96, 128, 160, 200, 256, 320, 400, 512, 640, 800, 1024 };
    return steps;
}

QList<SizeItem> sizeItems(double thumbnailSize, TileTextSize textSize)
{
    // The smallest size depends on the text size; steps below it stay in the list with their last
    // flag false. The match is exact, so a size of 180 marks no step.
    const double smallest = LibraryViewSettings::smallestThumbnailSize(textSize);
    QList<SizeItem> items;
    for (double step : sizeSteps())
        items.append({ step, ContentWords::pixels(qint64(step)), thumbnailSize == step, step >= smallest });
    return items;
}

QString sizeMenuLabel(double thumbnailSize)
{
    // The size is any double here, and a plain cast of one outside the integer's range is
    // undefined, hence saturating.
    return ContentWords::sizeLabel(ContentWords::pixels(saturating<qint64>(thumbnailSize)));
}

std::optional<QUuid> slideshowStartItem(const ImageLibrary& library)
{
    if (library.selectedIDs->size() != 1)
        return std::nullopt;
    const QUuid only = *library.selectedIDs->cbegin();
    // The selected item may be hidden from the shown list; then there is no start item, just as
    // with none or several selected.
    for (const ImageAsset& item : library.cachedDisplayedAssets())
        if (item.id() == only)
            return only;
    return std::nullopt;
}

} // namespace vt::ToolbarModel
