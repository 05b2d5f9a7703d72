/*
 * Turns the library's state into the texts and geometry of the status bar. Library and thumbnail
 * notifications go through scheduleRefresh() to a zero timer, while the slot's own changes call
 * refresh() directly. refresh() reads the state, fills the labels, updates the space reserved for
 * the centred message and ends in place(), which positions the children by hand from measures().
 * Full path and message texts are kept in m_pathFull and m_middleFull, so that each placement can
 * elide them afresh.
 */
#include "content/ui/StatusBarView.h"

#include "content/WindowFit.h"
#include "library/ImageLibrary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

int textWidth(const QWidget* widget, const QString& text)
{
    return widget->fontMetrics().horizontalAdvance(text);
}

int widest(const QWidget* widget, const QStringList& texts)
{
    int width = 0;
    for (const QString& text : texts)
        width = std::max(width, textWidth(widget, text));
    return width;
}

} // namespace

StatusBarView::StatusBarView(ImageLibrary& library, StatusSlot::Schedule schedule, QWidget* parent)
    : QWidget(parent)
    , m_library(&library)
    , m_slot(std::move(schedule))
{
    setObjectName(QStringLiteral("statusBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Child labels inherit this smaller font (10 points become 9.2), so widths measured with the
    // bar's own metrics serve for them too.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.92);
    setFont(small);

    m_slotRow = new QWidget(this);
    auto* slotLayout = new QHBoxLayout(m_slotRow);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->setSpacing(6);
    m_phaseName = new QLabel(m_slotRow);
    m_phaseCount = new QLabel(m_slotRow);
    m_phaseCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stop = new QPushButton(StatusBarWords::stop(), m_slotRow);
    m_stop->setObjectName(QStringLiteral("statusStop"));
    // Clicking Stop leaves the keyboard focus where it was.
    m_stop->setFocusPolicy(Qt::NoFocus);
    m_stopKey = new QLabel(StatusBarWords::stopKey(), m_slotRow);
    m_stopKey->setForegroundRole(QPalette::PlaceholderText);
    m_stopKey->setAccessibleName(QStringLiteral("Control period"));
    slotLayout->addWidget(m_phaseName);
    slotLayout->addWidget(m_phaseCount);
    slotLayout->addSpacing(2);
    slotLayout->addWidget(m_stop);
    slotLayout->addWidget(m_stopKey);
    slotLayout->addStretch(1);

    m_preview = new QLabel(this);
    m_path = new QLabel(this);
    m_middle = new QLabel(this);
    m_middle->setAlignment(Qt::AlignCenter);
    m_right = new QWidget(this);
    auto* rightLayout = new QHBoxLayout(m_right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(12);
    m_saving = new QLabel(StatusBarWords::saving(), m_right);
    m_counts = new QLabel(m_right);
    rightLayout->addWidget(m_saving);
    rightLayout->addWidget(m_counts);
    for (QLabel* label : { m_phaseName, m_phaseCount, m_preview, m_path, m_middle, m_saving, m_counts })
        label->setForegroundRole(QPalette::PlaceholderText);

    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_library)
            m_library->stopLongJob(QStringLiteral("Stop in the status bar"));
    });
    // Created before the subscriptions below, whose callbacks start it.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &StatusBarView::refresh);
    m_slot.changed = [this] { refresh(); };
    m_watch = library.objectWillChange.add([this] { scheduleRefresh(); });
    m_progressWatch = library.thumbnailProgress->objectWillChange.add([this] { scheduleRefresh(); });
    // The 12 matches place(), which leaves 6 pixels above and 6 below the row.
    setMinimumHeight(fontMetrics().height() + 12);
    refresh();
}

StatusBarView::~StatusBarView() = default;

void StatusBarView::scheduleRefresh()
{
    // Starting a running timer only restarts it, so a burst of notifications ends in one refresh.
    m_refresh->start();
}

