/*
 * Shows three sets of radio buttons whose ids are indexes into the option lists of
 * UnitsSettingsModel. A click turns the id back into a unit and hands it to the model;
 * showValues() goes the other way, from the model's units to the checked buttons. It runs once
 * while building and again after matchRegion().
 */
#include "settings/ui/UnitsPane.h"

#include "settings/SettingsWords.h"
#include "settings/ui/PaneStyle.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

namespace {

// One radio button per option, in order; the button's id is the option's index.
template <typename Unit>
QButtonGroup* radioGroup(const QList<Unit>& options, QVBoxLayout* into, QWidget* owner)
{
    // The group makes its buttons exclusive among themselves. Without it, radio buttons under one
    // parent exclude each other, and choosing a speed would uncheck the distance.
    auto* group = new QButtonGroup(owner);
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto* button = new QRadioButton(SettingsWords::unitTitle(options[i]));
        group->addButton(button, int(i));
        into->addWidget(button);
    }
    return group;
}

} // namespace

UnitsPane::UnitsPane(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_model(defaults)
{
    QVBoxLayout* column = PaneStyle::scrollingColumn(this, 14);

    column->addWidget(PaneStyle::note(SettingsWords::unitsNote()));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(16);
    // Puts the title in column 0 and returns the empty layout in column 1 for radioGroup() to
    // fill.
    const auto addRow = [grid](int row, const QString& label) {
        auto* title = new QLabel(label);
        grid->addWidget(title, row, 0, Qt::AlignRight | Qt::AlignTop);
        auto* options = new QVBoxLayout;
        options->setSpacing(4);
        grid->addLayout(options, row, 1, Qt::AlignLeft | Qt::AlignTop);
        return options;
    };
    m_distance = radioGroup(UnitsSettingsModel::distances(), addRow(0, SettingsWords::distanceLabel()), this);
    m_speed = radioGroup(UnitsSettingsModel::speeds(), addRow(1, SettingsWords::speedLabel()), this);
    m_altitude = radioGroup(UnitsSettingsModel::altitudes(), addRow(2, SettingsWords::altitudeLabel()), this);
    // The empty third column takes the spare width, so the options stay beside their titles.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);

    m_match = new QPushButton(SettingsWords::matchRegionButton());
    connect(m_match, &QPushButton::clicked, this, [this] { matchRegion(); });
    auto* matchRow = new QHBoxLayout;
    matchRow->addWidget(m_match);
    matchRow->addStretch(1);
    column->addLayout(matchRow);
    column->addWidget(PaneStyle::note(SettingsWords::directionNote()));
    column->addStretch(1);

    showValues();
    // idClicked comes from clicks, not from setChecked(), so showValues() never writes back to the
    // model. Id 2 gives the third unit of the list.
    connect(m_distance, &QButtonGroup::idClicked, this,
        [this](int id) { m_model.setDistance(UnitsSettingsModel::distances().value(id)); });
    connect(m_speed, &QButtonGroup::idClicked, this,
        [this](int id) { m_model.setSpeed(UnitsSettingsModel::speeds().value(id)); });
    connect(m_altitude, &QButtonGroup::idClicked, this,
        [this](int id) { m_model.setAltitude(UnitsSettingsModel::altitudes().value(id)); });
}

void UnitsPane::matchRegion()
{
    m_model.matchRegion();
    // The model changed without a click, so the buttons have to be brought in line.
    showValues();
}

// The model's units must be in the option lists, as the index found is used at once to fetch the
// button.
void UnitsPane::showValues()
{
    m_distance->button(int(UnitsSettingsModel::distances().indexOf(m_model.distance())))->setChecked(true);
    m_speed->button(int(UnitsSettingsModel::speeds().indexOf(m_model.speed())))->setChecked(true);
    m_altitude->button(int(UnitsSettingsModel::altitudes().indexOf(m_model.altitude())))->setChecked(true);
}

} // namespace vt
