#include "app/LaunchRefusal.h"

namespace vt::LaunchRefusal {

QString Words::line() const
{
    return informative.isEmpty() ? message : message + u' ' + informative;
}

Words notAnswering()
{
    return { QStringLiteral("Vantorelle is already running but is not answering."),
        QStringLiteral("It may be busy. Nothing was opened; try again when it responds.") };
}

Words didNotStart(const QString& problem)
{
    // The reasons are written to follow a colon: one of its own starts with a capital.
    QString reason = problem;
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    return { QStringLiteral("Vantorelle did not start."), reason + u'.' };
}

bool canShowWindow(const QProcessEnvironment& environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // A window on the offscreen platform is seen by no one, and would wait for ever for a click.
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
        return false;
    if (!platform.isEmpty())
        return true;
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty()
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

} // namespace vt::LaunchRefusal
