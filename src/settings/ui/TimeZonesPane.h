#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>

class QFrame;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace vt {

class TimeZoneChecks;
class TimeZoneData;

// The "Time Zones" tab: the state of the zone rules and of the regions map in
// use, and "Check Now", which runs one of the application's checks. The texts
// are worked out again on every refresh, which a change of the data in use
// also brings.
class TimeZonesPane : public QWidget {
    Q_OBJECT
public:
    // Shows the data the checks run on.
    TimeZonesPane(
        TimeZoneChecks& checks, std::function<QIcon(const QString&)> symbol, QWidget* parent = nullptr);
    ~TimeZonesPane() override;

    void refresh();
    void checkNow();
    bool checking() const { return m_checking; }
    void setCautionShown(bool shown);
    bool cautionShown() const;

    QPushButton* checkButton() const { return m_check; }
    QProgressBar* progress() const { return m_progress; }
    QToolButton* cautionButton() const { return m_info; }
    // The value labels of the rules' and of the map's rows, in order.
    const QList<QLabel*>& ruleValues() const { return m_ruleValues; }
    const QList<QLabel*>& mapValues() const { return m_mapValues; }
    QLabel* rulesStatus() const { return m_rulesStatus; }
    QLabel* mapStatus() const { return m_mapStatus; }

private:
    void fillRows(QGridLayout* grid, QList<QLabel*>& labels, QList<QLabel*>& values, int count);

    TimeZoneChecks& m_checks;
    TimeZoneData& m_data;
    bool m_checking = false;
    QList<QLabel*> m_ruleLabels;
    QList<QLabel*> m_ruleValues;
    QList<QLabel*> m_mapLabels;
    QList<QLabel*> m_mapValues;
    QLabel* m_rulesStatus = nullptr;
    QLabel* m_mapStatus = nullptr;
    QPushButton* m_check = nullptr;
    QProgressBar* m_progress = nullptr;
    QToolButton* m_info = nullptr;
    QFrame* m_caution = nullptr;
    quint64 m_observer = 0;
};

} // namespace vt
