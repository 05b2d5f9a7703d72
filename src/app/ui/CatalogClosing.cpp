/*
 * Takes a catalog from the wish to close it to the end of its work. A conversation is a shared
 * Run: ask() looks at open sheets, running work and unsaved changes, the answer becomes a list of
 * steps, runCloseSteps() works through them, and finish() reports whether the catalog may close.
 * After a wait ask() starts again from the top, so it judges the state as it is then. The approval
 * that finish() leaves in closeApproval is read by closeWork(), so the questions have to end
 * before close() runs.
 */
#include "app/ui/CatalogClosing.h"

#include "app/BusyWords.h"
#include "app/KeptAtQuit.h"
#include "app/LibraryWork.h"
#include "app/ui/QuitCoordinator.h"
#include "app/ui/QuitGate.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogWork.h"
#include "catalog/FolderWatching.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "library/ImageLibrary.h"
#include "platform/AppFolders.h"
#include "platform/ui/WindowOrder.h"
#include "previews/CatalogPictures.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace vt {

// One conversation of close questions: its completion is called exactly once.
struct CatalogClosing::Run {
    // Compared with quitTag to choose between the wording for a quit and that for a single close.
    QString tag;
    Completion completion;
    // What the user's answer allows. It is set by answered() and reaches closeApproval only when
    // the run ends with true.
    QuitPlan::Approval box;
    // Set before the completion is called, so code that comes back in from the completion cannot
    // end the run a second time.
    bool ended = false;
};

