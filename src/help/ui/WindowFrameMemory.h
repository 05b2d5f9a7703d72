#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace vt {

// Keeps a window's frame in the settings under a name, across runs: the
// window takes the remembered frame (fitted onto a connected screen) or is
// centred, and every move or resize is remembered.
class WindowFrameMemory : public QObject {
    Q_OBJECT
public:
    static void attach(QWidget* window, const QString& name);
    static QString key(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFrameMemory(QWidget* window, const QString& name);
    QString m_name;
};

} // namespace vt
