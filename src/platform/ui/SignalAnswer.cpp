/*
 * Keeps the choice as a dynamic property on the button itself, so mark() has to run before of()
 * searches the dialog's children; the first marked button found wins.
 */
#include "platform/ui/SignalAnswer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QVariant>

namespace vt::SignalAnswer {

namespace {

constexpr const char* kProperty = "vtSignalAnswer";

} // namespace

void mark(QAbstractButton& button, When when)
{
    button.setProperty(kProperty, int(when));
}

Marked of(const QDialog& dialog)
{
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        const QVariant when = button->property(kProperty);
        if (when.isValid())
            return { button, When(when.toInt()) };
    }
    return {};
}

} // namespace vt::SignalAnswer
