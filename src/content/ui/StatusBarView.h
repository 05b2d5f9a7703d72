#pragma once

#include "content/StatusBarModel.h"
#include "platform/Published.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace vt {

class ImageLibrary;

// The one-line bar at the foot of a catalog window: the progress slot with its
// Stop button, the preview section, the selected item's path, the centred
// message and the item counts. Widths come from templates of the widest texts,
// so the bar does not jump while counts tick.
class StatusBarView : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarView(
        ImageLibrary& library, StatusSlot::Schedule schedule = {}, QWidget* parent = nullptr);
    ~StatusBarView() override;

    // What the bar shows now (tests).
    bool slotVisible() const;
    QString slotText() const;
    bool stopVisible() const;
    bool stopEnabled() const;
    QString stopHelp() const;
    QString pathText() const;
    int pathLeft() const;
    QString middleText() const;
    QString countsText() const;
    const StatusSlot& slot() const { return m_slot; }
    double reserve() const { return m_reserve; }

    // Applies the library's state now rather than on the next turn.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRefresh();
    void place();
    double slotWidth() const;
    StatusBarLayout::In measures() const;

    QPointer<ImageLibrary> m_library;
    StatusSlot m_slot;
    QTimer* m_refresh = nullptr;
    std::optional<int> m_lastSlotState;
    bool m_wasBusy = false;
    double m_reserve = 0;
    StatusBarState m_state;

    QWidget* m_slotRow = nullptr;
    QLabel* m_phaseName = nullptr;
    QLabel* m_phaseCount = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_stopKey = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_middle = nullptr;
    QWidget* m_right = nullptr;
    QLabel* m_saving = nullptr;
    QLabel* m_counts = nullptr;
    QString m_pathFull;
    QString m_middleFull;
    Subscription m_watch;
    Subscription m_progressWatch;
};

} // namespace vt
