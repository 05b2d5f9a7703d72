/*
 * Handles the two save actions for whichever catalog window is key at that moment. Validation and
 * perform each look the catalog up afresh, so nothing is remembered between showing the menu and
 * choosing from it. A successful save then reports to the open-catalogs list and to the
 * controller's recent list.
 */
#include "app/ui/DocumentCommands.h"

#include "app/OpenCatalogsList.h"
#include "app/ui/ApplicationCommands.h"
#include "app/ui/CatalogDocumentController.h"
#include "catalog/Catalog.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace vt {

namespace {

const QString kSaveAction = QStringLiteral("saveDocument:");
const QString kSaveAsAction = QStringLiteral("saveDocumentAs:");

// A window-modal dialog on the window: the sheet of the catalog.
bool hasSheet(QWidget* window)
{
    // Only direct children count, so a dialog opened from another dialog is not taken for the
    // catalog's sheet.
    for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return true;
    return false;
}

} // namespace

DocumentCommands::DocumentCommands(CatalogDocumentController& controller, OpenCatalogsList& openCatalogs)
    : m_controller(controller)
    , m_openCatalogs(openCatalogs)
{
}

bool DocumentCommands::answers(const QString& action) const
{
    return action == kSaveAction || action == kSaveAsAction;
}

bool DocumentCommands::validateMenuItem(MenuItemState& item)
{
    QWidget* window = ApplicationCommands::keyCatalogWindow();
    Catalog* catalog = m_controller.documentOf(window);
    if (!catalog) {
        item.enabled = false;
    } else if (item.action == kSaveAction) {
        // A catalog that has never been saved has no file URL and counts as savable even when
        // unedited; the catalog makes the final decision.
        const bool generic = catalog->isDocumentEdited() || !catalog->fileURL();
        item.enabled = catalog->saveCommandEnabled(generic, hasSheet(window));
    } else {
        item.enabled = !hasSheet(window);
    }
    return item.enabled;
}

void DocumentCommands::perform(const MenuItemState& item)
{
    Catalog* catalog = m_controller.documentOf(ApplicationCommands::keyCatalogWindow());
    if (!catalog)
        return;
    // The callback may run after the save call has returned, so it holds guarded pointers instead
    // of references.
    QPointer<Catalog> weak(catalog);
    QPointer<CatalogDocumentController> controller(&m_controller);
    QPointer<OpenCatalogsList> list(&m_openCatalogs);
    // Read before saving, because Save As can give the catalog another file and the list needs the
    // old one.
    const std::optional<QString> previous = catalog->fileURL();
    const Document::DidSave noteRecent = [weak, controller, list, previous](bool saved) {
        if (!saved || !weak)
            return;
        if (list)
            list->saved(*weak, previous);
        if (controller && weak->fileURL())
            controller->noteNewRecentDocument(*weak->fileURL());
    };
    if (item.action == kSaveAction)
        catalog->saveDocument(noteRecent);
    else
        catalog->saveDocumentAs(noteRecent);
}

} // namespace vt
