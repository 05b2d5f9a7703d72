/*
 * Builds the map settings as labelled rows and ties them to a MapSettingsModel, which takes
 * choices as strings and switches as booleans. choiceMenu() and switchBox() make a control already
 * connected to its setting, line() and row() place it, and showValues() fills the controls from
 * the model. That happens once at the end of the constructor and again on the model's changed
 * signal. The radio pairs are tied to their settings by button ids, 0 and 1.
 */
#include "settings/ui/MapPane.h"

#include "settings/SettingsWords.h"
#include "settings/ui/PaneStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vt {

namespace {

using Choice = MapSettingsModel::Choice;
using Switch = MapSettingsModel::Switch;

QHBoxLayout* line(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(8);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return layout;
}

// A note under a row lines up with the rows' controls.
QHBoxLayout* indentedNote(const QString& text)
{
    auto* layout = new QHBoxLayout;
    // With a label width of 120 and a gap of 12 the note starts 132 from the left, where column 1
    // of the grids begins.
    layout->setContentsMargins(MapPane::kLabelWidth + MapPane::kGap, 0, 0, 0);
    layout->addWidget(PaneStyle::note(text));
    return layout;
}

} // namespace

MapPane::MapPane(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_model(defaults)
{
    QVBoxLayout* column = PaneStyle::scrollingColumn(this, 10);
    const auto grid = [column] {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(kGap);
        g->setVerticalSpacing(10);
        g->setColumnMinimumWidth(0, kLabelWidth);
        g->setColumnStretch(1, 1);
        // Added to the column at once, so the sections appear in the order in which grid() is
        // called.
        column->addLayout(g);
        return g;
    };

    QGridLayout* top = grid();
    m_windows = new QButtonGroup(this);
    auto* one = new QRadioButton(SettingsWords::oneMapForAll());
    auto* each = new QRadioButton(SettingsWords::mapForEach());
    // The ids are what idClicked reports and what showValues() looks the buttons up by: 0 goes
    // with "one" and 1 with "each".
    m_windows->addButton(one, 0);
    m_windows->addButton(each, 1);
    auto* windowsColumn = new QVBoxLayout;
    windowsColumn->setSpacing(4);
    windowsColumn->addWidget(one);
    windowsColumn->addWidget(each);
    row(top, SettingsWords::mapWindowsLabel(), windowsColumn);
    // idClicked comes from the user's clicks and not from setChecked(), so showValues() does not
    // write back to the model.
    connect(m_windows, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.setChoice(Choice::mapWindows, id == 0 ? QStringLiteral("one") : QStringLiteral("each"));
    });
    column->addLayout(indentedNote(SettingsWords::mapWindowsNote()));
    column->addWidget(PaneStyle::divider());

    QGridLayout* look = grid();
    m_style = choiceMenu(Choice::style);
    row(look, SettingsWords::mapStyleLabel(),
        line({ m_style, PaneStyle::sideNote(SettingsWords::mapStyleNote()) }));
    m_pins = new QButtonGroup(this);
    auto* above = new QRadioButton(SettingsWords::abovePin());
    auto* below = new QRadioButton(SettingsWords::belowPin());
    m_pins->addButton(above, 0);
    m_pins->addButton(below, 1);
    row(look, SettingsWords::pinThumbnailsLabel(), line({ above, below }));
    connect(m_pins, &QButtonGroup::idClicked, this,
        [this](int id) { m_model.setOn(Switch::thumbnailBelowPin, id == 1); });
    m_scale = switchBox(Switch::showsScaleBar, SettingsWords::scaleBarBox());
    row(look, SettingsWords::scaleBarLabel(), line({ m_scale }));
    column->addWidget(PaneStyle::divider());

    column->addWidget(PaneStyle::headline(SettingsWords::farPinHeading()));
    QGridLayout* travel = grid();
    m_manual = choiceMenu(Choice::manualTravel);
    row(travel, SettingsWords::browseLabel(), line({ m_manual }));
    m_slideshow = choiceMenu(Choice::slideshowTravel);
    row(travel, SettingsWords::slideshowLabel(),
        line({ m_slideshow, PaneStyle::sideNote(SettingsWords::slideshowTravelNote()) }));
    column->addLayout(indentedNote(SettingsWords::nearbyPinNote()));
    column->addWidget(PaneStyle::divider());

    column->addWidget(PaneStyle::headline(SettingsWords::loupeHeading()));
    QGridLayout* loupe = grid();
    m_loupe = switchBox(Switch::showLoupe, SettingsWords::loupeBox());
    row(loupe, SettingsWords::loupeLabel(),
        line({ m_loupe, PaneStyle::sideNote(SettingsWords::loupeNote()) }));
    m_zoomPanel = switchBox(Switch::showLoupeZoomPanel, SettingsWords::zoomPanelBox());
    row(loupe, SettingsWords::zoomPanelLabel(), line({ m_zoomPanel }));
    column->addStretch(1);

    showValues();
    connect(&m_model, &MapSettingsModel::changed, this, [this] { showValues(); });
}

