/*
 * Builds two grids of label and value pairs once, then only changes their texts and visibility.
 * refresh() is the single place that writes state to the widgets: it asks TimeZonesPage for the
 * texts and sets the button and the progress bar from m_checking. It runs at the end of
 * construction, on each VT.timeZoneDataChanged notification, and at the start and end of a check.
 * The pane holds references to the checks and their data, so both must outlive it.
 */
#include "settings/ui/TimeZonesPane.h"

#include "platform/NotificationCenter.h"
#include "settings/SettingsWords.h"
#include "settings/ui/PaneStyle.h"
#include "timezones/TimeZoneChecks.h"
#include "timezones/TimeZoneData.h"
#include "timezones/TimeZonesPage.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {

// Label pairs made for each section. refresh() fills no more than these, so a page with more rows
// needs a larger number here.
constexpr int kRowCount = 3;
// Shared by both grids, so the values of the two sections start at the same minimum distance from
// the left.
constexpr int kLabelWidth = 130;

// Made without a parent; it gets one from the layout it is put in. The style hint steers the
// choice of a substitute where no family called monospace exists.
QLabel* valueLabel()
{
    auto* label = new QLabel;
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = label->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    label->setFont(font);
    return label;
}

} // namespace

TimeZonesPane::TimeZonesPane(
    TimeZoneChecks& checks, std::function<QIcon(const QString&)> symbol, QWidget* parent)
    : QWidget(parent)
    , m_checks(checks)
    , m_data(checks.data())
{
    QVBoxLayout* column = PaneStyle::scrollingColumn(this, 10);

    column->addWidget(PaneStyle::headline(SettingsWords::rulesHeading()));
    auto* rules = new QGridLayout;
    fillRows(rules, m_ruleLabels, m_ruleValues, kRowCount);
    column->addLayout(rules);
    m_rulesStatus = new QLabel;
    column->addWidget(m_rulesStatus);
    PaneStyle::addDivider(column, 4);

    column->addWidget(PaneStyle::headline(SettingsWords::mapHeading()));
    auto* map = new QGridLayout;
    fillRows(map, m_mapLabels, m_mapValues, kRowCount);
    column->addLayout(map);
    m_mapStatus = new QLabel;
    column->addWidget(m_mapStatus);

    auto* regions = new QHBoxLayout;
    regions->setSpacing(6);
    regions->addWidget(PaneStyle::note(SettingsWords::regionsNote()), 1);
    m_info = new QToolButton;
    m_info->setAutoRaise(true);
    m_info->setToolTip(SettingsWords::cautionHelp());
    m_info->setAccessibleName(SettingsWords::cautionHelp());
    // Without a symbol function, or when it has no such icon, the button shows a text sign instead
    // of staying blank.
    const QIcon icon = symbol ? symbol(QStringLiteral("info.circle")) : QIcon();
    if (icon.isNull())
        m_info->setText(QStringLiteral("\u2139"));
    else
        m_info->setIcon(icon);
    connect(m_info, &QToolButton::clicked, this, [this] { setCautionShown(!cautionShown()); });
    regions->addWidget(m_info, 0, Qt::AlignTop);
    column->addLayout(regions);

    // The caution hangs from the button, like a popover, until dismissed.
    m_caution = new QFrame(this, Qt::Popup);
    m_caution->setFrameShape(QFrame::StyledPanel);
    auto* cautionLayout = new QVBoxLayout(m_caution);
    cautionLayout->setContentsMargins(12, 12, 12, 12);
    auto* cautionText = new QLabel(SettingsWords::cautionText(), m_caution);
    cautionText->setWordWrap(true);
    cautionText->setFixedWidth(260);
    cautionLayout->addWidget(cautionText);
    PaneStyle::addDivider(column, 4);

    auto* checkRow = new QHBoxLayout;
    checkRow->setSpacing(10);
    m_check = new QPushButton(SettingsWords::checkNow());
    connect(m_check, &QPushButton::clicked, this, [this] { checkNow(); });
    m_progress = new QProgressBar;
    // Equal ends of the range turn the bar into a busy indicator, as a check reports no progress
    // here.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(60, 12);
    m_progress->hide();
    checkRow->addWidget(m_check);
    checkRow->addWidget(m_progress);
    checkRow->addStretch(1);
    column->addLayout(checkRow);
    column->addWidget(PaneStyle::note(SettingsWords::checkNote()));
    column->addStretch(1);

    m_observer = NotificationCenter::shared().observe(
        QStringLiteral("VT.timeZoneDataChanged"), this, [this](const Notification&) { refresh(); });
    // Comes last, since it writes to nearly all the widgets made above.
    refresh();
}

