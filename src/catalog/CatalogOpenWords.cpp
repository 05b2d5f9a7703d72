#include "catalog/CatalogOpenWords.h"

#include "app/SystemSettingsName.h"

namespace vt::CatalogOpenWords {

QString notAllowed(const QString& name)
{
    return QStringLiteral("Vantorelle is not allowed to open the catalog “") + name + QStringLiteral("”.");
}

QString notAllowedSuggestion()
{
    return SystemSettingsName::turnOnFullDiskAccess(QStringLiteral("open the catalog again"))
        + QStringLiteral(" The catalog has not been changed.");
}

QString ok()
{
    return QStringLiteral("OK");
}

QString openSettings()
{
    return QStringLiteral("Open ") + SystemSettingsName::applicationName() + QStringLiteral("…");
}

} // namespace vt::CatalogOpenWords
