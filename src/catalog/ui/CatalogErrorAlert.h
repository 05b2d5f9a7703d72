#pragma once

#include "catalog/ui/CatalogAlerts.h"
#include "platform/DocumentError.h"

#include <exception>
#include <functional>

class QWidget;

namespace vt {

class Document;

// Shows a catalog's failures as alerts with their recovery buttons and runs
// the recovery the user chose: opening the backup of a damaged catalog. Main
// thread.
namespace CatalogErrorAlert {

// Opens the catalog at the path and shows its window, then tells `finished`
// the failure (null when it opened). The failure is shown here. The
// application's document controller hands its own to the calls below; without
// one a backup offered cannot be opened.
using OpenFinished = std::function<void(std::exception_ptr failure)>;
using OpenDocument = std::function<void(const QString& path, OpenFinished finished)>;

// The error the user is shown for a failure of opening (no document exists).
DocumentError openError(std::exception_ptr failure);

// The alert of an error: its description and recovery suggestion, its
// recovery options as buttons (a single "OK" without any); Escape answers
// "Cancel", else "OK".
CatalogAlerts::Alert alertFor(const DocumentError& error, QWidget* window);

// Runs the recovery of the chosen button, if the error has one for it; a
// failure of the recovery is asked through `asker`.
void recover(const DocumentError& error, int optionIndex, const OpenDocument& openDocument,
    const CatalogAlerts::Asker& asker = {});

// The documents' error presenter: a sheet on the catalog's window, or an
// application-modal alert when it has none. Every alert here is asked through
// `asker`, the real one without it.
void present(Document& document, const DocumentError& error, const OpenDocument& openDocument,
    const CatalogAlerts::Asker& asker = {});

// Shows why a catalog could not be opened, application-modal.
void presentOpenError(
    std::exception_ptr failure, const OpenDocument& openDocument, const CatalogAlerts::Asker& asker = {});
void presentOpenError(
    const DocumentError& error, const OpenDocument& openDocument, const CatalogAlerts::Asker& asker = {});

} // namespace CatalogErrorAlert
} // namespace vt