QComboBox* MapPane::choiceMenu(Choice setting)
{
    auto* menu = new QComboBox;
    const bool style = setting == Choice::style;
    // The title is for display only; the raw string in the item data is what goes to the model and
    // what showValues() searches for.
    for (const QString& raw : MapSettingsModel::options(setting))
        menu->addItem(style ? SettingsWords::mapStyleTitle(raw) : SettingsWords::travelTitle(raw), raw);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(menu, &QComboBox::activated, this,
        [this, menu, setting](int index) { m_model.setChoice(setting, menu->itemData(index).toString()); });
    return menu;
}

QCheckBox* MapPane::switchBox(Switch setting, const QString& title)
{
    auto* box = new QCheckBox(title);
    connect(box, &QCheckBox::clicked, this, [this, setting](bool on) {
        m_model.setOn(setting, on);
        // Refreshed at once because one switch can govern another control: turning showLoupe off
        // disables the zoom panel box.
        showValues();
    });
    return box;
}

void MapPane::row(QGridLayout* grid, const QString& label, QLayout* content)
{
    // An empty QGridLayout already reports one row, so the first content goes to row 1 and the
    // next to row 2; nothing is placed in row 0.
    const int at = grid->rowCount();
    auto* title = new QLabel(label);
    title->setMinimumWidth(kLabelWidth);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Top alignment keeps the label beside the first line of taller content, such as the two
    // stacked radio buttons.
    grid->addWidget(title, at, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addLayout(content, at, 1);
}

void MapPane::showValues()
{
    const auto choose = [this](QComboBox* menu, Choice setting) {
        const QSignalBlocker quiet(menu);
        // findData() gives -1 for a value that is not among the options, and the menu then shows
        // no choice.
        menu->setCurrentIndex(menu->findData(m_model.choice(setting)));
    };
    const auto tick = [this](QCheckBox* box, Switch setting) {
        const QSignalBlocker quiet(box);
        box->setChecked(m_model.isOn(setting));
    };
    // A value other than "one" selects the second button. Button groups are exclusive by default,
    // so checking one button clears the other.
    m_windows->button(m_model.choice(Choice::mapWindows) == QLatin1String("one") ? 0 : 1)->setChecked(true);
    choose(m_style, Choice::style);
    m_pins->button(m_model.isOn(Switch::thumbnailBelowPin) ? 1 : 0)->setChecked(true);
    tick(m_scale, Switch::showsScaleBar);
    choose(m_manual, Choice::manualTravel);
    choose(m_slideshow, Choice::slideshowTravel);
    tick(m_loupe, Switch::showLoupe);
    tick(m_zoomPanel, Switch::showLoupeZoomPanel);
    // Only the enabled state follows the loupe; the tick keeps showing the model's value.
    m_zoomPanel->setEnabled(m_model.isOn(Switch::showLoupe));
}

} // namespace vt
