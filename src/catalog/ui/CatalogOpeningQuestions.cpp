/*
 * Shows the newer-version note and asks about an unfinished add once a catalog has opened. The
 * note is a single attempt, while the question repeats itself: each try gathers fresh facts, lets
 * UnfinishedAddAsk::next() decide, and for a retry starts a one-shot timer that calls again with
 * tries + 1. The timers belong to the catalog and end with it. A counter shared by all catalogs
 * tracks the retries still waiting.
 */
#include "catalog/ui/CatalogOpeningQuestions.h"

#include "catalog/Catalog.h"
#include "catalog/CatalogSaveWords.h"
#include "catalog/UnfinishedAddAsk.h"
#include "catalog/ui/CatalogAlerts.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "catalog/ui/WhenSheetEnds.h"
#include "library/ImageLibrary.h"
#include "platform/CommandResponder.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

namespace vt::CatalogOpeningQuestions {

namespace {

int& waitingRetries()
{
    static int count = 0;
    return count;
}

void askThroughWindow(Catalog& catalog)
{
    QWidget* window = CatalogWindowRole::windowFor(&catalog.library());
    CatalogWindowRole* role = CatalogWindowRole::of(window);
    CommandResponder* commands = role ? role->windowCommands() : nullptr;
    MenuItemState item;
    item.action = QStringLiteral("finishAdding:");
    if (commands && commands->answers(item.action))
        commands->perform(item);
}

} // namespace

void openingFinished(Catalog& catalog, const CatalogAlerts::Asker& asker, const FinishAdding& finishAdding)
{
    // The note goes first; while the window has a sheet, the question's rule does not ask yet.
    showNewerVersionNoteIfNeeded(catalog, asker);
    askUnfinishedAddWhenFree(catalog, finishAdding, 0);
}

void showNewerVersionNoteIfNeeded(Catalog& catalog, const CatalogAlerts::Asker& asker)
{
    if (!catalog.openedNewerVersion())
        return;
    QWidget* window = CatalogWindowRole::windowFor(&catalog.library());
    if (!window)
        return;
    // Marked only after a window is found, so returning early above leaves the note unmarked.
    catalog.newerVersionNoteShown();
    CatalogAlerts::Alert note;
    note.window = window;
    note.style = CatalogAlerts::Style::informational;
    note.message = CatalogSaveWords::newerVersionMessage();
    note.informative = CatalogSaveWords::newerVersionInformative();
    note.buttons = { CatalogSaveWords::ok() };
    note.escapeIndex = 0;
    CatalogAlerts::ask(note, {}, asker);
}

int retriesWaiting()
{
    return waitingRetries();
}

void askUnfinishedAddWhenFree(Catalog& catalog, const FinishAdding& finishAdding, int tries)
{
    ImageLibrary& library = catalog.library();
    QWidget* window = CatalogWindowRole::windowFor(&library);
    UnfinishedAddAsk::Facts facts;
    facts.record = library.unfinishedAdd.get();
    facts.scanning = library.isScanning.get();
    facts.hasWindow = window != nullptr;
    facts.windowVisible = window && window->isVisible();
    facts.windowHasSheet = WhenSheetEnds::hasSheet(window);
    facts.totalCounted = library.totalCounted.get();
    // Holds the library by reference, which is enough since the facts live only for this call.
    facts.addedSoFar = [&library](const UnfinishedAdd& record) { return library.addedSoFar(record); };

    switch (UnfinishedAddAsk::next(facts, tries)) {
    case UnfinishedAddAsk::Step::stop:
        return;
    case UnfinishedAddAsk::Step::retry: {
        QPointer<Catalog> alive(&catalog);
        // Counted until it runs or its catalog goes.
        ++waitingRetries();
        // Both the timeout and the timer's destruction take the retry off the count; the shared
        // flag lets only the first do so. A lone retry brings the count from 1 to 0 at its
        // timeout, and the later destroyed signal changes nothing.
        auto counted = std::make_shared<bool>(true);
        auto uncount = [counted] {
            if (std::exchange(*counted, false))
                --waitingRetries();
        };
        auto* timer = new QTimer(&catalog);
        timer->setSingleShot(true);
        QObject::connect(timer, &QObject::destroyed, uncount);
        QObject::connect(timer, &QTimer::timeout, &catalog, [alive, finishAdding, tries, timer, uncount] {
            // Taken off before the next try, which may add its own retry, so one chain counts at
            // most one.
            uncount();
            timer->deleteLater();
            if (alive)
                askUnfinishedAddWhenFree(*alive, finishAdding, tries + 1);
        });
        timer->start(UnfinishedAddAsk::retryDelay);
        return;
    }
    case UnfinishedAddAsk::Step::clearRecord:
        // The add had in fact finished.
        library.setRecord(std::nullopt);
        return;
    case UnfinishedAddAsk::Step::ask:
        if (finishAdding)
            finishAdding(catalog);
        else
            askThroughWindow(catalog);
        return;
    }
}

} // namespace vt::CatalogOpeningQuestions
