#pragma once

#include <QObject>
#include <QSet>

namespace vt {

// Whether an arrow key is down anywhere in the application, as far as its
// windows saw the key go down and up (the desktop gives no keyboard state).
class ArrowKeyState : public QObject {
    Q_OBJECT
public:
    static ArrowKeyState& shared();
    bool anyDown() const { return !m_down.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ArrowKeyState();
    QSet<int> m_down;
};

} // namespace vt
