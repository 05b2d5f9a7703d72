// Process entry: decides before any window exists whether this process is the
// application or only a messenger to the copy that already runs.
#include "app/OpenArguments.h"
#include "app/SingleInstance.h"
#include "app/ui/AppDelegate.h"
#include "capture/CaptureMoments.h"
#include "library/ImageLibrary.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <csignal>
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

    const QStringList items
        = vt::OpenArguments::fromCommandLine(launchArguments(argc, argv), QDir::currentPath());

    QString folderProblem;
    const QString socketPath = vt::SingleInstance::defaultSocketPath(&folderProblem);
    if (socketPath.isEmpty()) {
        std::fprintf(stderr, "Vantorelle did not start: %s.\n", qPrintable(folderProblem));
        return 1;
    }
    vt::SingleInstance instance(socketPath);
    {
        // Handing over needs no display: decide before the GUI starts.
        QCoreApplication messenger(argc, argv);
        instance.waiting = [] {
            std::fprintf(stderr, "Vantorelle is already running but is not answering; waiting for it…\n");
        };
        switch (instance.start(items)) {
        case vt::SingleInstance::Outcome::handedOver:
            return 0;
        case vt::SingleInstance::Outcome::noAnswer:
            std::fprintf(stderr,
                "Vantorelle is already running but is not answering (it may be busy). Nothing was opened; "
                "try again when it responds.\n");
            return 1;
        case vt::SingleInstance::Outcome::unsafe:
            std::fprintf(stderr, "Vantorelle did not start: %s.\n", qPrintable(instance.problem()));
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
    vt::CaptureMoments::installLibraryServices();
    vt::ImageLibrary::installDetailsPasses();

    QString socketError;
    if (!instance.listen(&socketError))
        std::fprintf(stderr, "Vantorelle could not listen for open requests from later launches: %s\n",
            qPrintable(socketError));

    vt::AppDelegate delegate;
    QObject::connect(
        &instance, &vt::SingleInstance::activationRequested, &delegate, &vt::AppDelegate::activate);
    QObject::connect(
        &instance, &vt::SingleInstance::openRequested, &delegate, [&delegate](const QStringList& requested) {
            delegate.open(requested);
            delegate.activate();
        });
    delegate.launch(items);
    return app.exec();
}