// The wider of the two kinds of progress text, plus the Stop button and its key hint when they
// show. With a phase of 180, another job of 150, a button of 50 and a hint of 30, the result is
// 180 + 8 + 50 + 6 + 30 = 274.
double StatusBarView::slotWidth() const
{
    const int digits = m_slot.digitsOrDefault();
    const int phase = widest(this, StatusBarWords::phaseNames()) + 6
        + widest(this, StatusBarWords::countTemplates(digits));
    const int other = textWidth(this, StatusBarText::otherJobTemplate(m_state, m_slot.digits()));
    int width = std::max(phase, other);
    // Asks whether the button would show if its row did, so the answer does not depend on the row
    // or the window being on screen.
    if (m_stop->isVisibleTo(m_slotRow))
        width += 8 + m_stop->sizeHint().width() + 6 + m_stopKey->sizeHint().width();
    return width;
}

StatusBarLayout::In StatusBarView::measures() const
{
    StatusBarLayout::In in;
    // Takes off the 12-pixel edge on each side, so a bar 800 wide has 776 to share; place() adds
    // the left edge back to every offset.
    in.barWidth = std::max(0, width() - 24);
    // A slot lingering with nothing in it pushes nothing aside: "Ready." and
    // the path start at the edge.
    in.slotShown = !m_slotRow->isHidden() && (!slotText().isEmpty() || !m_stop->isHidden());
    in.slotWidth = slotWidth();
    in.section2Width = widest(this, StatusBarWords::previewSectionTemplates());
    in.pathIdeal = textWidth(this, m_pathFull);
    in.rightWidth = m_right->sizeHint().width();
    in.middleIdeal = textWidth(this, m_middleFull);
    in.reserve = m_reserve;
    in.busy = m_state.busy();
    in.middleEmpty = m_middleFull.isEmpty();
    return in;
}

void StatusBarView::refresh()
{
    // This call does the work of a refresh still waiting, so that one is dropped.
    m_refresh->stop();
    if (!m_library)
        return;
    ImageLibrary& library = *m_library;
    m_state = StatusBarState::of(library);
    const int signature = StatusBarText::slotState(m_state);
    if (m_lastSlotState != signature) {
        // Stored before the update: should the slot report a change at once, the nested refresh()
        // finds the same signature and does not update it again.
        m_lastSlotState = signature;
        m_slot.update(m_state);
    }

    const bool busy = m_state.busy();
    // The slot's own shown() can keep the row up after every job flag has cleared.
    const bool slotOn
        = busy || m_state.embed || m_state.rebuild || m_state.finished || m_state.sharpen || m_slot.shown();
    m_slotRow->setVisible(slotOn);
    if (const std::optional<StatusBarWords::Phase> phase = StatusBarText::phaseParts(m_state)) {
        m_phaseName->setText(phase->name);
        m_phaseCount->setText(phase->count);
        // Both labels are held to their widest template, so a change of phase or a longer count
        // does not shift what stands to their right.
        m_phaseName->setMinimumWidth(widest(this, StatusBarWords::phaseNames()));
        m_phaseCount->setMinimumWidth(widest(this, StatusBarWords::countTemplates(m_slot.digitsOrDefault())));
        m_phaseCount->show();
    } else {
        m_phaseName->setText(StatusBarText::progressText(m_state));
        m_phaseName->setMinimumWidth(
            textWidth(this, StatusBarText::otherJobTemplate(m_state, m_slot.digits())));
        // Cleared as well as hidden, so slotText() returns the progress text alone.
        m_phaseCount->clear();
        m_phaseCount->hide();
    }
    const bool stoppable = m_state.stoppable();
    m_stop->setVisible(stoppable);
    m_stopKey->setVisible(stoppable);
    // While a stop is under way the button can stay in view but takes no more clicks.
    m_stop->setEnabled(!m_state.stopping);
    m_stop->setToolTip(stoppable ? StatusBarText::stopHelp(library, m_state) : QString());

    m_preview->setText(StatusBarWords::previewSection(m_state));
    m_preview->setVisible(busy);
    m_pathFull = StatusBarText::statusText(library, m_state);
    m_middleFull = StatusBarText::centredMessage(library, m_state);
    m_saving->setVisible(m_state.saving);
    m_counts->setText(StatusBarText::itemCountText(library));

    // The space kept around the centred message only grows while an add is busy.
    StatusBarLayout::In in = measures();
    // With needs of 120, 150 and 130 during one add, the reserve goes 120, 150, 150, and returns
    // to 0 when the add ends.
    if (busy != m_wasBusy) {
        m_wasBusy = busy;
        m_reserve = busy ? StatusBarLayout::sideNeed(in) : 0;
    } else if (busy) {
        m_reserve = std::max(m_reserve, StatusBarLayout::sideNeed(in));
    }
    // The row counts here whenever it is shown, even lingering empty, whereas slotShown in
    // measures() leaves that case out.
    WindowFit::noteStatusNeeds(library.documentID,
        StatusBarLayout::statusNeeds(in.rightWidth, in.slotWidth, !m_slotRow->isHidden()));
    // Measures again instead of reusing the values above, whose reserve was copied before it
    // changed.
    place();
}

