/*
 * Runs a catalog window's add commands: loading a chosen folder, finishing or dropping an
 * unfinished add, and listing files that were not added. The catalog can go away while a dialog or
 * a background job runs, so steps that need it afterwards fetch it from m_target again. Resolving
 * paths and searching for files happen on WorkPool with copied values, and MainDelivery brings the
 * results back. Finishing an add is a loop: a missing source raises an alert, and the answer
 * starts the resolving again until every source is found or the user cancels.
 */
#include "window/ui/AddFlow.h"

#include "adding/UnfinishedAddFiles.h"
#include "app/BusyWords.h"
#include "app/ui/CatalogDocumentController.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "metadata/AddingPrefs.h"
#include "metadata/MediaFormats.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "window/FileListContent.h"
#include "window/WindowWords.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/FileListWindow.h"
#include "window/ui/WindowAlerts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace vt {

AddFlow::AddFlow(CatalogTarget target, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
{
}

void AddFlow::chooseFolder()
{
    Catalog* catalog = m_target.catalog();
    if (!catalog)
        return;
    // A new, untouched catalog is filled here; any other opens a new window.
    const bool here = catalog->isUntouchedUntitled() && catalog->library().assets->isEmpty()
        && !catalog->library().hasChosenFolder;
    CatalogWindow* window = m_target.window();
    const std::optional<QString> folder
        = window && window->folderPicker ? window->folderPicker(window) : std::nullopt;
    // No window, no picker and a cancelled picker all end here without a beep. The catalog is
    // asked for again because it may have closed while the picker was open.
    if (!folder || !m_target.catalog())
        return;
    Catalog* target = m_target.catalog();
    if (!here) {
        CatalogDocumentController* controller = CatalogDocumentController::shared();
        target = controller ? controller->openUntitledDocumentAndDisplay(true) : nullptr;
        if (!target) {
            m_target.beep();
            return;
        }
        controller->bringToFront(*target);
    }
    // fileName is empty for a path such as "/", and the whole path then serves as the title.
    const QString title = QFileInfo(*folder).fileName();
    target->library().load({ *folder }, {}, title.isEmpty() ? *folder : title);
}

void AddFlow::finishAdding()
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    const std::optional<UnfinishedAdd>& record = lib->unfinishedAdd.get();
    // A running scan refuses the command as well, so a second add is not started on top of it.
    if (!record || record->pending().isEmpty() || lib->isScanning.get()) {
        m_target.beep();
        return;
    }
    // The record is a reference into the library; the fresh added count goes into a copy, so that
    // asking the question changes nothing there.
    UnfinishedAdd copy = *record;
    copy.added = lib->addedSoFar(copy);
    const WindowWords::Texts texts = WindowWords::finishAddingQuestion(
        m_target.catalogName(), BusyWords::addCount(copy.added, copy.total));
    WindowAlerts::Alert alert;
    alert.window = m_target.window();
    alert.message = texts.message;
    alert.informative = texts.informative;
    alert.buttons
        = { WindowWords::finishAddingButton, WindowWords::notNowButton, WindowWords::dontAddRestButton };
    // Escape counts as Not Now, the answer that neither branch below handles, so the record stays
    // for another time.
    alert.escapeIndex = 1;
    QPointer<AddFlow> self(this);
    m_target.ask(alert, [self](const WindowAlerts::Answer& answer) {
        if (!self || !self->m_target.library())
            return;
        if (answer.index == 0)
            self->resumeAdding();
        else if (answer.index == 2)
            self->m_target.library()->setRecord(std::nullopt);
    });
}

// Resolves the recorded sources in the background, then hands them to the overload below. It is
// also the point each Locate or Skip answer returns to.
void AddFlow::resumeAdding()
{
    ImageLibrary* lib = m_target.library();
    if (!lib || !lib->unfinishedAdd.get())
        return;
    const UnfinishedAdd record = *lib->unfinishedAdd.get();
    QPointer<AddFlow> self(this);
    // The job works on its own copy of the record, and self is looked at only after delivery,
    // since the flow may be deleted meanwhile.
    WorkPool::start([self, record] {
        QList<Resolved> pairs;
        for (const UnfinishedAdd::Found& found : record.resolved())
            pairs << Resolved { found.source.path, found.source.isFolder, found.path };
        const QList<UnfinishedAdd::Source> pending = record.pending();
        MainDelivery::post([self, pairs, pending] {
            if (!self || !self->m_target.library())
                return;
            const std::optional<UnfinishedAdd>& now = self->m_target.library()->unfinishedAdd.get();
            // The record changed meanwhile: the answer no longer fits it.
            if (!now || now->pending() != pending)
                return;
            self->resumeAdding(pairs);
        });
    });
}

