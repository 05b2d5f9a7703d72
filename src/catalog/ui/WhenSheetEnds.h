#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vt {

// Runs work once the sheet on a window has ended, so that a panel never opens
// over another sheet. A sheet is a visible window-modal top-level widget whose
// parent belongs to the window. Main thread.
class WhenSheetEnds : public QObject {
    Q_OBJECT
public:
    // Returns at once. The work runs on a later turn of the main loop after
    // the first sheet of the window ends, and never again.
    static void on(QWidget* window, std::function<void()> work);

    // The sheet the window shows, or null.
    static QWidget* sheetOf(const QWidget* window);
    static bool hasSheet(const QWidget* window) { return sheetOf(window) != nullptr; }

    // Instances still waiting.
    static int waitingCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WhenSheetEnds(QWidget* window, std::function<void()> work);
    void fire();

    QPointer<QWidget> m_window;
    std::function<void()> m_work;
};

} // namespace vt
