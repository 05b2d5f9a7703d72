/*
 * Fills a SettingsServices with pointers to four application-wide shared objects; the other
 * members keep their defaults, and the struct owns none of what it points to.
 */
#include "settings/ui/SettingsServices.h"

#include "capture/GPSTrust.h"
#include "library/Vocabulary.h"
#include "platform/UserDefaults.h"
#include "settings/UpdateChecker.h"

namespace vt {

SettingsServices SettingsServices::shared()
{
    SettingsServices services;
    services.defaults = &UserDefaults::shared();
    services.updates = &UpdateChecker::shared();
    services.trust = &GPSTrust::shared();
    services.vocabulary = &Vocabulary::shared();
    return services;
}

} // namespace vt
