// Process entry: decides before any window exists whether this process is the
// application or only a messenger to the copy that already runs.
#include "app/LaunchRefusal.h"
#include "app/OpenArguments.h"
#include "app/SingleInstance.h"
#include "app/ui/AppDelegate.h"
#include "app/ui/SignalQuit.h"
#include "capture/MakerNoteZone.h"
#include "help/CrashReport.h"
#include "help/CrashReporter.h"
#include "library/ImageLibrary.h"
#include "platform/DisplayOpenGL.h"
#include "platform/ExitDeadline.h"
#include "platform/PaintThreads.h"
#include "platform/QuitSignals.h"
#include "platform/ReleaseElsewhere.h"
#include "platform/WorkPool.h"
#include "slideshow/SlideshowDecodes.h"
#include "ui/AppWiring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// How long the process may take to end once the application has quit; work
// still running then is abandoned.
constexpr auto kEndLimit = std::chrono::seconds(5);

QStringList launchArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Tests leave one worker in an ExifTool read that never ends (VT_EXIFTOOL names
// a tool that never answers) to show that quitting does not wait for it.
void startStuckReadForTests()
{
    const QString file = qEnvironmentVariable("VT_TEST_STUCK_READ");
    if (!file.isEmpty())
        vt::WorkPool::start([file] { vt::MakerNoteZone::read(file); });
}

// Says why nothing was opened, on standard error and in a window when there
// is a display for one; the launch's exit status.
int refuseLaunch(char** argv, const vt::LaunchRefusal::Words& words)
{
    std::fprintf(stderr, "%s\n", qPrintable(words.line()));
    if (!vt::LaunchRefusal::canShowWindow(QProcessEnvironment::systemEnvironment()))
        return 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Vantorelle"), words.message, QMessageBox::Ok);
    alert.setInformativeText(words.informative);
    alert.exec();
    return 1;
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
    if (socketPath.isEmpty())
        return refuseLaunch(argv, vt::LaunchRefusal::didNotStart(folderProblem));
    vt::SingleInstance instance(socketPath);
    std::optional<vt::LaunchRefusal::Words> refusal;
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
            refusal = vt::LaunchRefusal::notAnswering();
            break;
        case vt::SingleInstance::Outcome::unsafe:
            refusal = vt::LaunchRefusal::didNotStart(instance.problem());
            break;
        case vt::SingleInstance::Outcome::becameRunningCopy:
            break;
        }
    }
    if (refusal)
        return refuseLaunch(argv, *refusal);

    // Launch arguments are open requests, not options for the toolkit.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorelle"));
    QApplication::setApplicationVersion(QStringLiteral(VT_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("vantorelle.com"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantorelle"));
    // Before the first window: a display without hardware OpenGL plays video
    // with pictures made on the processor.
    vt::DisplayOpenGL::settle();
    const vt::PaintThreads paintThreads;
    // Linux keeps no reports about the application: it writes its own, offered at the next launch.
    vt::CrashReporter::Options reporting;
    reporting.folder = vt::CrashReport::folders().first();
    const std::unique_ptr<vt::CrashReporter> crashReporter = vt::CrashReporter::install(reporting);
    vt::AppWiring::installServices();

    QString socketError;
    if (!instance.listen(&socketError))
        std::fprintf(stderr, "Vantorelle could not listen for open requests from later launches: %s\n",
            qPrintable(socketError));

    vt::AppDelegate delegate(vt::AppWiring::environment());
    // The end of the session, Ctrl+C and a closed terminal quit as the Quit
    // command does, also while an alert is open.
    vt::QuitSignals quitSignals;
    vt::SignalQuit signalQuit(
        quitSignals, [&delegate] { delegate.requestQuit(); },
        [](std::chrono::milliseconds limit) { vt::ExitDeadline::start(limit, 0); }, {});
    QObject::connect(
        &instance, &vt::SingleInstance::activationRequested, &delegate, &vt::AppDelegate::activate);
    QObject::connect(
        &instance, &vt::SingleInstance::openRequested, &delegate, [&delegate](const QStringList& requested) {
            delegate.open(requested);
            delegate.activate();
        });
    delegate.launch(items);
    startStuckReadForTests();
    const int status = app.exec();
    // From here on the next launch starts at once, even if a call stuck on a
    // hung share keeps this process from ever ending.
    instance.resign();
    vt::ExitDeadline::start(kEndLimit, status);
    // The slideshow's pool is never destroyed: decodes still under way finish
    // before the end of the process takes the objects they use.
    vt::SlideshowDecodes::waitForDone();
    // So are lists let go of on the releasing thread.
    vt::ReleaseElsewhere::waitForDone();
    return status;
}
