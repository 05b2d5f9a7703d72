#include "metadata/AddingPrefs.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace vt::AddingPrefs {

UserDefaults& store()
{
    return UserDefaults::shared();
}

QString key(MediaFormats::AddGroup group)
{
    return QStringLiteral("VT.adding.") + MediaFormats::rawValue(group);
}

bool isOn(MediaFormats::AddGroup group, const UserDefaults& defaults)
{
    const PlistValue stored = defaults.object(key(group));
    return stored.isBool() ? stored.toBool() : MediaFormats::isOnByDefault(group);
}

void set(MediaFormats::AddGroup group, bool on, UserDefaults& defaults)
{
    defaults.set(key(group), PlistValue(on));
    NotificationCenter::shared().post(QString::fromLatin1(changed));
}

MediaFormats::Extensions addableExtensions(const UserDefaults& defaults)
{
    MediaFormats::Extensions result;
    for (MediaFormats::AddGroup group : MediaFormats::allAddGroups())
        if (isOn(group, defaults))
            result.unite(MediaFormats::extensions(group));
    return result;
}

} // namespace vt::AddingPrefs