void StatusBarView::place()
{
    const StatusBarLayout::In in = measures();
    const StatusBarLayout layout = StatusBarLayout::of(in);
    const int left = 12;
    const int h = height() - 12;
    const int top = 6;
    m_slotRow->setGeometry(left, top, int(in.slotWidth), h);
    m_preview->setGeometry(left + int(layout.previewOffset), top, int(in.section2Width), h);
    // The path gets its full width unless the layout sets a limit. Rounding up and adding 1 keeps
    // a path that fits from being elided by a fraction: 200.3 becomes 202, for the label and the
    // elision alike.
    const double pathWidth = layout.pathLimit ? std::min(in.pathIdeal, *layout.pathLimit) : in.pathIdeal;
    m_path->setVisible(!m_pathFull.isEmpty());
    m_path->setGeometry(left + int(layout.leftBlock), top, int(std::ceil(pathWidth)) + 1, h);
    m_path->setText(fontMetrics().elidedText(m_pathFull, Qt::ElideMiddle, int(std::ceil(pathWidth)) + 1));
    m_path->setToolTip(m_pathFull);
    m_middle->setVisible(!m_middleFull.isEmpty());
    m_middle->setGeometry(left + int(layout.middleOffset), top, int(std::ceil(layout.middleWidth)) + 1, h);
    m_middle->setText(
        fontMetrics().elidedText(m_middleFull, Qt::ElideRight, int(std::ceil(layout.middleWidth)) + 1));
    m_middle->setToolTip(m_middleFull);
    m_right->setGeometry(left + int(layout.rightOffset), top, int(in.rightWidth), h);
}

void StatusBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The state has not changed, so only the geometry and the elision are redone; a wider bar wins
    // back the hidden part of the path.
    place();
}

int StatusBarView::pathLeft() const
{
    return m_path->geometry().left();
}

bool StatusBarView::slotVisible() const
{
    // Tests the widget's own hidden flag, which gives the right answer even when the window is not
    // on screen; isVisible() would then be false.
    return !m_slotRow->isHidden();
}

QString StatusBarView::slotText() const
{
    if (m_phaseCount->isHidden() || m_phaseCount->text().isEmpty())
        return m_phaseName->text();
    return m_phaseName->text() + QLatin1Char(' ') + m_phaseCount->text();
}

bool StatusBarView::stopVisible() const
{
    return !m_stop->isHidden();
}

bool StatusBarView::stopEnabled() const
{
    return m_stop->isEnabled();
}

QString StatusBarView::stopHelp() const
{
    return m_stop->toolTip();
}

QString StatusBarView::pathText() const
{
    return m_pathFull;
}

QString StatusBarView::middleText() const
{
    return m_middleFull;
}

QString StatusBarView::countsText() const
{
    return m_counts->text();
}

} // namespace vt
