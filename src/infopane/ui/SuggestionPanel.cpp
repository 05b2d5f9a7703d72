/*
 * Shows a list of suggestions under a text field without taking the keyboard focus from it. show()
 * fills the one shared panel, places it and starts watching the field's surroundings; the field
 * then moves the highlight and reads it, or a click calls the function given to show(). hide() is
 * the single way back: it stops the watching and forgets the candidates and the function, and it
 * also runs when the window moves, resizes, hides or loses activation, or when the surrounding
 * area scrolls.
 */
#include "infopane/ui/SuggestionPanel.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace vt {
namespace {

// Used for the rows and for the panel's height, which have to agree, or rows would be cut off.
constexpr int kRowHeight = 19;
// Further candidates are reached by scrolling.
constexpr int kMostRows = 8;

} // namespace

// Made on first use and never deleted, so it is not destroyed among the static objects after the
// application has gone.
SuggestionPanel& SuggestionPanel::shared()
{
    static SuggestionPanel* instance = new SuggestionPanel;
    return *instance;
}

QWidget* SuggestionPanel::panel() const
{
    return m_panel;
}

void SuggestionPanel::ensurePanel()
{
    if (m_panel)
        return;
    // The flags and the no-focus policies keep activation and keys with the field, so typing goes
    // on while the panel is open.
    m_panel = new QFrame(nullptr,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    m_panel->setObjectName(QStringLiteral("suggestionPanel"));
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_panel->setStyleSheet(QStringLiteral("QFrame#suggestionPanel { border: 1px solid palette(mid); "
                                          "border-radius: 4px; background: palette(base); }"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(1, 1, 1, 1);
    m_table = new QListWidget(m_panel);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setUniformItemSizes(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setStyleSheet(QStringLiteral("QListWidget::item { padding-left: 6px; padding-right: 6px; }"));
    QFont font = m_table->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    m_table->setFont(font);
    layout->addWidget(m_table);
    // Picked once the click is over: the pick empties the list.
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row number is taken now, because the item may be deleted before the timer fires.
        const int row = m_table->row(item);
        QTimer::singleShot(0, this, [this, row] { pick(row); });
    });
}

void SuggestionPanel::show(
    const QStringList& candidates, QWidget* field, std::function<void(const QString&)> onPick)
{
    // Nothing to offer or no visible field to hang from: an earlier list is closed too, so it
    // cannot stay under the wrong field.
    if (candidates.isEmpty() || !field || !field->window() || !field->isVisible()) {
        hide();
        return;
    }
    m_candidates = candidates;
    m_onPick = std::move(onPick);
    m_anchor = field;
    ensurePanel();
    m_table->clear();
    for (const QString& text : candidates) {
        auto* item = new QListWidgetItem(text, m_table);
        item->setSizeHint(QSize(0, kRowHeight));
    }
    m_table->clearSelection();
    // No row is highlighted at first, so highlighted() gives nothing until the user moves to a
    // row.
    m_table->setCurrentRow(-1);
    if (!position(field)) {
        hide();
        return;
    }
    // The panel belongs to the field's window: where windows get no position
    // (Wayland) one of no window is shown nowhere, or anywhere.
    m_panel->winId();
    QWindow* owner = field->window()->windowHandle();
    if (QWindow* own = m_panel->windowHandle(); own && own->transientParent() != owner) {
        // Hidden while the owner changes, so that the panel is shown anew as belonging to the
        // other window.
        m_panel->hide();
        own->setTransientParent(owner);
    }
    m_panel->show();
    m_panel->raise();
    installObservers(field);
}

// False for a field at most one pixel wide, which has no room to hang a list from. Three
// candidates give a height of 19 * 3 + 2 = 59, the 2 being the layout's margins above and below;
// eight or more give 154. A narrow field still gets a panel 160 wide.
bool SuggestionPanel::position(QWidget* field)
{
    const QRect anchor(field->mapToGlobal(QPoint(0, 0)), field->size());
    if (anchor.width() <= 1)
        return false;
    const int rows = std::min<int>(m_candidates.size(), kMostRows);
    const int height = kRowHeight * rows + 2;
    const int width = std::max(160, anchor.width());
    // QRect's bottom() is the last row inside the field: at y 100 with height 20 it is 119, so the
    // panel starts at 122 and two pixels stay free between them.
    m_panel->setGeometry(anchor.left(), anchor.bottom() + 1 + 2, width, height);
    return true;
}

void SuggestionPanel::hide()
{
    // Works before the panel was ever made, and more than once: the table is touched only when the
    // panel exists, as both are made together.
    removeObservers();
    m_candidates.clear();
    m_onPick = nullptr;
    m_anchor = nullptr;
    if (m_panel) {
        m_table->clear();
        m_panel->hide();
    }
}

bool SuggestionPanel::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

// With nothing highlighted, a step down starts at the first row and a step up at the last. After
// that the row stops at the ends without wrapping: of five rows, row 3 moved by 3 gives row 4.
void SuggestionPanel::moveHighlight(int delta)
{
    if (!isVisible() || m_candidates.isEmpty())
        return;
    const int last = int(m_candidates.size()) - 1;
    const int current = m_table->currentRow();
    int row = 0;
    if (current < 0 || !m_table->currentItem() || !m_table->currentItem()->isSelected())
        row = delta < 1 ? last : 0;
    else
        row = std::clamp(current + delta, 0, last);
    m_table->setCurrentRow(row);
    m_table->scrollToItem(m_table->item(row));
}

std::optional<QString> SuggestionPanel::highlighted() const
{
    if (!isVisible())
        return std::nullopt;
    const QListWidgetItem* item = m_table->currentItem();
    const int row = m_table->currentRow();
    // The current row alone is not enough: it must be selected too and have a candidate behind it.
    if (!item || !item->isSelected() || row < 0 || row >= m_candidates.size())
        return std::nullopt;
    return m_candidates[row];
}

void SuggestionPanel::pick(int row)
{
    // A click arrives here one turn of the event loop later, when hide() may already have emptied
    // the list and dropped the function.
    if (row < 0 || row >= m_candidates.size() || !m_onPick)
        return;
    // The field's pick hides the panel, which forgets the function.
    const auto onPick = m_onPick;
    onPick(m_candidates[row]);
}

void SuggestionPanel::installObservers(QWidget* field)
{
    // Earlier watching ends first, so the panel follows one field at a time and no filter or
    // connection is doubled.
    removeObservers();
    QWidget* window = field->window();
    window->installEventFilter(this);
    m_watched.append(window);
    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            m_connections.append(
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { hide(); }));
            m_connections.append(connect(
                area->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { hide(); }));
            // Only the nearest scroll area around the field is watched.
            break;
        }
    }
}

void SuggestionPanel::removeObservers()
{
    for (const QPointer<QObject>& watched : std::as_const(m_watched)) {
        // The watched window may have been destroyed meanwhile; its pointer is then null.
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

bool SuggestionPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        hide();
        break;
    default:
        break;
    }
    // The event is only observed and goes on to the window as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace vt
