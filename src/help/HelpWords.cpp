#include "help/HelpWords.h"

namespace vt::HelpWords {

QString helpTitle()
{
    return QStringLiteral("Vantorelle Help");
}

QString helpMissing()
{
    return QStringLiteral("Vantorelle Help cannot be shown.");
}

QString helpMissingDetail()
{
    return QStringLiteral(
        "The User Guide is missing from this copy of Vantorelle. Download Vantorelle again to get it back.");
}

QString crashQuestion(CrashReport::Kind kind)
{
    return kind == CrashReport::Kind::hang
        ? QStringLiteral("Vantorelle stopped responding last time. Send a report to the developer?")
        : QStringLiteral("Vantorelle quit unexpectedly last time. Send a report to the developer?");
}

QString crashDetail()
{
    return QStringLiteral(
        "The report contains only technical details about the problem, Vantorelle\u2019s version, "
        "the system version and the computer model. It does not include file names, folders or "
        "photos. It opens as an email so you can review it before sending. Reports help improve "
        "Vantorelle.");
}

QString send()
{
    return QStringLiteral("Send");
}

QString dontSend()
{
    return QStringLiteral("Don\u2019t Send");
}

QString noMailApp()
{
    return QStringLiteral("No email app is set up on this computer.");
}

QString notSent()
{
    return QStringLiteral("The report was not sent.");
}

QString reportShortened()
{
    return QStringLiteral("The report was shortened to fit in an email.");
}

QString openIn(const QString& appName)
{
    return QStringLiteral("Open in ") + appName;
}

QString openInNone()
{
    return QStringLiteral("Open in\u2026");
}

QString openWith()
{
    return QStringLiteral("Open With");
}

QString defaultApp(const QString& appName)
{
    return appName + QStringLiteral(" (default)");
}

QString openFailed(const QString& appName)
{
    return QStringLiteral("Could not open the files with \u201C") + appName + QStringLiteral("\u201D.");
}

QString openFailedDetail()
{
    return QStringLiteral("The application could not be started. The files were left unchanged.");
}

QString version(const QString& shortVersion, const QString& build)
{
    QString text = QStringLiteral("Version ") + shortVersion;
    if (!build.isEmpty())
        text += QStringLiteral(" (") + build + QLatin1Char(')');
    return text;
}

} // namespace vt::HelpWords
