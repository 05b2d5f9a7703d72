#pragma once

#include "library/TileDetails.h"
#include "library/TileTextSize.h"

#include <QObject>

namespace vt {

class UserDefaults;

// The tile look of new catalogs as the "Grid" tab edits it. It keeps no copy:
// every read goes to the user defaults, and every change is stored at once and
// then announced, so the tab shows it. Open catalogs keep their own tile look. Main thread.
class GridSettingsModel : public QObject {
    Q_OBJECT
public:
    explicit GridSettingsModel(UserDefaults& defaults, QObject* parent = nullptr);

    // What is stored now, sanitized and carrying the clock marker.
    TileDetails current() const;

    bool line(TileDetails line) const;
    // Switching a fifth line on does nothing; every other change is stored.
    void setLine(TileDetails line, bool on);
    // With `hide`, the box is on while the bit is clear.
    bool badge(TileDetails bit, bool hide) const;
    void setBadge(TileDetails bit, bool hide, bool on);

    qsizetype lineCount() const;
    // Whether the line's box can be used: on, or fewer than four lines on.
    bool lineEnabled(TileDetails line) const;
    bool showsLimitNote() const;

    TileTextSize textSize() const;
    void setTextSize(TileTextSize size);

Q_SIGNALS:
    void changed();

private:
    void store(TileDetails details);

    UserDefaults& m_defaults;
};

} // namespace vt
