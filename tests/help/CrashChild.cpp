// A child the crash tests start: it writes reports as the application does,
// says "ready" and then waits to be ended. Modes: "wait" (a signal from the
// parent ends it), "abort", "fault" (a write through a null pointer) and
// "hang" (the main thread stops answering).
#include "help/CrashReporter.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    // No core files from the signals these tests send.
    const rlimit none { 0, 0 };
    setrlimit(RLIMIT_CORE, &none);
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    vt::CrashReporter::Options options;
    options.folder = QString::fromLocal8Bit(argv[1]);
    options.hangAfter = std::chrono::milliseconds(mode == QLatin1String("hang") ? 300 : 60000);
    options.heartbeat = std::chrono::milliseconds(50);
    const auto reporter = vt::CrashReporter::install(options);
    QTimer::singleShot(0, &app, [mode] {
        std::printf("ready\n");
        std::fflush(stdout);
        if (mode == QLatin1String("abort"))
            std::abort();
        if (mode == QLatin1String("fault")) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        // "wait" and "hang": the main thread blocks until a signal ends it.
        for (;;)
            pause();
    });
    return app.exec();
}
