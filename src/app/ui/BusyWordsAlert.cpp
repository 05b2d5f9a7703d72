/*
 * Builds the message box for the question about running work and ties Return and Escape to its
 * first button. The box comes from alert(), and escKeeps() then rearranges the keys of a finished
 * box.
 */
#include "app/ui/BusyWordsAlert.h"

#include "app/ui/AlertEscape.h"
#include "app/ui/ClosePrompts.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>

namespace vt::BusyWords {

std::unique_ptr<QMessageBox> alert(const Question& question)
{
    ClosePrompts::Alert plain = ClosePrompts::busyQuestion(question);
    plain.escapeKeepsFirst = false;
    return ClosePrompts::makeBox(plain);
}

std::unique_ptr<QObject> escKeeps(QMessageBox& alert)
{
    const QList<QAbstractButton*> buttons = alert.buttons();
    if (buttons.isEmpty())
        return nullptr;
    // The first button is known by its vtResponse property. If no button carries the matching
    // value, the first in the list stands in.
    QAbstractButton* first = nullptr;
    // The buttons in the order they were added.
    for (QAbstractButton* button : buttons)
        if (button->property("vtResponse").toInt() == ClosePrompts::firstButton)
            first = button;
    if (!first)
        first = buttons.first();
    // Competing shortcuts are cleared before the first button becomes the default. Two buttons
    // sharing a key would make it ambiguous, and Qt then clicks neither.
    for (QAbstractButton* button : buttons) {
        if (button == first)
            continue;
        const QKeySequence key = button->shortcut();
        if (key == QKeySequence(Qt::Key_Return) || key == QKeySequence(Qt::Key_Enter)
            || key == QKeySequence(Qt::Key_Escape))
            button->setShortcut(QKeySequence());
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault())
            push->setDefault(false);
    }
    if (auto* push = qobject_cast<QPushButton*>(first))
        alert.setDefaultButton(push);
    alert.setEscapeButton(first);
    return AlertEscape::clicks(first, &alert);
}

} // namespace vt::BusyWords
