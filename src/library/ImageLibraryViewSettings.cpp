// Per-catalog view settings: grid thumbnail size, tile look, list rows and
// columns, and the info pane.
#include "library/ImageLibrary.h"

#include "library/MetaColumnTable.h"
#include "library/TileDetailPrefs.h"

#include <cmath>

namespace vt {

// Added to the smallest width of the info pane; at 0 it has no effect.
double ImageLibrary::legacyScrollerWidth = 0;

// The steps must stay in ascending order: zooming takes the first larger one from the front or the
// first smaller one from the back.
const QList<double>& ImageLibrary::thumbnailStepSizes()
{
    static const QList<double> steps { 96, 122, 154, 192, 235, 286, 344, 410, 484, 566, 656, 754, 860, 974,
        1024 };
    return steps;
}

double ImageLibrary::smallestThumbnailSize(TileTextSize size)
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
    return 80;
}

// Keeps the size between the limit for the current text size and the largest size. NaN is caught
// first because std::max(NaN, lower) returns NaN, and NaN equals nothing, so the check for an
// unchanged size would fail too.
void ImageLibrary::setThumbnailSize(double size)
{
    const double lower = smallestThumbnailSize(tileTextSize.get());
    const double bounded = std::isnan(size) ? lower : std::min(std::max(size, lower), kLargestThumbnailSize);
    if (bounded == thumbnailSize.get())
        return;
    thumbnailSize.set(bounded);
}

// Works from sizes between steps as well: 100 goes to 122.
void ImageLibrary::zoomInThumbnails()
{
    for (double step : thumbnailStepSizes()) {
        if (step > thumbnailSize.get()) {
            setThumbnailSize(step);
            return;
        }
    }
    setThumbnailSize(kLargestThumbnailSize);
}

// The lower limit can override the step. With large text, 122 leads to step 96, which
// setThumbnailSize raises to 120; another call again finds 96 and changes nothing. With small
// text, 96 has no smaller step and goes to 80.
void ImageLibrary::zoomOutThumbnails()
{
    const QList<double>& steps = thumbnailStepSizes();
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        if (*it < thumbnailSize.get()) {
            setThumbnailSize(*it);
            return;
        }
    }
    setThumbnailSize(smallestThumbnailSize(tileTextSize.get()));
}

void ImageLibrary::setListSize(ListSize size)
{
    if (size != listSize.get())
        listSize.set(size);
}

void ImageLibrary::stepUpListSize()
{
    if (listSize.get() == ListSize::small)
        listSize.set(ListSize::medium);
    else if (listSize.get() == ListSize::medium)
        listSize.set(ListSize::large);
}

void ImageLibrary::stepDownListSize()
{
    if (listSize.get() == ListSize::large)
        listSize.set(ListSize::medium);
    else if (listSize.get() == ListSize::medium)
        listSize.set(ListSize::small);
}

void ImageLibrary::setTileTextSize(TileTextSize size)
{
    if (size == tileTextSize.get())
        return;
    tileTextSize.set(size);
    // Sets the same size again to apply the new limit: 96 becomes 150 with extra large text. Going
    // back to small text leaves it at 150.
    setThumbnailSize(thumbnailSize.get());
}

void ImageLibrary::toggleTileDetail(TileDetails detail)
{
    const TileDetails current = tileDetails.get();
    if (!current.contains(detail)) {
        // At the limit a further line is refused without notice. The location badge is exempt, and
        // removing a detail is not limited.
        if (detail != TileDetails::locationBadge && current.lines().size() >= TileDetails::maxLines)
            return;
        tileDetails.set(current.united(detail));
    } else {
        tileDetails.set(current.subtracting(detail));
    }
}

// The stored bit means hidden, so setting it takes the icon away.
void ImageLibrary::toggleCatalogOnlyIcon()
{
    tileDetails.set(TileDetails(tileDetails->rawValue ^ TileDetails::hideCatalogOnlyBadge.rawValue));
}

// The first toggle of a look without clockBadgeChosen sets that bit and clears the badge; later
// ones flip the badge alone.
void ImageLibrary::toggleClockBadge()
{
    const TileDetails current = tileDetails.get();
    if (current.contains(TileDetails::clockBadgeChosen))
        tileDetails.set(TileDetails(current.rawValue ^ TileDetails::clockBadge.rawValue));
    else
        tileDetails.set(current.united(TileDetails::clockBadgeChosen).subtracting(TileDetails::clockBadge));
}

// Ids not in the column table are ignored. A column that is removed loses its width and position,
// so it returns at the end with the default width.
void ImageLibrary::toggleColumn(const QString& id)
{
    const auto& columns = MetaColumns::byID();
    const auto column = columns.constFind(id);
    if (column == columns.constEnd())
        return;
    QList<ListColumnSpec> specs = listColumns.get();
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (specs[i].id == id) {
            specs.removeAt(i);
            listColumns.set(std::move(specs));
            return;
        }
    }
    specs.append(ListColumnSpec { id, column->defaultWidth });
    listColumns.set(std::move(specs));
}

void ImageLibrary::setInfoPaneWidth(double width)
{
    const double minimum = kSmallestInfoPaneWidth + legacyScrollerWidth;
    // NaN is replaced by the minimum, since std::max would hand it through.
    const double bounded = std::isnan(width) ? minimum : std::max(width, minimum);
    if (bounded != infoPaneWidth.get())
        infoPaneWidth.set(bounded);
}

void ImageLibrary::toggleInfoPaneSection(const QString& title)
{
    QSet<QString> sections = infoPaneExpandedSections.get();
    // QSet::remove returns false if the title was not there, which is the case in which it has to
    // be added.
    if (!sections.remove(title))
        sections.insert(title);
    infoPaneExpandedSections.set(std::move(sections));
}

void ImageLibrary::restoreTileLook(TileDetails details, TileTextSize textSize)
{
    TileDetails restored = details.sanitized();
    // A look without a recorded choice takes the badge from the details for new catalogs and is
    // marked as chosen, so toggleClockBadge then simply flips it.
    if (!restored.contains(TileDetails::clockBadgeChosen)) {
        if (TileDetailPrefs::newCatalogDetails().contains(TileDetails::clockBadge))
            restored = restored.united(TileDetails::clockBadge).united(TileDetails::clockBadgeChosen);
        else
            restored = restored.subtracting(TileDetails::clockBadge).united(TileDetails::clockBadgeChosen);
    }
    tileDetails.set(restored);
    tileTextSize.set(textSize);
    // The text size was set directly, without setTileTextSize, so the size limit has to be applied
    // here.
    setThumbnailSize(thumbnailSize.get());
}

// Changes no state itself; acting on the roots is left to whatever is connected to the signal.
void ImageLibrary::followMovedRoots(const QList<AccessRoot>& roots)
{
    Q_EMIT movedRootsToFollow(roots);
}

void ImageLibrary::restoreSkipped(QStringList files, QStringList leftOut, bool alertOff)
{
    skippedFiles.set(std::move(files));
    leftOutFiles.set(std::move(leftOut));
    skippedAlertOff.set(alertOff);
}

} // namespace vt
