/*
 * Turns an alert description into a message box and reports the answer as a button index. ask()
 * hands the alert to the asker when one is given and builds no box; otherwise it shows the box
 * from make() without blocking. The index travels in each button's "vtIndex" property, written by
 * make() and read when the box finishes, so the two must keep the same property name.
 */
#include "catalog/ui/CatalogAlerts.h"

#include <QMessageBox>
#include <QPushButton>

namespace vt::CatalogAlerts {

namespace {

QStringList buttonsOf(const Alert& alert)
{
    return alert.buttons.isEmpty() ? QStringList { QStringLiteral("OK") } : alert.buttons;
}

QMessageBox::Icon iconOf(Style style)
{
    switch (style) {
    case Style::informational:
        return QMessageBox::Information;
    case Style::warning:
        return QMessageBox::Warning;
    case Style::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

// The answer of an alert closed without a button.
int closedAnswer(const Alert& alert)
{
    const int count = int(buttonsOf(alert).size());
    // An index outside the buttons counts as none: with the lone default "OK", escapeIndex 1 gives
    // -1 and escapeIndex 0 gives 0.
    return alert.escapeIndex >= 0 && alert.escapeIndex < count ? alert.escapeIndex : -1;
}

} // namespace

QMessageBox* make(const Alert& alert)
{
    auto* box = new QMessageBox(alert.window);
    box->setIcon(iconOf(alert.style));
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    const QStringList buttons = buttonsOf(alert);
    for (int i = 0; i < buttons.size(); ++i) {
        // Roles keep the order we give; only the Escape button rejects.
        QPushButton* button = box->addButton(
            buttons[i], i == alert.escapeIndex ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        button->setProperty("vtIndex", i);
        if (i == 0)
            box->setDefaultButton(button);
        if (i == alert.escapeIndex)
            box->setEscapeButton(button);
    }
    box->setWindowModality(alert.window ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

void ask(const Alert& alert, Answered answered, const Asker& asker)
{
    if (asker) {
        asker(alert, std::move(answered));
        return;
    }
    QMessageBox* box = make(alert);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Worked out now, since the alert is the caller's reference and may be gone when the box
    // finishes.
    const int closed = closedAnswer(alert);
    QObject::connect(box, &QMessageBox::finished, box, [box, closed, answered = std::move(answered)] {
        const QAbstractButton* clicked = box->clickedButton();
        const int index = clicked ? clicked->property("vtIndex").toInt() : closed;
        if (answered)
            answered(index);
    });
    box->open();
}

} // namespace vt::CatalogAlerts
