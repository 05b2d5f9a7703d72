#include "app/ui/SignalQuit.h"

#include "app/ui/QuitCoordinator.h"
#include "platform/QuitSignals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace vt {

namespace {

// An alert whose only answer is its one button.
QAbstractButton* onlyAnswer(QDialog* dialog)
{
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box)
        return nullptr;
    const QList<QAbstractButton*> buttons = box->buttons();
    return buttons.size() == 1 ? buttons.first() : nullptr;
}

} // namespace

SignalQuit::SignalQuit(QuitSignals& source, std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
    connect(&source, &QuitSignals::received, this, &SignalQuit::received);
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
    m_pending = true;
    step();
}

void SignalQuit::stepLater()
{
    // A turn later: an alert run in a nested loop has returned to its caller.
    QTimer::singleShot(0, this, &SignalQuit::step);
}

void SignalQuit::step()
{
    if (!m_pending)
        return;
    bool answered = false;
    for (QDialog* dialog : openAlerts()) {
        if (QAbstractButton* button = onlyAnswer(dialog)) {
            button->click();
            answered = true;
        }
    }
    if (QuitCoordinator::isUnderWay()) {
        m_pending = false;
        return;
    }
    // What an answered alert leads to may be another alert: looked at again.
    if (answered) {
        stepLater();
        return;
    }
    const QList<QDialog*> questions = openAlerts();
    if (!questions.isEmpty()) {
        for (QDialog* question : questions) {
            connect(question, &QDialog::finished, this, &SignalQuit::stepLater, Qt::UniqueConnection);
            connect(question, &QObject::destroyed, this, &SignalQuit::stepLater, Qt::UniqueConnection);
        }
        return;
    }
    m_pending = false;
    if (m_quit)
        m_quit();
}

} // namespace vt
