#include "fileops/ui/FileOpsAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vt {

FilePrompts::Answer FileOpsAlerts::ask(const Alert& alert)
{
    const QPointer<QWidget> window = QApplication::activeWindow();
    QMessageBox box(window);
    box.setIcon(alert.warning ? QMessageBox::Warning : QMessageBox::Question);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    box.setWindowModality(Qt::ApplicationModal);
    const QStringList titles = alert.buttons.isEmpty() ? QStringList { QStringLiteral("OK") } : alert.buttons;
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < titles.size(); ++i)
        buttons << box.addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    box.setDefaultButton(buttons.first());
    if (alert.escapeIndex >= 0 && alert.escapeIndex < buttons.size())
        box.setEscapeButton(buttons[alert.escapeIndex]);
    QCheckBox* suppress = nullptr;
    if (!alert.suppression.isEmpty()) {
        suppress = new QCheckBox(alert.suppression, &box);
        box.setCheckBox(suppress);
    }
    box.exec();
    // Keys go back to the window once the alert is gone, also without a window manager.
    if (window)
        window->activateWindow();
    Answer answer;
    answer.index = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    answer.suppress = suppress && suppress->isChecked();
    return answer;
}

} // namespace vt
