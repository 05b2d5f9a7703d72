#include "help/ui/QuickTip.h"

#include "help/TipPlacement.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

namespace vt {

QuickTip& QuickTip::shared()
{
    static QuickTip* tip = new QuickTip();
    return *tip;
}

QuickTip::QuickTip()
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(kDelayMs);
    connect(&m_pending, &QTimer::timeout, this, [this] { show(); });
}

void QuickTip::schedule(const QString& text, QWidget* over)
{
    hide();
    m_text = text;
    m_over = over;
    m_pending.start();
}

void QuickTip::hide()
{
    m_pending.stop();
    if (m_panel)
        m_panel->hide();
}

bool QuickTip::showing() const
{
    return m_panel && m_panel->isVisible();
}

QString QuickTip::text() const
{
    return m_label ? m_label->text() : QString();
}

QWidget* QuickTip::makePanel()
{
    auto* panel = new QWidget(nullptr,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("quickTip"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(
        QStringLiteral("#quickTip { background: palette(window); border: 1px solid palette(mid); "
                       "border-radius: 4px; }"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    m_label = new QLabel(panel);
    m_label->setFont(QToolTip::font());
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label);
    return panel;
}

void QuickTip::show()
{
    if (!m_panel)
        m_panel = makePanel();
    m_label->setText(m_text);
    m_panel->adjustSize();
    const QPoint m = QCursor::pos();
    QList<QRectF> screens;
    QList<QRectF> visible;
    for (QScreen* screen : QGuiApplication::screens()) {
        screens.append(QRectF(screen->geometry()));
        visible.append(QRectF(screen->availableGeometry()));
    }
    const QRectF frame = TipPlacement::frame(QPointF(m), QSizeF(m_panel->size()), screens, visible);
    m_panel->move(frame.topLeft().toPoint());
    // A tip of no window is shown nowhere, or anywhere, where windows get no
    // position (Wayland): it is placed against the window it is about.
    m_panel->winId();
    if (QWindow* own = m_panel->windowHandle())
        own->setTransientParent(m_over && m_over->window() ? m_over->window()->windowHandle() : nullptr);
    m_panel->show();
    m_panel->raise();
}

QuickTipArea* QuickTipArea::of(QWidget* widget)
{
    return widget ? widget->findChild<QuickTipArea*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QuickTipArea* QuickTipArea::attach(QWidget* widget, std::optional<QString> text)
{
    QuickTipArea* area = of(widget);
    if (!area)
        area = new QuickTipArea(widget);
    area->setTipText(std::move(text));
    return area;
}

QuickTipArea::QuickTipArea(QWidget* widget)
    : QObject(widget)
{
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

void QuickTipArea::setTipText(std::optional<QString> text)
{
    if (text && text->isEmpty())
        text.reset();
    if (text == m_text)
        return;
    m_text = std::move(text);
    auto* widget = static_cast<QWidget*>(parent());
    if (!m_text)
        QuickTip::shared().hide();
    else if (widget->underMouse())
        QuickTip::shared().schedule(*m_text, widget);
}

bool QuickTipArea::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (m_text)
            QuickTip::shared().schedule(*m_text, static_cast<QWidget*>(parent()));
        break;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::ParentAboutToChange:
        QuickTip::shared().hide();
        break;
    case QEvent::ToolTip:
        // This tip replaces the toolkit's own.
        return m_text.has_value();
    default:
        break;
    }
    return false;
}

QuickTipCells* QuickTipCells::attach(QAbstractItemView* view)
{
    return new QuickTipCells(view);
}

QuickTipCells::QuickTipCells(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
{
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
}

bool QuickTipCells::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex cell = m_view->indexAt(at);
        if (cell == m_cell)
            break;
        m_cell = cell;
        const QString tip = cell.isValid() ? cell.data(Qt::ToolTipRole).toString() : QString();
        if (tip.isEmpty())
            QuickTip::shared().hide();
        else
            QuickTip::shared().schedule(tip, m_view);
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide:
        m_cell = QPersistentModelIndex();
        QuickTip::shared().hide();
        break;
    case QEvent::ToolTip:
        return true;
    default:
        break;
    }
    return false;
}

} // namespace vt
