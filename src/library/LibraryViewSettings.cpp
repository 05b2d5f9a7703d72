// Per-catalog view settings: grid thumbnail size, tile look, list rows and
// columns, and the info pane.
#include "library/LibraryViewSettings.h"

#include "library/ImageLibrary.h"

#include "library/MetaColumnTable.h"
#include "library/TileDetailPrefs.h"

#include <cmath>

namespace vt::LibraryViewSettings {

double legacyScrollerWidth = 0;

// The sizes must stay ascending: zooming in takes the first larger step from the front, zooming
// out the first smaller one from the back.
const QList<double>& thumbnailStepSizes()
{
    static const QList<double> steps { 96, 122, 154, 192, 235, 286, 344, 410, 484, 566, 656, 754, 860, 974,
        1024 };
    return steps;
}

double smallestThumbnailSize(TileTextSize size)
{
    switch (size.value) {
    case TileTextSize::small:
    case TileTextSize::medium:
        return 80;
    case TileTextSize::large:
        return 120;
    case TileTextSize::extraLarge:
        return 150;
    }
    // Reached only by a value outside the four cases, which gets the smallest limit.
    return 80;
}

void setThumbnailSize(ImageLibrary& library, double size)
{
    const double lower = smallestThumbnailSize(library.tileTextSize.get());
    // NaN would pass through both comparisons and be stored, so it is turned into the lower limit
    // first. With large text, 96 becomes 120; an infinite size becomes 1024.
    const double bounded = std::isnan(size) ? lower : std::min(std::max(size, lower), kLargestThumbnailSize);
    if (bounded == library.thumbnailSize.get())
        return;
    library.thumbnailSize.set(bounded);
}

// A size between steps goes to the next one up, such as 300 to 344. At 1024 no step is larger, and
// the final call changes nothing.
void zoomInThumbnails(ImageLibrary& library)
{
    for (double step : thumbnailStepSizes()) {
        if (step > library.thumbnailSize.get()) {
            setThumbnailSize(library, step);
            return;
        }
    }
    setThumbnailSize(library, kLargestThumbnailSize);
}

// The lower limit can cut a step short: with extra large text, 154 steps to 122, which
// setThumbnailSize raises to 150. Below the first step the size goes straight to the limit, as
// from 96 to 80 with small text.
void zoomOutThumbnails(ImageLibrary& library)
{
    const QList<double>& steps = thumbnailStepSizes();
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (*it < library.thumbnailSize.get()) {
            setThumbnailSize(library, *it);
            return;
        }
    }
    setThumbnailSize(library, smallestThumbnailSize(library.tileTextSize.get()));
}

void setListSize(ImageLibrary& library, ListSize size)
{
    if (size != library.listSize.get())
        library.listSize.set(size);
}

void stepUpListSize(ImageLibrary& library)
{
    // The else matters: two separate tests would take small to large in one call. Large stays as
    // it is.
    if (library.listSize.get() == ListSize::small)
        library.listSize.set(ListSize::medium);
    else if (library.listSize.get() == ListSize::medium)
        library.listSize.set(ListSize::large);
}

void stepDownListSize(ImageLibrary& library)
{
    if (library.listSize.get() == ListSize::large)
        library.listSize.set(ListSize::medium);
    else if (library.listSize.get() == ListSize::medium)
        library.listSize.set(ListSize::small);
}

void setTileTextSize(ImageLibrary& library, TileTextSize size)
{
    if (size == library.tileTextSize.get())
        return;
    // Set before the thumbnail size is applied again, because that call takes its lower limit from
    // the text size. Changing to extra large raises a size of 80 to 150; changing back does not
    // lower it.
    library.tileTextSize.set(size);
    setThumbnailSize(library, library.thumbnailSize.get());
}

void toggleTileDetail(ImageLibrary& library, TileDetails detail)
{
    const TileDetails current = library.tileDetails.get();
    if (!current.contains(detail)) {
        // The limit is tested before the detail is added, so a tile already at maxLines refuses
        // another. The location badge is exempt, and removing a detail is not limited.
        if (detail != TileDetails::locationBadge && current.lines().size() >= TileDetails::maxLines)
            return;
        library.tileDetails.set(current.united(detail));
    } else {
        library.tileDetails.set(current.subtracting(detail));
    }
}

// The flag means hidden, so setting it removes the icon. The exclusive or leaves the other flags
// as they are.
void toggleCatalogOnlyIcon(ImageLibrary& library)
{
    library.tileDetails.set(
        TileDetails(library.tileDetails->rawValue ^ TileDetails::hideCatalogOnlyBadge.rawValue));
}

void toggleClockBadge(ImageLibrary& library)
{
    // Until a choice has been recorded, the first call records one and turns the badge off,
    // whatever its state. Later calls flip it.
    const TileDetails current = library.tileDetails.get();
    if (current.contains(TileDetails::clockBadgeChosen))
        library.tileDetails.set(TileDetails(current.rawValue ^ TileDetails::clockBadge.rawValue));
    else
        library.tileDetails.set(
            current.united(TileDetails::clockBadgeChosen).subtracting(TileDetails::clockBadge));
}

// Removing a column forgets its place and width. A "size" column widened to 140 and toggled twice
// comes back last, at its default 90. An identifier missing from the table is ignored, even if the
// stored list has it.
void toggleColumn(ImageLibrary& library, const QString& id)
{
    const auto& columns = MetaColumns::byID();
    const auto column = columns.constFind(id);
    if (column == columns.constEnd())
        return;
    QList<ListColumnSpec> specs = library.listColumns.get();
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].id == id) {
            specs.removeAt(i);
            library.listColumns.set(std::move(specs));
            return;
        }
    }
    specs.append(ListColumnSpec { id, column->defaultWidth });
    library.listColumns.set(std::move(specs));
}

void setInfoPaneWidth(ImageLibrary& library, double width)
{
    // A scroll bar that takes up room widens the minimum: at 15 points it becomes 287. NaN gives
    // the minimum, and there is no upper limit.
    const double minimum = kSmallestInfoPaneWidth + legacyScrollerWidth;
    const double bounded = std::isnan(width) ? minimum : std::max(width, minimum);
    if (bounded != library.infoPaneWidth.get())
        library.infoPaneWidth.set(bounded);
}

void toggleInfoPaneSection(ImageLibrary& library, const QString& title)
{
    QSet<QString> sections = library.infoPaneExpandedSections.get();
    // QSet::remove returns false when the title was absent, which is the case where it has to be
    // inserted.
    if (!sections.remove(title))
        sections.insert(title);
    library.infoPaneExpandedSections.set(std::move(sections));
}

void restoreTileLook(ImageLibrary& library, TileDetails details, TileTextSize textSize)
{
    TileDetails restored = details.sanitized();
    // Without a recorded choice the badge follows the details for new catalogs. Marking it as
    // chosen makes the next toggleClockBadge flip it instead of forcing it off.
    if (!restored.contains(TileDetails::clockBadgeChosen)) {
        if (TileDetailPrefs::newCatalogDetails().contains(TileDetails::clockBadge))
            restored = restored.united(TileDetails::clockBadge).united(TileDetails::clockBadgeChosen);
        else
            restored = restored.subtracting(TileDetails::clockBadge).united(TileDetails::clockBadgeChosen);
    }
    library.tileDetails.set(restored);
    library.tileTextSize.set(textSize);
    // Applies the current size again so that it respects the limit of the text size just restored.
    setThumbnailSize(library, library.thumbnailSize.get());
}

} // namespace vt::LibraryViewSettings
