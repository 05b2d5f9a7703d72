/*
 * Builds the guidance texts from shared fragments. The application name feeds the page path, and
 * the path feeds the instruction to turn access on. Each choice of wording tests for a version
 * below 13.
 */
#include "app/SystemSettingsName.h"

namespace vt::SystemSettingsName {

namespace {
// Carries its own spaces, so the parts it joins need none at their ends.
const QString kPathSign = QStringLiteral(" \u25B8 ");
const QString kNetworkNote = QStringLiteral("On a network drive, you may also need permission from its administrator.");
const QString kAdvice = QStringLiteral("If it is listed more than once, remove the extra entries with the \u2013 button, "
                                       "turn it on again, then quit and reopen Vantorelle.");
} // namespace

QString applicationName(int version)
{
    return version < 13 ? QStringLiteral("System Preferences") : QStringLiteral("System Settings");
}

QString fullDiskAccessPath(int version)
{
    // Below 13 the page lies one step deeper: Security & Privacy, then Privacy, against Privacy &
    // Security alone.
    if (version < 13)
        return applicationName(version) + kPathSign + QStringLiteral("Security & Privacy \u25B8 Privacy \u25B8 Full Disk Access");
    return applicationName(version) + kPathSign + QStringLiteral("Privacy & Security \u25B8 Full Disk Access");
}

// `then` lands mid-sentence and a full stop is added after it, so it has to be a lower-case phrase
// without one, such as "reopen the window".
QString turnOnFullDiskAccess(const QString& then, int version)
{
    const QString path = fullDiskAccessPath(version);
    if (version < 13)
        return QStringLiteral("In ") + path + QStringLiteral(", click the padlock, then turn on Vantorelle and ") + then
            + QStringLiteral(". ") + kNetworkNote;
    return QStringLiteral("In ") + path + QStringLiteral(", turn on Vantorelle, then ") + then + QStringLiteral(". ")
        + kNetworkNote;
}

QString oneTimeSetup(int version)
{
    return QStringLiteral("This is a one-time setup in ") + applicationName(version) + QStringLiteral(":");
}

QString stillNotOn(int version)
{
    return QStringLiteral("Full Disk Access is still off for Vantorelle. In ") + applicationName(version)
        + QStringLiteral(", make sure Vantorelle is turned on. ") + kAdvice;
}

} // namespace vt::SystemSettingsName
