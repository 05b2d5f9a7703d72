/*
 * Brings silenced messages back by removing one fixed list of keys from the user defaults, then
 * running the callbacks in ThisRun and storing the time of the reset. The short overload supplies
 * the shared defaults and the current UTC time to the full one, which does the work.
 */
#include "settings/WarningReset.h"

#include "platform/UserDefaults.h"

namespace vt::WarningReset {

const QStringList& keys()
{
    // Built once, on the first call, and shared by later calls, so the returned reference stays
    // valid. The three groups joined below hold 8, 4 and 7 keys, which makes 19; a key left out of
    // them survives a reset.
    static const QStringList all = [] {
        const QStringList notices { QStringLiteral("RenameFileWarningSuppressed"),
            QStringLiteral("suppressReaddNotice"), QStringLiteral("VT.rebuild.suppressCaseAConfirm"),
            QStringLiteral("VT.suppressNothingToEmbedNotice"),
            QStringLiteral("VT.suppressRotationCatalogOnlyNotice"),
            QStringLiteral("VT.suppressUnembeddedDragNotice"), QStringLiteral("VT.nameClash.remembered"),
            QStringLiteral("SharpenReadyAlertSuppressed") };
        const QStringList refusedDrags { QStringLiteral("VT.suppressRefusedDragMissing"),
            QStringLiteral("VT.suppressRefusedDragReplaced"), QStringLiteral("VT.suppressRefusedDragMixed"),
            QStringLiteral("VT.suppressRefusedDragSeveral") };
        const QStringList refusals { QStringLiteral("VT.suppressRefusalResult.embed"),
            QStringLiteral("VT.suppressRefusalResult.rebuild"),
            QStringLiteral("VT.suppressRefusalResult.outside"),
            QStringLiteral("VT.suppressRefusalResult.movedToDrive"),
            QStringLiteral("VT.suppressRefusalResult.tzCantCheck"),
            QStringLiteral("VT.suppressRefusalResult.tzCantReadMacOS"),
            QStringLiteral("VT.suppressRefusalResult.tzCantCheckMap") };
        return notices + refusedDrags + refusals;
    }();
    return all;
}

void resetAll(const ThisRun& thisRun, UserDefaults& defaults, const QDateTime& now)
{
    for (const QString& key : keys())
        defaults.remove(key);
    // An empty std::function throws when called, so the callbacks are tested first.
    if (thisRun.showRotationNoticeAgain)
        thisRun.showRotationNoticeAgain();
    if (thisRun.forgetSilencedRefusals)
        thisRun.forgetSilencedRefusals();
    // The time-zone alerts keep their own until-quit choices.
    if (thisRun.unmuteTimeZoneAlerts)
        thisRun.unmuteTimeZoneAlerts();
    if (thisRun.forgetNameClashAnswer)
        thisRun.forgetNameClashAnswer();
    // This key is not in keys(), so the loop above leaves an earlier value in place and it is
    // overwritten here.
    defaults.set(kUnreadDetailsResetAtKey, PlistDate::fromDateTime(now));
}

void resetAll(const ThisRun& thisRun)
{
    resetAll(thisRun, UserDefaults::shared(), QDateTime::currentDateTimeUtc());
}

} // namespace vt::WarningReset
