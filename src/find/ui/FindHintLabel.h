#pragma once

#include <QLabel>

namespace vt {

// The query's hint beside the find bar: one line, cut at its end to the room
// it is given; the whole text is its tooltip.
class FindHintLabel : public QLabel {
    Q_OBJECT
public:
    explicit FindHintLabel(QWidget* parent = nullptr);
    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString m_hint;
};

} // namespace vt
