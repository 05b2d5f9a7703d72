// Process entry: decides before any window exists whether this process is the
// application or only a messenger to the copy that already runs.
#include "app/Appearance.h"
#include "app/ClickToFocus.h"
#include "app/MainMenu.h"
#include "app/OpenArguments.h"
#include "app/SingleInstance.h"
#include "app/StatusMessageClearing.h"
#include "app/StartWindow.h"
#include "app/TimeZoneAlerts.h"
#include "app/ZoomKeyMainMenu.h"
#include "capture/CaptureMoments.h"
#include "library/GridAudioPrefs.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <memory>
#include <cstdio>

namespace {

QStringList launchArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    // Writing to a child process that died must give EPIPE, not end the application.
    std::signal(SIGPIPE, SIG_IGN);

    const QStringList items = vt::OpenArguments::fromCommandLine(launchArguments(argc, argv), QDir::currentPath());

    vt::SingleInstance instance;
    {
        // Handing over needs no display: decide before the GUI starts.
        QCoreApplication messenger(argc, argv);
        switch (instance.start(items)) {
        case vt::SingleInstance::Outcome::handedOver:
            return 0;
        case vt::SingleInstance::Outcome::noAnswer:
            std::fprintf(stderr, "Vantorelle is already running but did not answer. Nothing was opened.\n");
            return 1;
        case vt::SingleInstance::Outcome::becameRunningCopy:
            break;
        }
    }

    // Launch arguments are open requests, not options for the toolkit.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorelle"));
    QApplication::setApplicationVersion(QStringLiteral(VT_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("vantorelle.com"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantorelle"));
    vt::Appearance::applyDark(app);
    vt::UserDefaults::shared().registerDefaults(vt::GridAudioPrefs::registrationDefaults());
    vt::CaptureMoments::installLibraryServices();

    QString socketError;
    if (!instance.listen(&socketError))
        std::fprintf(stderr, "Vantorelle could not listen for open requests from later launches: %s\n",
            qPrintable(socketError));

    // Built once before any window; every window that carries a menu shows this one.
    const std::unique_ptr<vt::ZoomKeyMainMenu> mainMenu = vt::MainMenu::build();

    vt::StartWindow window;
    mainMenu->attach(&window);
    QObject::connect(&instance, &vt::SingleInstance::activationRequested, &window, &vt::StartWindow::bringToFront);
    QObject::connect(&instance, &vt::SingleInstance::openRequested, &window, &vt::StartWindow::noteOpenRequest);
    window.show();
    vt::ClickToFocus::install();
    vt::StatusMessageClearing::install();
    if (!items.isEmpty())
        window.noteOpenRequest(items);
    // Once launching has finished.
    QMetaObject::invokeMethod(&app, [] { vt::TimeZoneAlerts::start(); }, Qt::QueuedConnection);
    return app.exec();
}
