#include "settings/ui/TablessLineEdit.h"

#include <QKeyEvent>
#include <QValidator>

namespace vt {

namespace {

// Every way text gets in (typing, paste, drop, input methods) passes the validator.
class NoTabs : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = TablessLineEdit::spaced(input);
        return Acceptable;
    }
};

} // namespace

TablessLineEdit::TablessLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setValidator(new NoTabs(this));
}

QString TablessLineEdit::spaced(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

bool TablessLineEdit::event(QEvent* event)
{
    // Tab and Shift+Tab always leave the field, even where a widget would take them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QLineEdit::event(event);
}

} // namespace vt
