/*
 * Keeps the whole hint apart from the shown text, so that each resize cuts it anew from the full
 * wording.
 */
#include "find/ui/FindHintLabel.h"

namespace vt {

FindHintLabel::FindHintLabel(QWidget* parent)
    : QLabel(parent)
{
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    setFont(caption);
    setForegroundRole(QPalette::PlaceholderText);
    setMinimumWidth(0);
    // The row alone sets the width; the size hint follows the cut text and would hold the label
    // narrow.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void FindHintLabel::setHint(const QString& hint)
{
    m_hint = hint;
    setToolTip(hint);
    elide();
}

void FindHintLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void FindHintLabel::elide()
{
    setText(fontMetrics().elidedText(m_hint, Qt::ElideRight, std::max(0, width())));
}

} // namespace vt
