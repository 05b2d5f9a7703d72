/*
 * Turns each closing question into an Alert value, shows it, and maps the number that comes back
 * onto a typed answer. Each present function builds its Alert, passes it to ask with a reply
 * lambda, and that lambda calls the matching answer function before the caller's handler. Button
 * order is the contract between the two halves: a response is firstButton plus the index in
 * Alert::buttons, so reordering a list means changing its answer function and its escape, shortcut
 * and signal indices too.
 */
#include "app/ui/ClosePrompts.h"

#include "app/ui/BusyWordsAlert.h"
#include "platform/ui/SignalAnswer.h"
#include "platform/ui/WindowOrder.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vt::ClosePrompts {

namespace {

// Dynamic property that carries each button's response from makeBox to the finished handler in
// showBox; both must use the same name.
constexpr const char* responseProperty = "vtResponse";

// The real asker: a window-modal alert on the window, else an application-modal one.
void showBox(const Alert& alert, QWidget* window, Reply reply)
{
    // Ownership leaves the unique_ptr here, because the box has to outlive this call; the finished
    // handler disposes of it with deleteLater.
    QMessageBox* box = makeBox(alert, window).release();
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    std::shared_ptr<QObject> monitor;
    if (alert.escapeKeepsFirst)
        monitor = BusyWords::escKeeps(*box);
    QObject::connect(box, &QMessageBox::finished, box, [box, monitor, reply = std::move(reply)]() mutable {
        // The key monitor goes as soon as the alert has ended.
        monitor.reset();
        const QAbstractButton* clicked = box->clickedButton();
        // Zero means the box ended without a clicked button. It lies below firstButton, so the
        // answer functions treat it as their last choice.
        const int response = clicked ? clicked->property(responseProperty).toInt() : 0;
        // Deletion is deferred to the event loop, so the box still exists while its own signal is
        // being delivered and the reply runs.
        box->deleteLater();
        if (reply)
            reply(response);
    });
    // open() returns at once; the answer arrives later through the finished signal, so callers
    // must not expect a result when ask returns.
    box->open();
}

} // namespace

void ask(const Alert& alert, QWidget* window, Reply reply, const Asker& asker)
{
    if (asker)
        asker(alert, window, std::move(reply));
    else
        showBox(alert, window, std::move(reply));
}

std::unique_ptr<QMessageBox> makeBox(const Alert& alert, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(alert.message);
    box->setInformativeText(alert.info);
    // The index is matched against each special role in turn, so one button can hold several, and
    // a role left at -1 matches none. In the save question button 0 is both default and signal
    // button, while button 2 gets 1002 and Escape.
    for (int i = 0; i < alert.buttons.size(); ++i) {
        QPushButton* button = box->addButton(alert.buttons[i], QMessageBox::ActionRole);
        button->setProperty(responseProperty, firstButton + i);
        if (i == 0)
            box->setDefaultButton(button);
        if (i == alert.escapeButton)
            box->setEscapeButton(button);
        if (i == alert.commandDButton)
            button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        if (i == alert.signalButton)
            SignalAnswer::mark(*button, SignalAnswer::When::afterGrace);
    }
    return box;
}

QuitPlan::Answer answer(CloseDecision decision)
{
    switch (decision) {
    case CloseDecision::embedAndSave:
        return QuitPlan::Answer::embedAndSave;
    case CloseDecision::save:
        return QuitPlan::Answer::save;
    case CloseDecision::dontSave:
        return QuitPlan::Answer::dontSave;
    case CloseDecision::cancel:
        // Cancel shares the fallthrough return, so a value outside the enumerators also cancels
        // and loses nothing.
        break;
    }
    return QuitPlan::Answer::cancel;
}

Alert busyQuestion(const BusyWords::Question& question)
{
    Alert alert;
    alert.message = question.message;
    alert.info = question.info;
    alert.buttons = { question.keep };
    if (question.save)
        alert.buttons.append(*question.save);
    alert.buttons.append(question.stop);
    // Escape is bound to the first button only when there is a save choice, that is, when three
    // buttons are offered.
    alert.escapeKeepsFirst = question.save.has_value();
    // Stops the work and, where it can, saves: the next question then saves.
    alert.signalButton = question.save ? 1 : int(alert.buttons.size()) - 1;
    return alert;
}

// The same number can mean two things: 1001 is save when the question had a save button, but stop
// when it had only keep and stop. That is why hasSave has to travel with the response.
BusyWords::Answer busyAnswer(int response, bool hasSave)
{
    if (response == firstButton)
        return BusyWords::Answer::keep;
    if (response == firstButton + 1 && hasSave)
        return BusyWords::Answer::save;
    return BusyWords::Answer::stop;
}

