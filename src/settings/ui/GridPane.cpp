/*
 * Shows the settings of a GridSettingsModel and writes clicks back to it. Data runs in a circle: a
 * click calls a setter of the model, and the model's changed signal leads to showValues(), which
 * reads the state of the controls again. No other method fills the controls, so the model stays
 * the one source of what is shown.
 */
#include "settings/ui/GridPane.h"

#include "grid/GridWords.h"
#include "settings/SettingsWords.h"
#include "settings/ui/PaneStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vt {

GridPane::GridPane(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_model(defaults)
{
    QVBoxLayout* column = PaneStyle::scrollingColumn(this, 10);

    column->addWidget(PaneStyle::note(SettingsWords::gridNote()));
    column->addWidget(PaneStyle::divider());
    column->addWidget(PaneStyle::headline(SettingsWords::gridHeading()));
    for (TileDetails line : TileDetails::textLines()) {
        auto* box = new QCheckBox(GridWords::detailTitle(line));
        // A fifth line is refused without a change: the box is shown again either way.
        connect(box, &QCheckBox::clicked, this, [this, line](bool on) {
            m_model.setLine(line, on);
            showValues();
        });
        // Appended in the order of textLines(), because showValues() pairs the box at index i with
        // the line at index i.
        m_lines.append(box);
        column->addWidget(box);
    }
    m_limit = PaneStyle::note(SettingsWords::gridLimitNote());
    column->addWidget(m_limit);
    column->addWidget(PaneStyle::divider());

    // The hide flag is passed on with the bit and has to match the one showValues() uses for the
    // same bit: true for hideCatalogOnlyBadge, false for the other two.
    const auto badgeBox = [this, column](const QString& title, TileDetails bit, bool hide) {
        auto* box = new QCheckBox(title);
        connect(
            box, &QCheckBox::clicked, this, [this, bit, hide](bool on) { m_model.setBadge(bit, hide, on); });
        column->addWidget(box);
        return box;
    };
    m_location = badgeBox(SettingsWords::locationBadgeBox(), TileDetails::locationBadge, false);
    m_clock = badgeBox(SettingsWords::clockBadgeBox(), TileDetails::clockBadge, false);
    m_catalogOnly = badgeBox(SettingsWords::catalogOnlyBadgeBox(), TileDetails::hideCatalogOnlyBadge, true);
    column->addWidget(PaneStyle::divider());

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(12);
    sizeRow->addWidget(new QLabel(SettingsWords::textSizeLabel()));
    m_textSize = new QComboBox;
    // The raw value goes along as item data, but the selection works by position, so the menu must
    // keep the order of allCases().
    for (TileTextSize size : TileTextSize::allCases())
        m_textSize->addItem(GridWords::textSizeName(size), size.rawValue());
    m_textSize->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_textSize, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < TileTextSize::allCases().size())
            m_model.setTextSize(TileTextSize::allCases()[index]);
    });
    sizeRow->addWidget(m_textSize);
    sizeRow->addStretch(1);
    column->addLayout(sizeRow);
    column->addWidget(PaneStyle::note(SettingsWords::textSizeNote()));
    column->addStretch(1);

    // The controls must all exist by now, as showValues() uses them without null checks.
    showValues();
    connect(&m_model, &GridSettingsModel::changed, this, [this] { showValues(); });
}

void GridPane::showValues()
{
    const QList<TileDetails>& lines = TileDetails::textLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCheckBox* box = m_lines[i];
        // Keeps the refill silent; the blocker ends with each pass of the loop.
        const QSignalBlocker quiet(box);
        box->setChecked(m_model.line(lines[i]));
        box->setEnabled(m_model.lineEnabled(lines[i]));
    }
    const auto show = [](QCheckBox* box, bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    show(m_location, m_model.badge(TileDetails::locationBadge, false));
    show(m_clock, m_model.badge(TileDetails::clockBadge, false));
    show(m_catalogOnly, m_model.badge(TileDetails::hideCatalogOnlyBadge, true));
    m_limit->setVisible(m_model.showsLimitNote());
    const QSignalBlocker quiet(m_textSize);
    // A size that is not in allCases() gives -1, which leaves the menu with no current item.
    m_textSize->setCurrentIndex(int(TileTextSize::allCases().indexOf(m_model.textSize())));
}

} // namespace vt
