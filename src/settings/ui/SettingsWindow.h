#pragma once

#include "settings/PrefTab.h"
#include "settings/ui/SettingsServices.h"

#include <QPointer>
#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace vt {

// The one Settings window of the run: a strip of eight tabs and the pane of the
// chosen one, made afresh each time its tab is shown. Every pane stores each
// change at once; there is nothing to apply. Closing only hides the window,
// and its place and size are kept for the next run. Main thread.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 560;
    static constexpr int kMinimumHeight = 440;
    inline static const QString kFrameKey = QStringLiteral("VT.windowFrame.VTPreferences");

    explicit SettingsWindow(SettingsServices services, QWidget* parent = nullptr);

    // Makes the window the first time, then shows it in front and makes it key.
    static SettingsWindow& show(const SettingsServices& services);
    static SettingsWindow* existing();

    PrefTab tab() const { return m_tab; }
    // What a click on the tab does: stores it and shows its pane anew.
    void choose(PrefTab tab);
    QWidget* pane() const { return m_pane; }
    QTabBar* strip() const { return m_strip; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPane(PrefTab tab);
    QWidget* makePane(PrefTab tab);
    void restoreFrame();
    void saveFrame();

    SettingsServices m_services;
    QTabBar* m_strip = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_pane;
    PrefTab m_tab = PrefTab::general;
    bool m_frameRestored = false;
};

} // namespace vt
