// A parent for the tests of children that end with the application: starts the
// program on its command line through ChildProcess, from a thread that ends at
// once, prints the child's process id and waits to be ended from outside.
#include "platform/ChildProcess.h"

#include <QStringList>

#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2)
        return 2;
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Never destroyed: only the end of this process may end the child.
    auto* child = new vt::ChildProcess();
    bool started = false;
    std::thread([&] { started = child->start(QString::fromLocal8Bit(argv[1]), arguments); }).join();
    if (!started)
        return 1;
    std::printf("%d\n", int(child->pid()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
