#include "app/ui/QuitGate.h"

#include "app/ui/CatalogClosing.h"
#include "app/ui/QuitCoordinator.h"
#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace vt::QuitGate {

namespace {

struct State {
    bool approved = false;
    bool bySignal = false;
    // Catalogs whose guard question is being asked.
    QSet<const CatalogClosing*> guardAsking;
};

State& state()
{
    static State shared;
    return shared;
}

void runLater(std::function<void()> work)
{
    QTimer::singleShot(0, qApp, std::move(work));
}

// The guard's question: asked in the catalog's window unless a quit is under
// way, which asks the catalog in its turn.
void guardQuestion(QPointer<CatalogClosing> closing)
{
    if (!closing)
        return;
    if (QuitCoordinator::isUnderWay()) {
        state().guardAsking.remove(closing.data());
        return;
    }
    closing->askCloseQuestions(QString::fromLatin1(CatalogClosing::guardTag), [closing](bool mayClose) {
        if (!closing)
            return;
        state().guardAsking.remove(closing.data());
        if (mayClose)
            closing->close();
    });
}

} // namespace

bool approved()
{
    return state().approved;
}

void approve()
{
    state().approved = true;
}

void resetApproval()
{
    state().approved = false;
    state().bySignal = false;
}

void endBySignal()
{
    state().bySignal = true;
}

bool endingBySignal()
{
    return state().bySignal;
}

bool shouldTerminate(const Hooks& hooks)
{
    if (state().approved)
        return true;
    if (!QuitCoordinator::isUnderWay())
        startQuestions(hooks);
    return false;
}

void startQuestions(const Hooks& hooks)
{
    QuitCoordinator::start(
        [hooks](bool approvedNow) {
            if (approvedNow)
                runLater([hooks] { quit(hooks); });
        },
        hooks.listeners, hooks.asker);
}

void quit(const Hooks& hooks)
{
    if (!shouldTerminate(hooks))
        return;
    if (hooks.terminate)
        hooks.terminate();
    else
        // exit(), not quit(): quit() first asks every window to close, and a
        // window that refuses (the start window asks to quit instead) would cancel it.
        QCoreApplication::exit(0);
}

bool mayClose(CatalogClosing& closing)
{
    const bool edited = closing.catalog().isDocumentEdited();
    const bool pending = closing.asksAboutPendingEmbeds();
    const QuitPlan::Approval& approval = closing.closeApproval;
    if ((!pending || approval.pendingAnswered) && (!edited || approval.discardAllowed))
        return true;
    if (state().guardAsking.contains(&closing))
        return false;
    state().guardAsking.insert(&closing);
    // A catalog being destroyed leaves the set with it.
    QObject::connect(
        &closing, &QObject::destroyed, qApp, [key = &closing] { state().guardAsking.remove(key); });
    if (closing.hooks.showWindows)
        closing.hooks.showWindows(closing.catalog());
    runLater([weak = QPointer<CatalogClosing>(&closing)] { guardQuestion(weak); });
    return false;
}

bool isGuardAsking(const CatalogClosing& closing)
{
    return state().guardAsking.contains(&closing);
}

} // namespace vt::QuitGate
