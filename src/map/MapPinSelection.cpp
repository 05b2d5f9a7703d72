/*
 * Turns the library's located items into map pins in two steps: gpsSelection() picks the items
 * through passesGPSTest(), then pins() builds one pin from each. The GPS test runs first because
 * pins() reads the coordinates without checking them again.
 */
#include "map/MapPinSelection.h"

#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"

#include <QFileInfo>

namespace vt::MapPinSelection {

bool passesGPSTest(const ImageAsset& asset, const GPSTrust& trust)
{
    const ExtendedMetadata* ext = asset.extendedMetadata();
    if (!ext || !ext->latitude() || !ext->longitude())
        return false;
    return GPSFacts::gpsTrusted(*ext, trust);
}

QList<ImageAsset> gpsSelection(
    const ImageLibrary& library, const std::optional<QUuid>& slideshowCurrentID, const GPSTrust& trust)
{
    QList<ImageAsset> out;
    const ImageLibrary::Items& assets = library.assets.get();
    // A slideshow ID shuts the selection out altogether. If its item is gone from the library or
    // fails the test, the list stays empty and the selected items do not step in.
    if (slideshowCurrentID) {
        for (const ImageAsset& asset : assets) {
            if (asset.id() == *slideshowCurrentID) {
                if (passesGPSTest(asset, trust))
                    out.append(asset);
                break;
            }
        }
        return out;
    }
    const ImageLibrary::IDSet& selected = library.selectedIDs.get();
    if (selected.isEmpty())
        return out;
    for (const ImageAsset& asset : assets) {
        if (selected.contains(asset.id()) && passesGPSTest(asset, trust))
            out.append(asset);
    }
    return out;
}

QList<PhotoPin> pins(const ImageLibrary& library, const std::optional<QUuid>& slideshowCurrentID,
    const GPSTrust& trust, const WarmPicture& warm)
{
    QList<PhotoPin> out;
    const QList<ImageAsset> chosen = gpsSelection(library, slideshowCurrentID, trust);
    out.reserve(chosen.size());
    const double points = library.thumbnailSize.get();
    for (const ImageAsset& asset : chosen) {
        // Dereferencing the metadata and both coordinates relies on passesGPSTest() having found
        // them present; a looser test there would break this loop.
        const ExtendedMetadata& ext = *asset.extendedMetadata();
        PhotoPin pin;
        pin.id = asset.id();
        pin.name = QFileInfo(asset.path()).fileName();
        pin.latitude = *ext.latitude();
        pin.longitude = *ext.longitude();
        pin.wantsThumbnail = true;
        // An empty std::function throws when called, so without a warm source the pin keeps no
        // picture.
        if (warm)
            pin.thumbnail = warm(asset.path(), points);
        pin.gpsFlagged = GPSFacts::fixFlagged(asset, library.gpsFlagIgnoredModels());
        const int fileOrientation = int(ext.orientation().value_or(1));
        const auto edit = library.editedOrientations->constFind(asset.id());
        // An edited orientation wins over the file's own, and a file without one counts as 1.
        // Unedited items therefore pass the same number twice to extraTurns().
        const int shown = edit != library.editedOrientations->constEnd() ? *edit : fileOrientation;
        pin.turns = Orientation::extraTurns(fileOrientation, shown);
        out.append(pin);
    }
    return out;
}

} // namespace vt::MapPinSelection
