/*
 * Shows GPS devices in a searchable table and lets the user drop devices from the list or restore
 * the default trust. Rows come from the counter: load() asks for a count, the onRows callback
 * keeps the answer in m_rows, and showRows() filters it into the table. The selection is kept here
 * as keys, apart from the rows, so that it can be applied again after a refill. Changes of trust
 * arrive as notifications and force a new count.
 */
#include "settings/ui/GPSDevicesPane.h"

#include "capture/GPSDevicesTableController.h"
#include "capture/GPSTrust.h"
#include "capture/ui/GPSDevicesTableView.h"
#include "platform/NotificationCenter.h"
#include "settings/DeviceSearch.h"
#include "settings/SettingsWords.h"
#include "settings/ui/PaneStyle.h"
#include "settings/ui/TablessLineEdit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt {

GPSDevicesPane::GPSDevicesPane(
    GPSTrust& trust, std::function<QList<GPSDevicesCounter::Source>()> catalogs, QWidget* parent)
    : QWidget(parent)
    , m_trust(trust)
    , m_catalogs(std::move(catalogs))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    setMinimumSize(520, 400);

    column->addWidget(PaneStyle::headline(SettingsWords::devicesHeading(), this));
    column->addWidget(PaneStyle::note(SettingsWords::devicesNote(), this));
    m_search = new TablessLineEdit(this);
    m_search->setPlaceholderText(SettingsWords::devicesSearch());
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(260);
    connect(m_search, &QLineEdit::textChanged, this, [this] { showRows(); });
    column->addWidget(m_search);

    m_table = new GPSDevicesTableController(trust, this);
    m_view = new GPSDevicesTableView(*m_table, this);
    m_view->setMinimumHeight(200);
    // The comparison ends the round trip when showRows() gives the table the selection already
    // held here.
    m_table->onSelection = [this](const QSet<QString>& keys) {
        if (keys != m_selection) {
            m_selection = keys;
            updateButtons();
        }
    };
    column->addWidget(m_view, 1);

    auto* buttons = new QHBoxLayout;
    m_remove = new QPushButton(SettingsWords::removeFromList(), this);
    m_reset = new QPushButton(SettingsWords::resetToDefault(), this);
    connect(m_remove, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { resetToDefault(); });
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(m_reset);
    column->addLayout(buttons);

    m_observer = NotificationCenter::shared().observe(
        QString::fromLatin1(GPSTrust::kChanged), this, [this](const Notification&) { trustChanged(); });
    m_tick.setInterval(kTickMilliseconds);
    connect(&m_tick, &QTimer::timeout, this, [this] { load(false); });
    m_tick.start();
    updateButtons();
    // Comes last because the rows callback uses m_table and m_search, so both must exist by then.
    load(false);
}

GPSDevicesPane::~GPSDevicesPane()
{
    NotificationCenter::shared().removeObserver(m_observer);
}

void GPSDevicesPane::load(bool force)
{
    if (!m_counter)
        m_counter = new GPSDevicesCounter(m_trust, this);
    m_counter->onRows = [this](const QList<GPSDevices::Row>& rows) {
        // An unchanged count leaves the table alone, so the periodic tick does not refill it.
        if (rows == m_rows)
            return;
        m_rows = rows;
        showRows();
    };
    m_counter->refresh(m_catalogs ? m_catalogs() : QList<GPSDevicesCounter::Source> {}, force);
}

void GPSDevicesPane::showRows()
{
    m_table->show(DeviceSearch::shown(m_rows, m_search->text()));
    m_table->select(m_selection);
}

void GPSDevicesPane::trustChanged()
{
    // The rows may be the same while a box changed: the table reads the boxes again.
    m_table->updateBoxes();
    updateButtons();
    load(true);
}

void GPSDevicesPane::removeSelected()
{
    // Looped over as a copy, since the selection callback can replace m_selection while the loop
    // runs.
    const QSet<QString> keys = m_selection;
    for (const QString& key : keys)
        m_trust.forget(key);
    // Emptied before the table is told: a callback with the empty set then finds no difference, so
    // updateButtons() has to be called here.
    m_selection.clear();
    m_table->select({});
    m_table->updateBoxes();
    updateButtons();
    load(true);
}

void GPSDevicesPane::resetToDefault()
{
    m_trust.resetToDefault();
    m_table->updateBoxes();
    updateButtons();
}

void GPSDevicesPane::updateButtons()
{
    // Removing needs a selection, and resetting is offered only while at least one device is
    // untrusted.
    m_remove->setEnabled(!m_selection.isEmpty());
    m_reset->setEnabled(!m_trust.untrusted().isEmpty());
}

} // namespace vt
