/*
 * Takes a quit from its first request to a single reply, as a chain of callbacks over one shared
 * state. start() queues the open catalogs, pauses them and puts the busy question if there is
 * work; next() then asks the catalog at the head of the queue and runs again after each answer.
 * The chain ends through finish() or cancel(), both of which go through end(). Catalogs can vanish
 * between steps, so they are held weakly and tested again before use.
 */
#include "app/ui/QuitCoordinator.h"

#include "app/BusyWords.h"
#include "app/ui/CatalogClosing.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "catalog/Catalog.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "library/ImageLibrary.h"
#include "platform/ui/WindowOrder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vt::QuitCoordinator {

namespace {

using CatalogRef = QPointer<Catalog>;

// The reply doubles as the mark of a quit under way: it is set from start() until end() takes it,
// and callbacks that find it empty do nothing.
struct State {
    std::function<void(bool)> reply;
    Listeners listeners;
    ClosePrompts::Asker asker;
    QList<CatalogRef> queue; // not yet asked, the next one first
    QList<CatalogRef> answered; // answered and closed, in order
};

State& state()
{
    static State shared;
    return shared;
}

// Runs the work on a later turn of the event loop, so the answer callback that asked for it has
// returned first.
void runLater(std::function<void()> work)
{
    QTimer::singleShot(0, qApp, std::move(work));
}

void next();

// Still open: alive and not closed by its questions.
bool isOpen(const CatalogRef& catalog)
{
    if (!catalog || !Catalog::openCatalogs().contains(catalog.data()))
        return false;
    const CatalogClosing* closing = CatalogClosing::find(*catalog);
    return !closing || !closing->didClose();
}

// The open catalogs, front window first, then those without a window.
QList<CatalogRef> collect()
{
    QList<CatalogRef> collected;
    auto add = [&collected](Catalog* catalog) {
        if (!catalog || !isOpen(catalog))
            return;
        // A library shown in two windows is added once, at the place of the window nearer the
        // front. The second pass below relies on this too, as it offers every open catalog again.
        for (const CatalogRef& known : std::as_const(collected))
            if (known.data() == catalog)
                return;
        collected.append(catalog);
    };
    for (QWidget* window : WindowOrder::shared().orderedWindows()) {
        CatalogWindowRole* role = CatalogWindowRole::of(window);
        const ImageLibrary* library = role ? role->catalogLibrary() : nullptr;
        if (!library)
            continue;
        for (Catalog* catalog : Catalog::openCatalogs())
            if (&catalog->library() == library)
                add(catalog);
    }
    for (Catalog* catalog : Catalog::openCatalogs())
        add(catalog);
    return collected;
}

// Empties the whole state before replying, so the reply already sees no quit under way and may
// start another. The reply is moved out, which means it is given at most once.
void end(bool approvedNow)
{
    State& s = state();
    s.queue.clear();
    s.answered.clear();
    s.listeners = {};
    s.asker = {};
    if (std::function<void(bool)> reply = std::exchange(s.reply, nullptr))
        reply(approvedNow);
}

void cancel()
{
    // The listener is told while the reply is still set, so isUnderWay() is still true for it. It
    // is copied because end() clears the listeners.
    if (const std::function<void()> cancelled = state().listeners.cancelled)
        cancelled();
    end(false);
}

void finish()
{
    // Approved before the reply, because a reply that asks to terminate again is let through only
    // once the gate says yes.
    QuitGate::approve();
    // Walked as a copy, so nothing that a close sets off can change the list under the loop.
    // Catalogs that closed on their answer are skipped.
    const QList<CatalogRef> answered = state().answered;
    for (const CatalogRef& catalog : answered)
        if (isOpen(catalog))
            CatalogClosing::of(*catalog).close();
    end(true);
}

void next()
{
    // Also reached from a delayed call, by which time the quit may have ended.
    State& s = state();
    if (!s.reply)
        return;
    while (!s.queue.isEmpty() && !isOpen(s.queue.first()))
        s.queue.removeFirst(); // closed meanwhile: not counted as answered
    if (s.queue.isEmpty()) {
        finish();
        return;
    }
    const CatalogRef catalog = s.queue.first();
    CatalogClosing::of(*catalog).askCloseQuestions(
        QString::fromLatin1(CatalogClosing::quitTag), [catalog](bool mayClose) {
            State& s = state();
            if (!s.reply)
                return;
            if (!mayClose) {
                // Those closed stay closed; a later close of them asks again.
                for (const CatalogRef& done : std::as_const(s.answered))
                    if (done)
                        CatalogClosing::of(*done).closeApproval = {};
                cancel();
                return;
            }
            // Recorded before the close, so that a Cancel at a later catalog can still withdraw
            // this one's approval.
            s.answered.append(catalog);
            if (!s.queue.isEmpty())
                s.queue.removeFirst();
            if (isOpen(catalog))
                CatalogClosing::of(*catalog).close();
            runLater(next);
        });
}

// Puts one question for all busy catalogs. What the answer needs is captured by value, since
// `question` belongs to the caller and may be gone by then.
void askBusyQuestion(const BusyWords::Question& question, const QList<CatalogRef>& busy)
{
    const bool hasSave = question.save.has_value();
    // Copied out of the state, which an answer can clear through end() while the asker is still in
    // use.
    const ClosePrompts::Asker asker = state().asker;
    ClosePrompts::ask(
        ClosePrompts::busyQuestion(question), nullptr,
        [hasSave, busy](int response) {
            State& s = state();
            if (!s.reply)
                return;
            // With a save button any other response stops; without one only the
            // second button stops.
            const bool keep
                = hasSave ? response == ClosePrompts::firstButton : response != ClosePrompts::firstButton + 1;
            if (keep) {
                // start() paused the whole queue, so all of it is resumed here, not only the busy
                // catalogs.
                for (const CatalogRef& catalog : std::as_const(s.queue))
                    if (catalog)
                        CatalogClosing::of(*catalog).pauseBusyWork(false);
                cancel();
                return;
            }
            for (const CatalogRef& catalog : busy) {
                if (!catalog)
                    continue;
                // With a save button, firstButton + 1 presets save and any response besides that
                // and firstButton presets dontSave. Without one nothing is preset. The preset is
                // in place before the work is stopped.
                if (hasSave)
                    CatalogClosing::of(*catalog).presetAnswer = response == ClosePrompts::firstButton + 1
                        ? QuitPlan::Answer::save
                        : QuitPlan::Answer::dontSave;
                CatalogClosing::of(*catalog).stopBusyWork();
            }
            runLater(next);
        },
        asker);
}

} // namespace