TimeZonesPane::~TimeZonesPane()
{
    // The callback holds this pane, so it is withdrawn before the pane is gone.
    NotificationCenter::shared().removeObserver(m_observer);
}

// Appends to the two lists in step: index i of both is row i of the grid, which refresh() relies
// on.
void TimeZonesPane::fillRows(QGridLayout* grid, QList<QLabel*>& labels, QList<QLabel*>& values, int count)
{
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(0, kLabelWidth);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < count; ++i) {
        auto* label = PaneStyle::sideNote(QString());
        QLabel* value = valueLabel();
        grid->addWidget(label, i, 0, Qt::AlignLeft);
        grid->addWidget(value, i, 1, Qt::AlignLeft);
        labels.append(label);
        values.append(value);
    }
}

void TimeZonesPane::refresh()
{
    const TimeZonesPage::Text text = TimeZonesPage::text(m_data, QDateTime::currentDateTime());
    const auto show
        = [](const QList<TimeZonesPage::Row>& rows, QList<QLabel*>& labels, QList<QLabel*>& values) {
              // Runs over the labels, not the rows. With two rows given, the third pair is emptied
              // and hidden, and it can come back on a later refresh.
              for (qsizetype i = 0; i < labels.size(); ++i) {
                  const bool present = i < rows.size();
                  labels[i]->setText(present ? rows[i].label + QStringLiteral(":") : QString());
                  values[i]->setText(present ? rows[i].value : QString());
                  labels[i]->setVisible(present);
                  values[i]->setVisible(present);
              }
          };
    show(text.rulesRows, m_ruleLabels, m_ruleValues);
    show(text.mapRows, m_mapLabels, m_mapValues);
    m_rulesStatus->setText(text.rulesStatus);
    m_mapStatus->setText(text.mapStatus);
    // A disabled button keeps a second click from starting another check while one runs.
    m_check->setEnabled(!m_checking);
    m_progress->setVisible(m_checking);
}

void TimeZonesPane::checkNow()
{
    // Set before the check starts, so the flag ends up false even if the callback runs before
    // check() returns.
    m_checking = true;
    refresh();
    // Choosing another tab deletes this pane, possibly with a check still running; the callback
    // then finds a null pointer and does nothing.
    QPointer<TimeZonesPane> self(this);
    m_checks.check([self](const std::optional<TimeZoneData::CheckResult>&) {
        if (!self)
            return;
        // The result itself is not used: refresh() reads the data in use again, whatever the
        // outcome.
        self->m_checking = false;
        self->refresh();
    });
}

void TimeZonesPane::setCautionShown(bool shown)
{
    if (!shown) {
        m_caution->hide();
        return;
    }
    // The size must be settled first, because the width decides the left edge. With the button's
    // middle at x 312 and a caution 286 wide, the left edge goes to 169.
    m_caution->adjustSize();
    const QPoint below = m_info->mapToGlobal(QPoint(m_info->width() / 2, m_info->height()));
    m_caution->move(below.x() - m_caution->width() / 2, below.y());
    m_caution->show();
}

bool TimeZonesPane::cautionShown() const
{
    return m_caution->isVisible();
}

} // namespace vt