Alert saveQuestion(const QString& name, bool quitting)
{
    Alert alert;
    alert.message = QuitPlan::saveQuestionTitle(name, quitting);
    alert.info = QStringLiteral("Your changes will be lost if you do not save them.");
    alert.buttons = { QStringLiteral("Save"), QStringLiteral("Don’t Save"), QStringLiteral("Cancel") };
    // These are indices into the list above: Ctrl+D presses Don’t Save and Escape presses Cancel.
    alert.commandDButton = 1;
    alert.escapeButton = 2;
    alert.signalButton = 0; // Save
    return alert;
}

QuitPlan::Answer saveAnswer(int response)
{
    if (response == firstButton)
        return QuitPlan::Answer::save;
    if (response == firstButton + 1)
        return QuitPlan::Answer::dontSave;
    // Takes in 1002, the Cancel button, as well as 0 from a box that ended without a click.
    return QuitPlan::Answer::cancel;
}

Alert pendingClosePrompt(const QString& name, int pendingCount)
{
    Alert alert;
    alert.message = QStringLiteral("Embed the changes in “") + name + QStringLiteral("” and save it?");
    // One is spelled out to get the singular; other counts go through QLocale, so 1200 reads as
    // 1,200 in an English locale. The sentence about embedding follows in both cases.
    alert.info = (pendingCount == 1 ? QStringLiteral("1 change is not yet embedded.")
                                    : QLocale().toString(pendingCount)
                             + QStringLiteral(" changes are not yet embedded."))
        + QStringLiteral(" Embedding writes them into the original files so other apps can see them.");
    alert.buttons = { QStringLiteral("Embed and Save"), QStringLiteral("Save"), QStringLiteral("Don’t Save"),
        QStringLiteral("Cancel") };
    alert.commandDButton = 2;
    alert.escapeButton = 3;
    // Save: the changes not embedded stay in the catalog, no file is written.
    alert.signalButton = 1;
    return alert;
}

CloseDecision pendingDecision(int response)
{
    // Subtracting firstButton gives back the button index: 1002 becomes 2, Don’t Save. Cancel is
    // index 3 and falls to the default, as does 0, which becomes -1000.
    switch (response - firstButton) {
    case 0:
        return CloseDecision::embedAndSave;
    case 1:
        return CloseDecision::save;
    case 2:
        return CloseDecision::dontSave;
    default:
        return CloseDecision::cancel;
    }
}

Alert embedFailureReport(const QList<EmbedFailure>& failures, const EmbedFailureText& text)
{
    Alert alert;
    alert.message = QStringLiteral("Some changes could not be written");
    // The caller's wording replaces the whole informative text; the count is used only when no
    // text function was handed in.
    if (text)
        alert.info = text(failures);
    else
        alert.info = failures.size() == 1
            ? QStringLiteral("1 file could not be written.")
            : QLocale().toString(qsizetype(failures.size())) + QStringLiteral(" files could not be written.");
    // With a single button, QMessageBox lets Escape press it as well, so no escape index is
    // needed.
    alert.buttons = { QStringLiteral("Continue") };
    return alert;
}

void presentBusyQuestion(const BusyWords::Question& question, QWidget* window,
    std::function<void(BusyWords::Answer)> handler, const Asker& asker)
{
    WindowOrder::bringToFront(window);
    // Taken by value before asking, since the question is only a reference and the reply may run
    // after it has gone.
    const bool hasSave = question.save.has_value();
    ask(
        busyQuestion(question), window,
        [hasSave, handler = std::move(handler)](int response) {
            if (handler)
                handler(busyAnswer(response, hasSave));
        },
        asker);
}

void presentSaveQuestion(const QString& name, bool quitting, QWidget* window,
    std::function<void(QuitPlan::Answer)> handler, const Asker& asker)
{
    ask(
        saveQuestion(name, quitting), window,
        [handler = std::move(handler)](int response) {
            if (handler)
                handler(saveAnswer(response));
        },
        asker);
}

void presentPendingClosePrompt(const QString& name, int pendingCount, QWidget* window,
    std::function<void(CloseDecision)> handler, const Asker& asker)
{
    ask(
        pendingClosePrompt(name, pendingCount), window,
        [handler = std::move(handler)](int response) {
            if (handler)
                handler(pendingDecision(response));
        },
        asker);
}

void presentEmbedFailureThenContinue(const QList<EmbedFailure>& failures, const EmbedFailureText& text,
    QWidget* window, std::function<void()> then, const Asker& asker)
{
    ask(
        embedFailureReport(failures, text), window,
        [then = std::move(then)](int) {
            if (then)
                then();
        },
        asker);
}

} // namespace vt::ClosePrompts
