#pragma once

#include <QDialog>

class QLabel;

namespace vt {

class LocateProgress;

// The sheet shown while Locate Missing scans a folder: the folder's name, a
// moving bar, the count found so far and Stop. Stop (or Escape) only sets the
// scan's stop flag; the flow ends the sheet once the scan has returned.
class LocateProgressSheet : public QDialog {
    Q_OBJECT
public:
    LocateProgressSheet(LocateProgress& progress, QWidget* window);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LocateProgress& m_progress;
    QLabel* m_count = nullptr;
};

} // namespace vt