bool isUnderWay()
{
    return bool(state().reply);
}

void start(std::function<void(bool approved)> reply, Listeners listeners, ClosePrompts::Asker asker)
{
    State& s = state();
    if (s.reply)
        return;
    // An empty reply is replaced by one that does nothing, because an empty one would read as no
    // quit under way.
    s.reply = reply ? std::move(reply) : [](bool) {};
    s.listeners = std::move(listeners);
    s.asker = std::move(asker);
    s.queue = collect();
    s.answered.clear();
    // Told once the state is filled, so a listener that asks isUnderWay() gets true.
    if (s.listeners.started)
        s.listeners.started();

    // Every catalog is paused before the first is asked what work it has.
    for (const CatalogRef& catalog : std::as_const(s.queue))
        CatalogClosing::of(*catalog).pauseBusyWork(true);

    QList<BusyWords::CatalogWork> busyList;
    QList<CatalogRef> busy;
    for (const CatalogRef& catalog : std::as_const(s.queue)) {
        const CatalogClosing& closing = CatalogClosing::of(*catalog);
        const QList<BusyWork> work = closing.busyWork();
        if (work.isEmpty())
            continue;
        busyList.append({ closing.name(), work });
        busy.append(catalog);
    }
    // Nothing is busy: the pause is lifted and the close questions begin at once. Otherwise the
    // work stays paused while the question is up.
    if (busyList.isEmpty()) {
        for (const CatalogRef& catalog : std::as_const(s.queue))
            CatalogClosing::of(*catalog).pauseBusyWork(false);
        next();
        return;
    }
    const std::optional<BusyWords::Question> question = BusyWords::question(busyList, true);
    if (!question) {
        next();
        return;
    }
    askBusyQuestion(*question, busy);
}

} // namespace vt::QuitCoordinator