namespace {

// A window-modal dialog showing on the window: the sheet of this system.
QDialog* attachedSheet(QWidget* window)
{
    if (!window)
        return nullptr;
    // The search covers the whole tree below the window, so a dialog parented to an inner widget
    // counts too. Hidden dialogs and those with another modality do not.
    for (QDialog* dialog : window->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return dialog;
    return nullptr;
}

} // namespace

CatalogClosing& CatalogClosing::of(Catalog& catalog)
{
    if (CatalogClosing* existing = find(catalog))
        return *existing;
    // The constructor makes the catalog the parent. That gives the new object its owner and lets
    // find() return it on the next call, so asking twice gives the same object.
    return *new CatalogClosing(catalog);
}

CatalogClosing* CatalogClosing::find(const Catalog& catalog)
{
    return catalog.findChild<CatalogClosing*>(QString(), Qt::FindDirectChildrenOnly);
}

CatalogClosing::CatalogClosing(Catalog& catalog)
    : QObject(&catalog)
    , m_catalog(&catalog)
{
}

CatalogClosing::~CatalogClosing()
{
    // The document went away while a step waited: whoever waits for the answer
    // (Close All, the quit) hears that the catalog did not close, on a later
    // turn, so that it is never left waiting.
    for (const std::weak_ptr<Run>& weak : std::as_const(m_runs)) {
        // The list holds weak pointers. A waiting run is kept alive by the timer or dialog
        // callback that is to resume it.
        const std::shared_ptr<Run> run = weak.lock();
        if (!run || run->ended)
            continue;
        run->ended = true;
        // The timer hangs on qApp because this object is going away, and the completion is moved
        // into the lambda so that it needs nothing from here.
        if (run->completion)
            QTimer::singleShot(0, qApp, [completion = std::move(run->completion)] { completion(false); });
    }
}

Catalog& CatalogClosing::catalog() const
{
    return *m_catalog;
}

ImageLibrary& CatalogClosing::library() const
{
    return m_catalog->library();
}

QString CatalogClosing::name() const
{
    const QString shown = m_catalog->displayName();
    return shown.isEmpty() ? QStringLiteral("catalog") : shown;
}

QWidget* CatalogClosing::window() const
{
    return CatalogWindowRole::windowFor(&m_catalog->library());
}

void CatalogClosing::later(std::function<void()> work, int milliseconds)
{
    // With this object as the timer's context, Qt drops the work if the object is destroyed first.
    // That is why the lambdas passed to later() may capture a plain this.
    QTimer::singleShot(milliseconds, this, std::move(work));
}

// ---- Running work

bool CatalogClosing::isStillWorking() const
{
    return m_catalog->isStillWorking() || m_catalog->isSaving() || LibraryWork::stillEnding(library());
}

QList<BusyWork> CatalogClosing::busyWork() const
{
    QList<BusyWork> work = LibraryWork::busyWork(library());
    // A catalog without a file has nowhere to keep a half-finished add, so its adding work is
    // reported as a separate kind.
    if (!m_catalog->fileURL())
        for (BusyWork& one : work)
            if (one.kind == BusyWork::Kind::adding)
                one.kind = BusyWork::Kind::addingUnsaved;
    return work;
}

void CatalogClosing::pauseBusyWork(bool pause)
{
    if (pause)
        LibraryWork::pause(library(), hooks.addControl);
    else
        LibraryWork::resume(library(), hooks.addControl);
}

void CatalogClosing::stopBusyWork()
{
    LibraryWork::stopAdding(library(), hooks.addControl);
    LibraryWork::stopEmbedding(library());
}

// ---- The questions

void CatalogClosing::canClose(Completion shouldClose)
{
    askCloseQuestions(QString::fromLatin1(closeTag), std::move(shouldClose));
}

void CatalogClosing::askCloseQuestions(const QString& tag, Completion completion)
{
    auto run = std::make_shared<Run>();
    run->tag = tag;
    run->completion = std::move(completion);
    // Runs that ended are dropped from the list as new ones start.
    m_runs.removeIf([](const std::weak_ptr<Run>& weak) { return weak.expired(); });
    m_runs.append(run);
    ask(run);
}

void CatalogClosing::finish(const std::shared_ptr<Run>& run, bool result)
{
    // A run that has already ended is left alone, so a late answer has no effect.
    if (run->ended)
        return;
    run->ended = true;
    // Stored before the completion runs, because the completion may go straight on to close(),
    // which reads it. A refusal clears it, so an earlier Don't Save cannot carry over to a later
    // close.
    closeApproval = result ? run->box : QuitPlan::Approval {};
    // The completion may lead to the catalog being closed and this object destroyed, so it stays
    // the last thing done here.
    if (Completion completion = std::move(run->completion))
        completion(result);
}

void CatalogClosing::ask(const std::shared_ptr<Run>& run)
{
    if (run->ended)
        return;
    // Approvals from an earlier pass are dropped, since the questions are about to be put afresh.
    closeApproval = {};
    run->box = {};
    const QString catalogName = name();

    QWidget* shownIn = window();
    if (QDialog* sheet = attachedSheet(shownIn)) {
        if (sheet->objectName() == QLatin1String(outsideAlertName)) {
            // The note about changes made by other applications gives way.
            sheet->reject();
            // Looks again on the next turn, when reject() has returned, and so also notices any
            // other sheet that is still up.
            later([this, run] { ask(run); });
            return;
        }
        // Any other sheet has to be answered first: its window comes to the front and this close
        // is refused.
        WindowOrder::bringToFront(shownIn);
        QApplication::beep();
        finish(run, false);
        return;
    }

    // This affects the wording alone. An ordinary close counts as quitting too when a quit is
    // under way or has been approved.
    const bool quitting
        = run->tag == QLatin1String(quitTag) || QuitCoordinator::isUnderWay() || QuitGate::approved();

    // The work is held before it is looked at, so it does not run on behind the question. The hold
    // is lifted below when there is nothing to ask, and in afterBusyAnswer() when the user keeps
    // the work.
    pauseBusyWork(true);
    // The library's own report: an add into a never-saved catalog is asked
    // about as a plain add here, so this question has no save button.
    const std::optional<BusyWords::Question> busy
        = BusyWords::question({ { catalogName, LibraryWork::busyWork(library()) } }, quitting);
    if (busy) {
        const bool hasSave = busy->save.has_value();
        // The dialog's callback may come after the catalog has gone, so it holds a guarded
        // pointer, as the other questions below do.
        QPointer<CatalogClosing> self(this);
        ClosePrompts::presentBusyQuestion(
            *busy, shownIn,
            [self, run, hasSave](BusyWords::Answer answer) {
                if (self)
                    self->afterBusyAnswer(run, hasSave, answer);
            },
            hooks.asker);
        return;
    }

    pauseBusyWork(false);
    if (isStillWorking()) {
        // Waits for the save to be written, the add to stop scanning and the
        // embed runs to end.
        ++m_waitsForWork;
        // Checks again every 200 milliseconds, so a save that takes one second costs about five
        // passes. Going back to ask() means that work begun in the meantime is asked about as
        // well.
        later([this, run] { ask(run); }, 200);
        return;
    }

    // Text still being typed has to reach the catalog before the edited state is read below, or it
    // would be missed. The changes are rechecked only if the hook reports that it committed
    // something.
    if (hooks.commitTyping && hooks.commitTyping(shownIn) && m_catalog->isReadyForEdits())
        m_catalog->recheckRealChanges();

    const bool pending = asksAboutPendingEmbeds();
    const bool edited = m_catalog->isDocumentEdited();
    // Taken out of the member whether or not it is used, so an answer given in this conversation
    // cannot settle a later one.
    const std::optional<QuitPlan::Answer> preset = std::exchange(presetAnswer, std::nullopt);
    if (!pending && !edited) {
        finish(run, true);
        return;
    }

    WindowOrder::bringToFront(shownIn);
    QPointer<CatalogClosing> self(this);
    // Pending embeds are asked about before the save question, and a pass shows one of the two at
    // most.
    if (pending) {
        ClosePrompts::presentPendingClosePrompt(
            catalogName, library().pendingChangeCount(), shownIn,
            [self, run](ClosePrompts::CloseDecision decision) {
                if (self)
                    self->answered(run, QuitPlan::Question::embed, ClosePrompts::answer(decision));
            },
            hooks.asker);
        return;
    }
    if (preset) {
        answered(run, QuitPlan::Question::save, *preset);
        return;
    }
    ClosePrompts::presentSaveQuestion(
        catalogName, quitting, shownIn,
        [self, run](QuitPlan::Answer answer) {
            if (self)
                self->answered(run, QuitPlan::Question::save, answer);
        },
        hooks.asker);
}

bool CatalogClosing::asksAboutPendingEmbeds() const
{
    // Without a hook that can do the embedding there is nothing to offer, so the question is left
    // out.
    return hooks.embedPending && m_catalog->library().hasPendingEmbeds();
}

void CatalogClosing::afterBusyAnswer(const std::shared_ptr<Run>& run, bool hasSave, BusyWords::Answer answer)
{
    // Keeping the work means not closing: the hold is lifted and the run ends with false.
    if (answer == BusyWords::Answer::keep) {
        pauseBusyWork(false);
        finish(run, false);
        return;
    }
    // A question with a save button has already settled whether to save, so its answer is kept for
    // the next pass of ask(): save stays save, and stop becomes Don't Save. Without that button
    // the save question is still to come.
    if (hasSave)
        presetAnswer
            = answer == BusyWords::Answer::save ? QuitPlan::Answer::save : QuitPlan::Answer::dontSave;
    stopBusyWork();
    // The next run finds the work stopped, waits while it ends, then asks the rest.
    later([this, run] { ask(run); });
}

void CatalogClosing::answered(
    const std::shared_ptr<Run>& run, QuitPlan::Question question, QuitPlan::Answer answer)
{
    run->box = QuitPlan::approval(question, answer);
    const QList<QuitPlan::Step> steps = QuitPlan::steps(question, answer);
    // The steps start on a later turn, after the dialog's callback has returned.
    later([this, run, steps] { runCloseSteps(steps, run); });
}

void CatalogClosing::runCloseSteps(QList<QuitPlan::Step> steps, const std::shared_ptr<Run>& run)
{
    if (run->ended)
        return;
    if (steps.isEmpty()) {
        finish(run, true);
        return;
    }
    // The list is this call's own copy, and what remains is passed on to the continuation. With
    // save followed by close, the save step carries on with a list holding just close, which ends
    // the run with true.
    const QuitPlan::Step step = steps.takeFirst();
    switch (step) {
    case QuitPlan::Step::close:
        finish(run, true);
        return;
    case QuitPlan::Step::stop:
        finish(run, false);
        return;
    case QuitPlan::Step::save: {
        if (m_catalog->isReadyForEdits())
            m_catalog->recheckRealChanges();
        // The recheck may find that nothing differs any more, and the save is then skipped. A
        // catalog without a file is saved even so, since it has no copy on disk yet.
        if (!m_catalog->isDocumentEdited() && m_catalog->fileURL()) {
            runCloseSteps(steps, run);
            return;
        }
        // Parked before either save below starts, so that closePromptDocumentDidSave() finds it
        // however soon the answer comes. A failed or cancelled save ends the run with false and
        // the catalog stays open.
        m_pendingCloseReply = [this, steps, run](bool saved) {
            if (!saved) {
                finish(run, false);
                return;
            }
            later([this, steps, run] { runCloseSteps(steps, run); });
        };
        QPointer<CatalogClosing> self(this);
        if (QuitGate::endingBySignal() && (!m_catalog->fileURL() || m_catalog->savesAsOnly())) {
            // No panel can wait for the user now: a new catalog that the next launch reopens.
            AppFolders::ensureFolder(KeptAtQuit::folder());
            const QString place
                = KeptAtQuit::placeFor(name(), [](const QString& path) { return QFileInfo::exists(path); });
            m_catalog->save(place, QString::fromLatin1(Catalog::typeName), Document::SaveOperation::saveAs,
                [self](std::exception_ptr error) {
                    if (!self)
                        return;
                    if (error)
                        self->m_catalog->presentError(error);
                    // A null exception pointer means the save succeeded, so it is passed on as
                    // true.
                    self->closePromptDocumentDidSave(!error);
                });
            return;
        }
        // A catalog opened read-only or from the backups asks for a new place;
        // one never saved shows the save panel.
        m_catalog->saveDocument([self](bool saved) {
            if (self)
                self->closePromptDocumentDidSave(saved);
        });
        return;
    }
    case QuitPlan::Step::embed: {
        // This lambda captures a plain this, so a caller that answers later has to check its
        // guarded pointer first, as the embedPending callback below does.
        auto goOn = [this, steps, run](const QList<ClosePrompts::EmbedFailure>& failures) {
            if (failures.isEmpty()) {
                runCloseSteps(steps, run);
                return;
            }
            // The close goes on whatever failed; what stays pending is saved next.
            QPointer<CatalogClosing> self(this);
            ClosePrompts::presentEmbedFailureThenContinue(
                failures, hooks.embedFailureText, window(),
                [self, steps, run] {
                    if (self)
                        self->later([self, steps, run] { self->runCloseSteps(steps, run); });
                },
                hooks.asker);
        };
        if (!hooks.embedPending) {
            goOn({});
            return;
        }
        QPointer<CatalogClosing> self(this);
        hooks.embedPending(library(), [self, goOn](const QList<ClosePrompts::EmbedFailure>& failures) {
            if (self)
                goOn(failures);
        });
        return;
    }
    }
}

void CatalogClosing::closePromptDocumentDidSave(bool saved)
{
    // The reply is taken out before it is called, so it runs once, and a save without a waiting
    // close finds nothing to call.
    if (std::function<void(bool)> reply = std::exchange(m_pendingCloseReply, nullptr))
        reply(saved);
}

// ---- Closing

void CatalogClosing::close()
{
    // The gate and the closing work are passed through once. If the gate refuses, the flag stays
    // unset and a later close() can try again; after the first success a repeated call goes
    // directly to frameworkClose.
    if (!m_didClose) {
        if (!QuitGate::mayClose(*this))
            return;
        m_didClose = true;
        closeWork();
    }
    if (hooks.frameworkClose)
        hooks.frameworkClose(*m_catalog);
}

void CatalogClosing::closeWork()
{
    ImageLibrary& lib = library();
    lib.isClosed = true;
    // Changes that are not the user's (new pictures and the like), unless the
    // user chose Don't Save: then nothing is written.
    if (!closeApproval.discardAllowed)
        m_catalog->writeQuietlyIfNeeded();
    m_catalog->stopInUseRefresh();
    if (m_catalog->fileURL())
        m_catalog->removeMarkerInBackground(*m_catalog->fileURL());
    invalidateCrossWindowUndo();
    m_catalog->work().pictures().stopSharpening(
        QStringLiteral("closing — goes on when the catalog next opens"));
    m_catalog->work().folderWatching().stop();
    if (hooks.stopLibraryWork)
        hooks.stopLibraryWork(lib);
    if (hooks.noteClosed)
        hooks.noteClosed(*m_catalog);
}

void CatalogClosing::invalidateCrossWindowUndo()
{
    // Tiles moved or copied between two windows can no longer be undone once
    // either catalog has gone.
    const QUuid closing = library().documentID;
    // For a tile moved from catalog A to catalog B, closing B clears the undo kept in A, because
    // the move names B as its target. Undo actions that stay within one catalog are left as they
    // are.
    for (Catalog* open : Catalog::openCatalogs()) {
        ImageLibrary& other = open->library();
        const std::optional<UndoableAction>& undo = other.undoAction.get();
        if (!undo)
            continue;
        bool names = false;
        if (const auto* move = undo->as<UndoableAction::CrossWindowMove>())
            names = move->sourceDocID == closing || move->targetDocID == closing;
        else if (const auto* copy = undo->as<UndoableAction::CrossWindowCopy>())
            names = copy->sourceDocID == closing || copy->targetDocID == closing;
        if (!names)
            continue;
        // Redo and its stored inverse go together with the undo, so nothing is left that could
        // replay a step between the two catalogs.
        other.undoAction.set(std::nullopt);
        other.redoAction.set(std::nullopt);
        other.redoInverseAction.reset();
    }
}

} // namespace vt
