/*
 * Turns failures into alerts and runs the recovery that the chosen button stands for. openError()
 * converts a thrown failure to a DocumentError, alertFor() lays that out as an alert, and the
 * answered index goes to recover(), which may open a backup. If that opening fails, the new
 * failure comes back through presentOpenError(), so alerts can follow one another. A cancelled
 * operation is dropped before anything is logged or asked.
 */
#include "catalog/ui/CatalogErrorAlert.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogError.h"
#include "catalog/CatalogPanelWords.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "platform/Log.h"

namespace vt::CatalogErrorAlert {

namespace {

QWidget* windowOf(Document& document)
{
    if (auto* catalog = qobject_cast<Catalog*>(&document))
        return CatalogWindowRole::windowFor(&catalog->library());
    return nullptr;
}

} // namespace

DocumentError openError(std::exception_ptr failure)
{
    // The failure must not be null, as rethrowing a null pointer is undefined; recover() tests for
    // it first. Typed errors are caught ahead of std::exception because the first matching handler
    // wins, and the general one keeps only the what() text.
    try {
        std::rethrow_exception(failure);
    } catch (const DocumentError& error) {
        return error;
    } catch (const CatalogError& error) {
        return DocumentError(QString(), 0, error.description(), error.recoverySuggestion());
    } catch (const std::exception& error) {
        return DocumentError(QString(), 0, QString::fromUtf8(error.what()));
    } catch (...) {
        return DocumentError();
    }
}

CatalogAlerts::Alert alertFor(const DocumentError& error, QWidget* window)
{
    CatalogAlerts::Alert alert;
    alert.window = window;
    alert.style = CatalogAlerts::Style::warning;
    alert.message = error.description.isEmpty() ? CatalogPanelWords::unknownError() : error.description;
    alert.informative = error.recoverySuggestion;
    alert.buttons
        = error.recoveryOptions.isEmpty() ? QStringList { CatalogPanelWords::ok() } : error.recoveryOptions;
    // Matched by text, so recovery options must use these same words. With Cancel second among the
    // options the index is 1; with neither word present it stays -1.
    alert.escapeIndex = int(alert.buttons.indexOf(CatalogPanelWords::cancel()));
    if (alert.escapeIndex < 0)
        alert.escapeIndex = int(alert.buttons.indexOf(CatalogPanelWords::ok()));
    return alert;
}

void recover(const DocumentError& error, int optionIndex, const OpenDocument& openDocument,
    const CatalogAlerts::Asker& asker)
{
    if (const std::optional<QString> backup = Catalog::offeredBackup(error)) {
        // Only the first button opens the backup; another index, or -1 for no button, leaves
        // things as they are.
        if (optionIndex != 0)
            return;
        if (!openDocument) {
            Log::line(
                QStringLiteral("VT-ERROR"), QStringLiteral("no way to open the backup “%1”").arg(*backup));
            return;
        }
        // The callback holds copies because opening may finish after this call has returned.
        openDocument(*backup, [openDocument, asker](std::exception_ptr failure) {
            // The damaged catalog stays closed; why the backup did not open is shown.
            if (failure)
                presentOpenError(failure, openDocument, asker);
        });
    }
}

void present(Document& document, const DocumentError& error, const OpenDocument& openDocument,
    const CatalogAlerts::Asker& asker)
{
    // A cancelled save is no failure to show.
    if (error.domain == QLatin1String(DocumentError::fileDomain)
        && error.code == DocumentError::userCancelled)
        return;
    Log::line(QStringLiteral("VT-ERROR"), QString::fromUtf8(error.what()));
    CatalogAlerts::ask(
        alertFor(error, windowOf(document)),
        [error, openDocument, asker](int index) { recover(error, index, openDocument, asker); }, asker);
}

void presentOpenError(
    std::exception_ptr failure, const OpenDocument& openDocument, const CatalogAlerts::Asker& asker)
{
    presentOpenError(openError(failure), openDocument, asker);
}

void presentOpenError(
    const DocumentError& error, const OpenDocument& openDocument, const CatalogAlerts::Asker& asker)
{
    if (error.domain == QLatin1String(DocumentError::fileDomain)
        && error.code == DocumentError::userCancelled)
        return;
    Log::line(QStringLiteral("VT-ERROR"), QString::fromUtf8(error.what()));
    CatalogAlerts::ask(
        alertFor(error, nullptr),
        [error, openDocument, asker](int index) { recover(error, index, openDocument, asker); }, asker);
}

} // namespace vt::CatalogErrorAlert
