/*
 * Builds one check box per add group, ticked from the stored preference, and writes a group's
 * preference back whenever its box is toggled. There is no separate save step.
 */
#include "settings/ui/AddingPane.h"

#include "adding/FilesNotAdded.h"
#include "metadata/AddingPrefs.h"
#include "settings/SettingsWords.h"
#include "settings/ui/PaneStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vt {

AddingPane::AddingPane(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = PaneStyle::scrollingColumn(this, 10);

    column->addWidget(PaneStyle::headline(SettingsWords::addingHeading()));
    for (MediaFormats::AddGroup group : MediaFormats::allAddGroups()) {
        auto* box = new QCheckBox(PaneStyle::buttonTitle(FilesNotAdded::addGroupName(group)));
        // Ticked before the connection is made, so filling the box stores nothing.
        box->setChecked(AddingPrefs::isOn(group, defaults));
        // The defaults are captured by reference, so they must outlive the pane.
        connect(box, &QCheckBox::toggled, this,
            [&defaults, group](bool on) { AddingPrefs::set(group, on, defaults); });
        m_boxes.insert(int(group), box);
        column->addWidget(box);
    }
    column->addWidget(PaneStyle::note(SettingsWords::addingNote()));
    column->addStretch(1);
}

} // namespace vt
