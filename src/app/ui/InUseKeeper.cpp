/*
 * Decides, when a catalog's window opens, whether this session may claim the catalog. The marker
 * is read and judged by CatalogInUse::onOpen; a claim finishes at once, while any other step shows
 * InUseAlert and leaves the outcome to its reply.
 */
#include "app/ui/InUseKeeper.h"

#include "app/InUseWords.h"
#include "app/ui/InUseAlert.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogInUse.h"
#include "catalog/PreviousCopies.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vt::InUseKeeper {

void checkOnOpen(Catalog& catalog, QWidget* window, std::function<void()> closeCatalog)
{
    if (!catalog.fileURL() || PreviousCopies::isInBackups(catalog.fileURL()) || !window)
        return;
    const QString package = *catalog.fileURL();
    // A marker the catalog has already read is used instead of reading the package again.
    const std::optional<CatalogInUse::Marker> marker
        = catalog.prereadMarker() ? *catalog.prereadMarker() : CatalogInUse::read(package);
    const CatalogInUse::OpenStep step = CatalogInUse::onOpen(
        marker, catalog.inUseSession(), QDateTime::currentDateTimeUtc(), Catalog::inUseLiveness(package));
    if (step == CatalogInUse::OpenStep::claim) {
        catalog.claimInUse();
        return;
    }
    const bool sameMachine = step == CatalogInUse::OpenStep::askSameMachine;
    // Set before the alert opens, so the holder's wording is on the catalog while the question
    // stands; the Open Read-Only branch reads it back. The marker is dereferenced here, so onOpen
    // must ask only when there is one.
    catalog.setOpenReadOnly(false, InUseWords::openElsewhereBy(*marker, sameMachine));
    QPointer<Catalog> weak(&catalog);
    InUseAlert::show(window, catalog.displayName(), *marker, sameMachine,
        [weak, closeCatalog = std::move(closeCatalog)](int response) {
            if (!weak)
                return;
            switch (response) {
            case InUseAlert::openAnyway:
                weak->claimInUse();
                break;
            case InUseAlert::openReadOnly:
                weak->setOpenReadOnly(true, weak->openElsewhereBy());
                weak->refreshEditedTitle();
                break;
            default:
                // Closing waits for the next turn, outside the alert's finished handler. With the
                // catalog as context object, the timer does nothing if the catalog goes first.
                QTimer::singleShot(0, weak.data(), [closeCatalog] {
                    if (closeCatalog)
                        closeCatalog();
                });
                break;
            }
        });
}

} // namespace vt::InUseKeeper
