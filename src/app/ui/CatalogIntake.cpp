#include "app/ui/CatalogIntake.h"

#include "adding/AddWords.h"
#include "app/OpenCatalogsList.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/DocumentWindow.h"
#include "app/ui/InUseKeeper.h"
#include "catalog/Catalog.h"
#include "catalog/ui/CatalogErrorAlert.h"
#include "catalog/ui/CatalogPresenters.h"
#include "filestate/RefusalText.h"
#include "library/ImageLibrary.h"
#include "platform/DocumentError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace vt {

namespace CatalogIntake {

void install(CatalogDocumentController& documents, OpenCatalogsList& openCatalogs,
    CatalogClosing::Hooks& closing, CatalogPresenters::Hooks& presenters,
    std::function<bool(QWidget*)> commitTyping, std::function<void(DocumentWindow&)> windowMade)
{
    CatalogDocumentController* controller = &documents;
    // The in-use check comes first when a catalog has opened, ahead of the
    // newer-version note and the unfinished-add question.
    QPointer<CatalogDocumentController> weakController(controller);
    const std::function<void(Catalog&)> checkInUse = [weakController](Catalog& catalog) {
        if (!weakController)
            return;
        QPointer<Catalog> weak(&catalog);
        InUseKeeper::checkOnOpen(catalog, weakController->windowOf(&catalog), [weakController, weak] {
            if (weakController && weak)
                weakController->closeDocument(*weak);
        });
    };
    // The backup a damaged catalog offers opens through the controller.
    presenters.openDocument
        = [weakController](const QString& path, CatalogErrorAlert::OpenFinished finished) {
              if (!weakController) {
                  if (finished)
                      finished(std::make_exception_ptr(DocumentError::cancelled()));
                  return;
              }
              weakController->openDocument(path, true, [finished](Catalog*, bool, std::exception_ptr error) {
                  if (finished)
                      finished(error);
              });
          };
    // Each catalog taken in gets its closing hooks, the checks that follow its
    // opening and the catalog's user interface.
    controller->documentAdded = [&closing, &presenters, checkInUse](Catalog& catalog) {
        CatalogClosing::of(catalog).hooks = closing;
        catalog.openingFinished = checkInUse;
        CatalogPresenters::install(catalog, presenters);
    };
    controller->presentOpenError = [&presenters](const DocumentError& error) {
        CatalogErrorAlert::presentOpenError(error, presenters.openDocument, presenters.asker);
    };
    // On Linux each window carries the menu bar.
    controller->windowMade = std::move(windowMade);
    OpenCatalogsList* list = &openCatalogs;
    controller->keepInRecent = [list](const QString& path) {
        const ReopenModel::Whereabouts w = list->whereabouts(OpenCatalogsList::standardPath(path));
        return w == ReopenModel::Whereabouts::here || w == ReopenModel::Whereabouts::driveNotConnected;
    };
    controller->mayRestore = [list](const QString& path) { return list->mayRestore(path); };
    QObject::connect(
        controller, &CatalogDocumentController::catalogOpened, controller, [list](Catalog* catalog) {
            QPointer<Catalog> weak(catalog);
            QPointer<OpenCatalogsList> guard(list);
            QTimer::singleShot(0, qApp, [weak, guard] {
                if (weak && guard)
                    guard->opened(*weak);
            });
        });
    // Closing a catalog asks its questions; the controller makes the final close.
    // Each catalog's closing gets these hooks when the controller takes it in.
    closing.frameworkClose = [weakController](Catalog& catalog) {
        if (weakController)
            weakController->finalClose(catalog);
    };
    closing.showWindows = [weakController](Catalog& catalog) {
        if (weakController)
            weakController->bringToFront(catalog);
    };
    // "Embed and Save" writes every pending annotation into the files before the save.
    closing.embedPending
        = [](ImageLibrary& library, std::function<void(QList<ClosePrompts::EmbedFailure>)> reply) {
              library.embedAllPending([reply = std::move(reply)](ImageLibrary::EmbedOutcome outcome) {
                  QList<ClosePrompts::EmbedFailure> failures;
                  for (const ImageLibrary::EmbedFailure& failure : std::as_const(outcome.failures))
                      failures.append({ failure.url, failure.message });
                  reply(failures);
              });
          };
    closing.embedFailureText = [](const QList<ClosePrompts::EmbedFailure>& failures) {
        QStringList messages;
        for (const ClosePrompts::EmbedFailure& failure : failures)
            messages << failure.second;
        QStringList paragraphs;
        if (const std::optional<EmbedStall::Summary> stalled = EmbedStall::summary(failures))
            paragraphs << stalled->message;
        const QString rest = RefusalText::result(RefusalText::Action::embed, 0, messages).text;
        if (!rest.isEmpty())
            paragraphs << rest;
        return paragraphs.join(QStringLiteral("\n\n"));
    };
    // Text being typed in the info pane is stored before the close questions.
    closing.commitTyping = std::move(commitTyping);
    // The library's own background passes end with its catalog: picture
    // warming, the reading of details and a stopped add's phases.
    closing.stopLibraryWork = [](ImageLibrary& library) {
        library.stopPicturePasses();
        library.stopDetails();
        if (library.phaseRecord)
            library.emitPhases(true);
        library.setAddStage(AddStage::none);
    };
    // A close is noted in the open-catalogs list.
    closing.noteClosed = [guard = QPointer<OpenCatalogsList>(list)](Catalog& catalog) {
        if (guard)
            guard->closed(catalog);
    };
    controller->closeQuestions = [](Catalog& catalog, std::function<void(bool)> reply) {
        CatalogClosing::of(catalog).canClose(std::move(reply));
    };
    controller->ordinaryClose = [](Catalog& catalog) { CatalogClosing::of(catalog).close(); };
    QObject::connect(controller, &CatalogDocumentController::closingWithoutQuestions, controller,
        [list](Catalog* catalog) { list->closed(*catalog); });
}

} // namespace CatalogIntake

} // namespace vt