// Handles one missing source per pass and starts the add only when none is left. With two missing,
// the first answer leads to a new pass, which then finds the second.
void AddFlow::resumeAdding(const QList<Resolved>& pairs)
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    const auto missing = std::find_if(
        pairs.cbegin(), pairs.cend(), [](const Resolved& pair) { return !pair.found.has_value(); });
    if (missing != pairs.cend()) {
        const Resolved source = *missing;
        const WindowWords::Texts texts = WindowWords::sourceNotFound(source.path, source.isFolder);
        WindowAlerts::Alert alert;
        alert.window = m_target.window();
        alert.style = WindowAlerts::Style::warning;
        alert.message = texts.message;
        alert.informative = texts.informative;
        alert.buttons
            = { QString::fromUtf8("Locate\u2026"), QStringLiteral("Skip"), QStringLiteral("Cancel") };
        alert.escapeIndex = 2;
        QPointer<AddFlow> self(this);
        m_target.ask(alert, [self, source](const WindowAlerts::Answer& answer) {
            if (!self || !self->m_target.library())
                return;
            if (answer.index == 0) {
                QFileDialog dialog(nullptr, WindowWords::locatePanelMessage(source.path));
                dialog.setFileMode(source.isFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
                if (source.isFolder)
                    dialog.setOption(QFileDialog::ShowDirsOnly, true);
                // exec runs its own event loop, so the flow and the library are tested again after
                // it. Cancelling the dialog leaves the record as it was and ends the loop.
                if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || !self
                    || !self->m_target.library())
                    return;
                self->m_target.library()->relocateUnfinishedSource(
                    source.path, dialog.selectedFiles().first());
            } else if (answer.index == 1) {
                self->m_target.library()->dropUnfinishedSource(source.path);
            } else {
                // Cancel keeps the record, so Finish Adding can be chosen again later.
                return;
            }
            // Waits for the event loop, so that this answer handler has returned before another
            // alert can open. With self as context, the timer does not fire once the flow is gone.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->resumeAdding();
            });
        });
        return;
    }
    // Past the search above every pair has a path, which makes the dereference below valid.
    QStringList folders;
    QStringList files;
    for (const Resolved& pair : pairs)
        (pair.isFolder ? folders : files) << *pair.found;
    lib->finishAdding(folders, files);
}

void AddFlow::showFilesNotYetAdded()
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    const std::optional<UnfinishedAdd>& record = lib->unfinishedAdd.get();
    if (!record || record->pending().isEmpty()) {
        m_target.beep();
        return;
    }
    // The library is read here, before the job starts; the worker receives only the finished set,
    // the extensions and the name.
    QSet<QString> catalogPaths;
    for (const ImageAsset& asset : lib->assets.get())
        catalogPaths.insert(PathText::canonical(asset.path()));
    const MediaFormats::Extensions allowed = AddingPrefs::addableExtensions();
    const QString name = m_target.catalogName();
    const UnfinishedAdd copy = *record;
    QPointer<AddFlow> self(this);
    WorkPool::start([self, copy, catalogPaths, allowed, name] {
        QStringList roots;
        // Sources that cannot be found are passed over without an alert, so the list covers only
        // those that resolved.
        for (const UnfinishedAdd::Found& found : copy.resolved())
            if (found.path)
                roots << *found.path;
        const QStringList files = UnfinishedAddFiles::notYetAdded(
            roots, catalogPaths, [&](const QString& path) { return MediaFormats::addable(path, allowed); });
        MainDelivery::post([self, files, name] {
            if (!self)
                return;
            // An empty result beeps rather than opening an empty window.
            if (files.isEmpty()) {
                self->m_target.beep();
                return;
            }
            QList<FileListContent::Row> rows;
            for (const QString& file : files)
                rows << FileListContent::Row { file, FileListContent::kindName(file), std::nullopt };
            FileListWindow::show(WindowWords::notYetAddedTitle(files.size(), name),
                WindowWords::notYetAddedMessage(files.size()), rows);
        });
    });
}

void AddFlow::showFilesNotAdded()
{
    ImageLibrary* lib = m_target.library();
    if (!lib)
        return;
    QPointer<AddFlow> self(this);
    // The answer comes through a callback, by which time the library may be gone; the pointer
    // handed to showSkipped is then null. The name is taken now for the same reason.
    QPointer<ImageLibrary> weakLibrary(lib);
    const QString name = m_target.catalogName();
    lib->listFilesNotAdded([self, weakLibrary, name](ImageLibrary::FilesNotAdded lists) {
        if (!self)
            return;
        // Either list alone is enough to open the window; the beep needs both to be empty.
        if (lists.files.isEmpty() && lists.leftOut.isEmpty()) {
            self->m_target.beep();
            return;
        }
        FileListWindow::showSkipped(lists.files, lists.leftOut, name, weakLibrary.data());
    });
}

} // namespace vt
