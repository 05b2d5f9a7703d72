#include "settings/UpdateSwitchModel.h"

#include "platform/UserDefaults.h"
#include "settings/UpdateChecker.h"

namespace vt {

UpdateSwitchModel::UpdateSwitchModel(UpdateChecker& checker, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_checker(checker)
    , m_isOn(checker.automaticallyChecks())
{
    // The connection ends with the model.
    connect(&defaults, &UserDefaults::changed, this, [this] { refresh(); });
}

void UpdateSwitchModel::refresh()
{
    const bool on = m_checker.automaticallyChecks();
    if (on == m_isOn)
        return;
    m_isOn = on;
    Q_EMIT isOnChanged(on);
}

void UpdateSwitchModel::userChose(bool on)
{
    m_checker.setAutomaticallyChecks(on);
    refresh();
}

} // namespace vt
