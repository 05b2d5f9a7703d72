#pragma once

#include "catalog/ui/CatalogAlerts.h"
#include "platform/Document.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vt {

// The panel that asks where a catalog is saved, installed as the documents'
// save panel: a sheet on the catalog's window that waits for another sheet to
// end first; an existing catalog package in it is chosen as one file, never
// opened as a folder; the package extension is added to the chosen name, a
// place inside another package is refused, and replacing an existing item is
// confirmed. No window, or a hidden one: a beep and nothing saved.
namespace CatalogSavePanel {

// What the file dialog is shown with.
struct Request {
    QWidget* window = nullptr;
    QString title;
    QString folder; // where the panel starts
    QString name; // the proposed name, with its extension
};

// Shows the file dialog and gives the path the user chose; none when
// cancelled. Tests hand in one that answers for the user.
using Chooser = std::function<std::optional<QString>(const Request& request)>;

// The save panel installed on every catalog: the place is chosen through
// `chooser` (the real file dialog without one), the panel's own questions are
// asked through `asker` (the real alerts without one).
std::optional<QString> run(Document& document, Document::SaveOperation operation, const Chooser& chooser = {},
    const CatalogAlerts::Asker& asker = {});

// Where a document's panel starts and the name it proposes.
Request requestFor(const Document& document, Document::SaveOperation operation, QWidget* window);

} // namespace CatalogSavePanel
} // namespace vt
