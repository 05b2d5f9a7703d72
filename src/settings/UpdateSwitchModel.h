#pragma once

#include <QObject>

namespace vt {

class UpdateChecker;
class UserDefaults;

// What "Check for updates automatically" shows: the checker's state, read
// again after every change of the user defaults. Lives as long as its pane.
class UpdateSwitchModel : public QObject {
    Q_OBJECT
public:
    UpdateSwitchModel(UpdateChecker& checker, UserDefaults& defaults, QObject* parent = nullptr);

    bool isOn() const { return m_isOn; }
    UpdateChecker& checker() const { return m_checker; }

    // Reads the state again; tells only of a real change.
    void refresh();
    // The box's write: through the checker, then read back.
    void userChose(bool on);

Q_SIGNALS:
    void isOnChanged(bool on);

private:
    UpdateChecker& m_checker;
    bool m_isOn = false;
};

} // namespace vt
