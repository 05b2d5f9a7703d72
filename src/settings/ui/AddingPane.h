#pragma once

#include "metadata/MediaFormats.h"

#include <QHash>
#include <QWidget>

class QCheckBox;

namespace vt {

class UserDefaults;

// The "File Types" tab: which add groups an add takes in. Each click is stored
// and announced ("VTAddingPrefsChanged") at once; catalogs keep their items.
class AddingPane : public QWidget {
    Q_OBJECT
public:
    explicit AddingPane(UserDefaults& defaults, QWidget* parent = nullptr);

    QCheckBox* box(MediaFormats::AddGroup group) const { return m_boxes.value(int(group)); }

private:
    QHash<int, QCheckBox*> m_boxes;
};

} // namespace vt
