/*
 * Builds message boxes from an Alert description and turns the way they close into an Answer. ask
 * and askModal share makeBox and answerOf; the first shows the box and reports through a callback,
 * the second blocks until it is closed. Each button carries its place in the caller's list as the
 * property "vtIndex", and the do-not-show-again widget is found again by object names, so these
 * strings must agree between the functions that set and read them.
 */
#include "window/ui/WindowAlerts.h"

#include "platform/UserDefaults.h"
#include "platform/ui/SignalAnswer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vt::WindowAlerts {

// The setting is written before the wrapped callback runs, so code in it already sees the new
// value. An unticked box writes nothing and leaves an earlier true in place.
Answered rememberingSuppression(const QString& key, Answered answered)
{
    return [key, answered = std::move(answered)](const Answer& answer) {
        if (answer.suppress)
            UserDefaults::shared().set(key, PlistValue(true));
        if (answered)
            answered(answer);
    };
}

bool hasSheet(const QWidget* window)
{
    if (!window)
        return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A sheet's parent may be a widget deep inside the window, so the parent's window() is
        // compared rather than the parent itself.
        if (widget != window && widget->isVisible() && widget->windowModality() == Qt::WindowModal
            && widget->parentWidget() && widget->parentWidget()->window() == window)
            return true;
    }
    return false;
}

QWidget* makeChoiceView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    // update() looks for this name to move the widget, and choiceOf reads the buttons by the names
    // "box" and "always" set below.
    view->setObjectName(QStringLiteral("refusalChoice"));
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* box = new QCheckBox(RefusalNotice::boxTitle, view);
    box->setObjectName(QStringLiteral("box"));
    auto* forNow = new QRadioButton(RefusalNotice::forNowTitle, view);
    forNow->setObjectName(QStringLiteral("forNow"));
    auto* always = new QRadioButton(RefusalNotice::alwaysTitle, view);
    always->setObjectName(QStringLiteral("always"));
    auto* inner = new QVBoxLayout;
    inner->setSpacing(4);
    inner->setContentsMargins(20, 0, 0, 0);
    inner->addWidget(forNow);
    inner->addWidget(always);
    outer->addWidget(box);
    outer->addLayout(inner);
    auto* group = new QButtonGroup(view);
    group->addButton(forNow);
    group->addButton(always);
    // The scope has a value from the start, so ticking the box alone means "for now".
    forNow->setChecked(true);
    forNow->setEnabled(false);
    always->setEnabled(false);
    QObject::connect(box, &QCheckBox::toggled, view, [forNow, always](bool on) {
        forNow->setEnabled(on);
        always->setEnabled(on);
    });
    return view;
}

// A null view gives the default choice. Unticking the box greys the radio buttons but does not
// reset them, so always can be true while box is false: look at box first.
RefusalNotice::Choice choiceOf(const QWidget* view)
{
    RefusalNotice::Choice choice;
    if (!view)
        return choice;
    if (auto* box = view->findChild<QCheckBox*>(QStringLiteral("box")))
        choice.box = box->isChecked();
    if (auto* always = view->findChild<QRadioButton*>(QStringLiteral("always")))
        choice.always = always->isChecked();
    return choice;
}

namespace {

// Under the rest of the box: the box lays itself out anew when its texts
// change, and leaves a widget of ours where it stood.
void placeBelow(QMessageBox* box, QWidget* view)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        // Taken out first so that a widget already in the grid can move to the new last row. With
        // 3 columns it starts in column 1 and spans 2, leaving the icon's column free.
        grid->removeWidget(view);
        grid->addWidget(view, grid->rowCount(), 1, 1, grid->columnCount() - 1);
    }
}

