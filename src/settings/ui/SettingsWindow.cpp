/*
 * Keeps one window alive behind a guarded pointer and swaps a single pane under its tab strip. A
 * click on the strip goes through choose(), which stores the tab and has showPane() throw away the
 * old pane and build a new one. The window's place and size are read back on the first show and
 * written on later moves and resizes and on hiding, both under kFrameKey in the user defaults.
 * m_services.defaults must be set, since the constructor already reads the stored tab through it.
 */
#include "settings/ui/SettingsWindow.h"

#include "platform/UserDefaults.h"
#include "platform/WindowGeometry.h"
#include "platform/ui/WindowPlacement.h"
#include "settings/SettingsWords.h"
#include "settings/ui/AddingPane.h"
#include "settings/ui/GPSDevicesPane.h"
#include "settings/ui/GeneralPane.h"
#include "settings/ui/GridPane.h"
#include "settings/ui/MapPane.h"
#include "settings/ui/TimeZonesPane.h"
#include "settings/ui/UnitsPane.h"
#include "settings/ui/VocabularyPane.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vt {

namespace {

// The pointer is null before the first show() and turns null again by itself if the window is ever
// destroyed, so neither show() nor existing() can meet a dangling one.
QPointer<SettingsWindow>& made()
{
    static QPointer<SettingsWindow> window;
    return window;
}

} // namespace

SettingsWindow::SettingsWindow(SettingsServices services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(SettingsWords::windowTitle());
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Closing must leave the object alive: existing() goes on returning it and the next show()
    // brings the same window back.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(20, 12, 20, 0);
    m_strip = new QTabBar(this);
    m_strip->setObjectName(QStringLiteral("settingsTabs"));
    m_strip->setExpanding(false);
    m_strip->setDrawBase(false);
    m_strip->setUsesScrollButtons(false);
    for (PrefTab tab : PrefTabs::allCases())
        m_strip->addTab(PrefTabs::rawValue(tab));
    stripRow->addStretch(1);
    stripRow->addWidget(m_strip);
    stripRow->addStretch(1);
    m_layout->addLayout(stripRow);

    showPane(PrefTabs::current(*m_services.defaults));
    // Connected after the tabs are in and the stored one is shown, so the changes of current tab
    // made while building do not reach choose(). The test against m_tab also drops a signal for
    // the tab already shown.
    connect(m_strip, &QTabBar::currentChanged, this, [this](int index) {
        const QList<PrefTab>& tabs = PrefTabs::allCases();
        if (index >= 0 && index < tabs.size() && tabs[index] != m_tab)
            choose(tabs[index]);
    });
    resize(660, 640);
}

// With a modifier other than the keypad one, as in Shift+Escape, the key goes on to QWidget.
void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape that no field or list took for itself closes the window, as in
    // other settings windows.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The services count only when the window is made; a later call shows the existing window with
// those it already holds.
SettingsWindow& SettingsWindow::show(const SettingsServices& services)
{
    QPointer<SettingsWindow>& window = made();
    if (!window)
        window = new SettingsWindow(services);
    // The static show() hides the inherited one, so the base class has to be named.
    window->QWidget::show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return *window;
}

SettingsWindow* SettingsWindow::existing()
{
    return made().data();
}

void SettingsWindow::choose(PrefTab tab)
{
    PrefTabs::choose(tab, *m_services.defaults);
    showPane(tab);
}

void SettingsWindow::showPane(PrefTab tab)
{
    m_tab = tab;
    {
        // Moving the strip here must not come back as a click, which would store the tab and build
        // the pane a second time.
        const QSignalBlocker quiet(m_strip);
        m_strip->setCurrentIndex(int(PrefTabs::allCases().indexOf(tab)));
    }
    if (m_pane) {
        m_layout->removeWidget(m_pane);
        m_pane->hide();
        // Deletion waits for the event loop, so code of the old pane that is still running can
        // finish. It is out of the layout and hidden at once.
        m_pane->deleteLater();
    }
    m_pane = makePane(tab);
    m_pane->setObjectName(QStringLiteral("settingsPane"));
    m_layout->addWidget(m_pane, 1);
    m_pane->show();
}

QWidget* SettingsWindow::makePane(PrefTab tab)
{
    UserDefaults& defaults = *m_services.defaults;
    switch (tab) {
    case PrefTab::general:
        return new GeneralPane(m_services, this);
    case PrefTab::adding:
        return new AddingPane(defaults, this);
    case PrefTab::units:
        return new UnitsPane(defaults, this);
    case PrefTab::grid:
        return new GridPane(defaults, this);
    case PrefTab::map:
        return new MapPane(defaults, this);
    case PrefTab::gpsDevices:
        return new GPSDevicesPane(*m_services.trust, m_services.catalogs, this);
    case PrefTab::timeZones:
        return new TimeZonesPane(*m_services.timeZoneChecks, m_services.symbol, this);
    case PrefTab::vocabulary:
        return new VocabularyPane(*m_services.vocabulary, m_services.symbol, this);
    }
    // Reached only by a value outside the enumeration; showPane() uses the result without a test,
    // so it must not be null.
    return new QWidget(this);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    // Once per window: a later show keeps the place the window had when hidden. Until the flag is
    // set, moves and resizes are not saved, so the constructor's 660 by 640 cannot replace the
    // stored frame.
    if (!m_frameRestored) {
        m_frameRestored = true;
        restoreFrame();
    }
    QWidget::showEvent(event);
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    saveFrame();
    QWidget::hideEvent(event);
}

void SettingsWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_frameRestored && isVisible())
        saveFrame();
}

void SettingsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_frameRestored && isVisible())
        saveFrame();
}

// Takes four numbers: x, y, width and height. A missing array, another length, an empty size or a
// frame the desktop laid out leads to the centre of the screen instead.
void SettingsWindow::restoreFrame()
{
    const auto stored = m_services.defaults->array(kFrameKey);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (stored && stored->size() == 4) {
        const QRectF frame(stored->at(0).toDouble(), stored->at(1).toDouble(), stored->at(2).toDouble(),
            stored->at(3).toDouble());
        // The frame is judged against the screen holding its top left corner, or the primary one
        // if that corner is now on no screen.
        if (QScreen* at = QGuiApplication::screenAt(frame.topLeft().toPoint()))
            screen = at;
        // One saved while the desktop laid the window out (tiled, maximised) is not restored.
        if (screen && frame.width() > 0 && frame.height() > 0
            && !WindowGeometry::laidOutByDesktop(frame, QRectF(screen->availableGeometry()), false)) {
            // A stored 500 by 300 comes back as 560 by 440, the minimum size.
            resize(
                std::max(int(frame.width()), kMinimumWidth), std::max(int(frame.height()), kMinimumHeight));
            move(frame.topLeft().toPoint());
            WindowPlacement::fitOntoScreen(this);
            return;
        }
    }
    // On an available area of 1920 by 1080 at the origin, a 660 by 640 window goes to (630, 220).
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    WindowPlacement::fitOntoScreen(this);
}

void SettingsWindow::saveFrame()
{
    if (!WindowPlacement::ownFrame(this))
        return;
    // The place of the frame and the size of the content, as move() and resize() take them.
    m_services.defaults->set(kFrameKey,
        PlistValue::Array {
            PlistValue(pos().x()), PlistValue(pos().y()), PlistValue(width()), PlistValue(height()) });
}

} // namespace vt
