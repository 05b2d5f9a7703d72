#pragma once

#include "infopane/DateBlockContent.h"

#include <QWidget>

class QToolButton;

namespace vt {

// One date block of the info pane: the label with the content worked out for
// the selection, and a caution button that shows why a time needs checking.
class DateBlockView : public QWidget {
    Q_OBJECT
public:
    DateBlockView(const QString& label, const DateBlockContent& content, QWidget* parent = nullptr);

    const DateBlockContent& content() const { return m_content; }
    // The caution button, when the block has one.
    QToolButton* cautionButton() const { return m_caution; }
    void toggleCaution();
    bool cautionShown() const { return m_popup != nullptr; }

private:
    QToolButton* makeCautionButton();
    QWidget* row(const QString& label, const QString& value, bool info, bool colon);

    DateBlockContent m_content;
    QToolButton* m_caution = nullptr;
    QWidget* m_popup = nullptr;
};

} // namespace vt
