/*
 * Runs the save dialog for a catalog and returns the path to save to, or none when the save is
 * given up. run() loops: each round looks up the window afresh, waits for a sheet on it to end,
 * gets a path from the chooser or the dialog, then checks it. A missing name, a place inside
 * another package or a declined replacement starts the next round. Waiting happens in nested event
 * loops, during which the document may be destroyed, so run() tests for that after each wait
 * before touching it again.
 */
#include "catalog/ui/CatalogSavePanel.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogPanelWords.h"
#include "catalog/PreviousCopies.h"
#include "catalog/SavePanelRules.h"
#include "catalog/ui/CatalogAlerts.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "catalog/ui/WhenSheetEnds.h"
#include "platform/ui/PackageSaveDialog.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

namespace vt::CatalogSavePanel {

namespace {

// A catalog package is a folder that the panel treats as one file.
bool isCatalogPackage(const QString& path)
{
    // The folder must exist; the name alone does not make a package.
    const QFileInfo info(path);
    return info.isDir() && SavePanelRules::isPackageName(info.fileName());
}

std::optional<QString> showDialog(const Request& request)
{
    PackageSaveDialog dialog(
        request.window, request.title, request.folder, CatalogPanelWords::filter(), isCatalogPackage);
    dialog.selectFile(request.name);
    dialog.setWindowModality(request.window ? Qt::WindowModal : Qt::ApplicationModal);
    // An accepted dialog without a path counts as cancelled too.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty())
        return std::nullopt;
    return dialog.chosenPath();
}

// Asks and waits for the answer: the panel's own questions come before the
// panel gives its answer.
int askNow(const CatalogAlerts::Alert& alert, const CatalogAlerts::Asker& asker)
{
    std::optional<int> answer;
    QEventLoop loop;
    CatalogAlerts::ask(
        alert,
        [&answer, &loop](int index) {
            answer = index;
            loop.quit();
        },
        asker);
    // An asker may answer before ask() returns. Its quit() then finds no running loop, and exec()
    // entered afterwards would wait with nothing left to end it.
    if (!answer)
        loop.exec();
    return *answer;
}

QWidget* windowOf(Document& document)
{
    if (auto* catalog = qobject_cast<Catalog*>(&document))
        return CatalogWindowRole::windowFor(&catalog->library());
    return nullptr;
}

} // namespace

Request requestFor(const Document& document, Document::SaveOperation operation, QWidget* window)
{
    Request request;
    request.window = window;
    request.title = operation == Document::SaveOperation::save ? CatalogPanelWords::saveTitle()
                                                               : CatalogPanelWords::saveAsTitle();
    // A document without a place is offered the home folder as well.
    const std::optional<QString>& place = document.fileURL();
    // A copy opened from the backups folder is saved somewhere of the user's.
    request.folder
        = place && !PreviousCopies::isInBackups(place) ? QFileInfo(*place).absolutePath() : QDir::homePath();
    request.name = document.displayName() + QLatin1Char('.') + QLatin1String(SavePanelRules::extension);
    return request;
}

std::optional<QString> run(Document& document, Document::SaveOperation operation, const Chooser& chooser,
    const CatalogAlerts::Asker& asker)
{
    QPointer<Document> alive(&document);
    for (;;) {
        QWidget* window = windowOf(document);
        if (!window || !window->isVisible()) {
            QApplication::beep();
            return std::nullopt;
        }
        if (WhenSheetEnds::hasSheet(window)) {
            // The panel opens once the other sheet has ended.
            QEventLoop loop;
            WhenSheetEnds::on(window, [&loop] { loop.quit(); });
            loop.exec();
            if (!alive)
                return std::nullopt;
            // Starts over because the window may have closed, been hidden or gained another sheet
            // meanwhile.
            continue;
        }
        const Request request = requestFor(document, operation, window);
        const std::optional<QString> chosen = chooser ? chooser(request) : showDialog(request);
        if (!alive || !chosen)
            return std::nullopt;
        const std::optional<QString> target = SavePanelRules::withExtension(*chosen);
        // An empty name brings the panel up again rather than ending the save.
        if (!target)
            continue;
        // Tested with the extension added, as the target is what gets returned. A target that is
        // itself a package passes, since only its ancestors count.
        if (const std::optional<QString> package = SavePanelRules::enclosingPackage(*target)) {
            CatalogAlerts::Alert refused;
            refused.window = window;
            refused.message = CatalogPanelWords::insidePackage(QFileInfo(*package).completeBaseName());
            refused.informative = CatalogPanelWords::insidePackageInformative();
            refused.buttons = { CatalogPanelWords::ok() };
            refused.escapeIndex = 0;
            askNow(refused, asker);
            if (!alive)
                return std::nullopt;
            continue;
        }
        // The dialog confirmed replacing only what it was given by name.
        const bool confirmed
            = QFileInfo(*chosen).isFile() && QFileInfo(*chosen).absoluteFilePath() == *target;
        // Choosing /a/Trip yields /a/Trip.vantorelle, a path other than the chosen one, so
        // replacing it is asked about here. An existing package is a folder, for which isFile() is
        // false, so it is asked about even when chosen by its full name.
        if (QFileInfo::exists(*target) && !confirmed) {
            CatalogAlerts::Alert replace;
            replace.window = window;
            replace.message = CatalogPanelWords::alreadyExists(QFileInfo(*target).fileName());
            replace.informative = CatalogPanelWords::alreadyExistsInformative();
            // Keeping what is there is the default.
            replace.buttons = { CatalogPanelWords::cancel(), CatalogPanelWords::replace() };
            replace.escapeIndex = 0;
            const int answer = askNow(replace, asker);
            if (!alive)
                return std::nullopt;
            // 1 is Replace; another answer, Cancel's 0 included, goes back to the panel.
            if (answer != 1)
                continue;
        }
        return target;
    }
}

} // namespace vt::CatalogSavePanel
