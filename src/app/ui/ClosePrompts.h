#pragma once

#include "app/BusyWords.h"
#include "app/QuitPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QMessageBox;
class QWidget;

namespace vt {

// The alerts of closing a catalog and of quitting: the busy question, the save
// question, the pending close prompt and the embed-failure report. Every one
// is asked through an asker handed in by the caller, which shows it and later
// replies with the response of the button pressed (1000 for the first button,
// 1001 for the second, and so on); without one the real alert shows. Tests
// hand in theirs to give scripted answers. None has a do-not-show-again box.
// Main thread.
namespace ClosePrompts {

inline constexpr int firstButton = 1000;

// What one alert shows; no widgets, so tests can read it.
struct Alert {
    QString message;
    QString info;
    QStringList buttons; // in order; the first is the default (Return)
    int escapeButton = -1; // the button Escape presses, -1 for none
    int commandDButton = -1; // the button Ctrl+D presses, -1 for none
    // Escape and Return press the first button while the alert shows, also when
    // typed in the window it belongs to.
    bool escapeKeepsFirst = false;
    // The button a termination signal presses a few seconds after it came,
    // one that loses nothing and writes nothing into media files; -1 for none.
    int signalButton = -1;
    bool operator==(const Alert&) const = default;
};

// Shows the alert as a sheet (window-modal) on the window, or
// application-modal without one, and calls the reply once when it ends:
// through `asker`, or the real alert without one.
using Reply = std::function<void(int response)>;
using Asker = std::function<void(const Alert& alert, QWidget* window, Reply reply)>;
void ask(const Alert& alert, QWidget* window, Reply reply, const Asker& asker = {});

// The real alert of an Alert, not yet shown.
std::unique_ptr<QMessageBox> makeBox(const Alert& alert, QWidget* parent = nullptr);

// The decision of the pending close prompt; maps by name onto QuitPlan::Answer.
enum class CloseDecision { cancel, embedAndSave, save, dontSave };
QuitPlan::Answer answer(CloseDecision decision);

// A file the embed did not write: its path and the failure's message.
using EmbedFailure = std::pair<QString, QString>;

// The alerts and the answers of their responses; any response other than a
// button's counts as the last choice.
Alert busyQuestion(const BusyWords::Question& question);
BusyWords::Answer busyAnswer(int response, bool hasSave);
Alert saveQuestion(const QString& name, bool quitting);
QuitPlan::Answer saveAnswer(int response);
// Reads the same whether quitting or not.
Alert pendingClosePrompt(const QString& name, int pendingCount);
CloseDecision pendingDecision(int response);
// The text of files the embed could not write, before the close goes on: the
// embedding subsystem's result words (refusals by kind, drives that stopped
// responding), handed in by the caller. Without them the count of files not
// written is given.
using EmbedFailureText = std::function<QString(const QList<EmbedFailure>& failures)>;
Alert embedFailureReport(const QList<EmbedFailure>& failures, const EmbedFailureText& text);

// Brings the application and the window (if any) to the front, then asks
// through `asker` (the real alert without one).
void presentBusyQuestion(const BusyWords::Question& question, QWidget* window,
    std::function<void(BusyWords::Answer)> handler, const Asker& asker = {});
void presentSaveQuestion(const QString& name, bool quitting, QWidget* window,
    std::function<void(QuitPlan::Answer)> handler, const Asker& asker = {});
void presentPendingClosePrompt(const QString& name, int pendingCount, QWidget* window,
    std::function<void(CloseDecision)> handler, const Asker& asker = {});
void presentEmbedFailureThenContinue(const QList<EmbedFailure>& failures, const EmbedFailureText& text,
    QWidget* window, std::function<void()> then, const Asker& asker = {});

} // namespace ClosePrompts
} // namespace vt