// Only a sheet gets the window as parent. The choice widget, or null, goes out through choice; it
// belongs to the box and must be read before the box is deleted.
QMessageBox* makeBox(const Alert& alert, bool sheet, QWidget** choice)
{
    auto* box = new QMessageBox(sheet ? alert.window.data() : nullptr);
    box->setIcon(alert.style == Style::warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    const QStringList buttons
        = alert.buttons.isEmpty() ? QStringList { QStringLiteral("OK") } : alert.buttons;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box->addButton(
            buttons[i], i == alert.escapeIndex ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        // QMessageBox arranges buttons by role and platform, so their order on screen says nothing
        // about the caller's list; the index is kept on the button.
        button->setProperty("vtIndex", i);
        if (i == alert.defaultIndex)
            box->setDefaultButton(button);
        else
            button->setAutoDefault(false);
        if (i == alert.escapeIndex)
            box->setEscapeButton(button);
        if (i == alert.defaultIndex && alert.onlyInforms)
            SignalAnswer::mark(*button, SignalAnswer::When::atOnce);
    }
    if (!alert.suppression.isEmpty())
        box->setCheckBox(new QCheckBox(alert.suppression, box));
    *choice = nullptr;
    if (alert.refusalChoice) {
        *choice = makeChoiceView(box);
        placeBelow(box, *choice);
    }
    box->setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

// Asks for the keyboard, on the default button, so that Return and Escape
// answer the alert without a click.
void takeKeys(QMessageBox* box)
{
    box->raise();
    box->activateWindow();
    if (QPushButton* button = box->defaultButton())
        button->setFocus(Qt::ActiveWindowFocusReason);
}

// A window manager may leave the keyboard with, or give it back to, the
// window a sheet blocks, whose keys would go nowhere: while the sheet shows,
// the window hands the keyboard on to it.
class KeysToSheet : public QObject {
public:
    // A child of the sheet, so the filter goes away with it and the window gets its own activation
    // back.
    KeysToSheet(QMessageBox* sheet, QWidget* window)
        : QObject(sheet)
        , m_sheet(sheet)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && m_sheet && m_sheet->isVisible())
            // After the activation under way has ended.
            QTimer::singleShot(0, m_sheet, [sheet = m_sheet] {
                if (sheet && sheet->isVisible())
                    takeKeys(sheet);
            });
        // The event is only watched; the window still handles it.
        return false;
    }

private:
    QPointer<QMessageBox> m_sheet;
};

// A box closed without one of our buttons gives closed, the alert's escape index, which is -1 if
// it has none.
Answer answerOf(const QMessageBox* box, const QWidget* choice, int closed)
{
    Answer answer;
    const QAbstractButton* clicked = box->clickedButton();
    answer.index
        = clicked && clicked->property("vtIndex").isValid() ? clicked->property("vtIndex").toInt() : closed;
    answer.suppress = box->checkBox() && box->checkBox()->isChecked();
    answer.choice = choiceOf(choice);
    return answer;
}

} // namespace

// An asker must call back before it returns, since the callback writes into a local variable; if
// it does not call back, the index stays -1. The box is not deleted on close, so the answer can
// still be read after exec().
Answer askModal(const Alert& alert, const Asker& asker)
{
    Alert modal = alert;
    modal.modalOnly = true;
    if (asker) {
        Answer answer;
        asker(modal, [&answer](const Answer& given) { answer = given; });
        return answer;
    }
    QWidget* choice = nullptr;
    std::unique_ptr<QMessageBox> box(makeBox(modal, false, &choice));
    box->exec();
    return answerOf(box.get(), choice, modal.escapeIndex);
}

QPointer<QMessageBox> ask(const Alert& alert, Answered answered, const Asker& asker)
{
    if (asker) {
        asker(alert, std::move(answered));
        return nullptr;
    }
    // A hidden window, or one that already has a sheet, gets an application-modal box instead.
    const bool sheet
        = alert.window && !alert.modalOnly && alert.window->isVisible() && !hasSheet(alert.window);
    QWidget* choice = nullptr;
    QMessageBox* box = makeBox(alert, sheet, &choice);
    // The box owns itself from here on; the QPointer returned turns null once it is gone.
    box->setAttribute(Qt::WA_DeleteOnClose);
    const int closed = alert.escapeIndex;
    // The keys go back where they were typed before, also without a window
    // manager, and before the answer can bring up another alert.
    const QPointer<QWidget> typing
        = QApplication::activeWindow() ? QPointer<QWidget>(QApplication::activeWindow()) : alert.window;
    QObject::connect(
        box, &QMessageBox::finished, box, [box, choice, closed, typing, answered = std::move(answered)] {
            // Read first, while the box and its widgets still exist.
            const Answer answer = answerOf(box, choice, closed);
            if (typing && typing->isVisible())
                typing->activateWindow();
            if (answered)
                answered(answer);
        });
    // open() would make any alert window-modal, one without a window too.
    if (sheet) {
        box->open();
        new KeysToSheet(box, alert.window);
    } else {
        box->show();
    }
    takeKeys(box);
    return box;
}

// Buttons are only added, never removed or retitled, so those shown must be the first ones of
// alert.buttons. With "OK" shown and a list of two, the loop starts at 1 and the new button
// answers with index 1.
void update(QMessageBox* box, const Alert& alert)
{
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    const int shown = int(box->buttons().size());
    for (int i = shown; i < alert.buttons.size(); ++i) {
        QPushButton* button = box->addButton(alert.buttons[i], QMessageBox::ActionRole);
        button->setProperty("vtIndex", i);
        button->setAutoDefault(false);
    }
    if (auto* choice = box->findChild<QWidget*>(QStringLiteral("refusalChoice"), Qt::FindDirectChildrenOnly))
        placeBelow(box, choice);
    box->adjustSize();
}

} // namespace vt::WindowAlerts
