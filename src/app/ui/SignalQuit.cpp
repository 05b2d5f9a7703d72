/*
 * Turns a termination signal into a quit by polling. The first signal starts the clock, the
 * deadline and the timer; each round then either answers alerts, waits for a quit under way, or
 * asks for the quit. The timer runs on until the quit is approved, which is how a cancelled quit
 * comes to be asked for again.
 */
#include "app/ui/SignalQuit.h"

#include "app/ui/QuitCoordinator.h"
#include "app/ui/QuitGate.h"
#include "platform/QuitSignals.h"
#include "platform/ui/SignalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

namespace vt {

namespace {

// How often what is on screen is looked at while the application ends.
constexpr std::chrono::milliseconds kPoll { 100 };

// A box whose only answer is its one button.
QAbstractButton* onlyAnswer(QDialog* dialog)
{
    // A box with two buttons gives null and is left to the rules for questions.
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box)
        return nullptr;
    const QList<QAbstractButton*> buttons = box->buttons();
    return buttons.size() == 1 ? buttons.first() : nullptr;
}

} // namespace

SignalQuit::SignalQuit(
    QuitSignals& source, std::function<void()> quit, Deadline deadline, Timing timing, QObject* parent)
    : QObject(parent)
    , m_quit(std::move(quit))
    , m_deadline(std::move(deadline))
    , m_timing(timing)
{
    connect(&source, &QuitSignals::received, this, &SignalQuit::received);
    m_poll.setInterval(kPoll);
    connect(&m_poll, &QTimer::timeout, this, &SignalQuit::step);
}

QList<QDialog*> SignalQuit::openAlerts()
{
    QList<QDialog*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && (dialog->isModal() || dialog->windowModality() != Qt::NonModal))
            open.append(dialog);
    }
    return open;
}

void SignalQuit::received()
{
    // Only the first signal starts the clock, so further ones extend neither the grace nor the
    // limit; they just bring the next step forward.
    if (!ending()) {
        m_since.start();
        QuitGate::endBySignal();
        if (m_deadline)
            m_deadline(m_timing.limit);
        m_pending = true;
        m_poll.start();
    }
    step();
}

bool SignalQuit::answerAlerts()
{
    // With a grace of 3000 ms, a round at 2900 ms still leaves questions to the user and one at
    // 3000 ms answers them.
    const bool graceOver = m_since.elapsed() >= m_timing.grace.count();
    bool answered = false;
    for (const QPointer<QDialog> dialog : openAlerts()) {
        if (!dialog || !dialog->isVisible())
            continue; // ended by an answer given just before
        const SignalAnswer::Marked marked = SignalAnswer::of(*dialog);
        QAbstractButton* press = nullptr;
        // A marked button takes precedence over the other rules. While it waits for the grace,
        // `press` stays null and the dialog is left alone, even if that button is its only one.
        if (marked.button)
            press = marked.when == SignalAnswer::When::atOnce || graceOver ? marked.button : nullptr;
        else if (QAbstractButton* only = onlyAnswer(dialog))
            press = only;
        else if (graceOver) {
            auto* box = qobject_cast<QMessageBox*>(dialog.data());
            press = box ? box->escapeButton() : nullptr;
            // Not a message box, or one without an Escape button: the dialog is rejected as a
            // whole.
            if (!press) {
                dialog->reject();
                answered = true;
                continue;
            }
        }
        if (press) {
            press->click();
            answered = true;
        }
    }
    return answered;
}

void SignalQuit::step()
{
    if (!ending())
        return;
    // The quit went through: the application ends by its own road.
    if (QuitGate::approved()) {
        m_poll.stop();
        m_pending = false;
        return;
    }
    // What an answered alert leads to is looked at on the next round.
    if (answerAlerts())
        return;
    // The poll is left running, so the quit is asked for again if this one is cancelled.
    if (QuitCoordinator::isUnderWay()) {
        m_pending = false;
        return;
    }
    // An alert still within its grace holds the quit back.
    if (!openAlerts().isEmpty())
        return;
    // Cleared first, so pending() is already false while the quit runs.
    m_pending = false;
    if (m_quit)
        m_quit();
}

} // namespace vt
