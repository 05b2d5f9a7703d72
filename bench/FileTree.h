#pragma once

// What the file-tree benchmarks share: their arguments, a tree of empty files
// spread over folders, the changes made to it after the catalog saw it, and
// the timed reference command run over the same tree.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

namespace vt::bench {

// The whole-number argument at `index`, at least `least`; `fallback` when not given.
inline int argument(int argc, char** argv, int index, int fallback, int least)
{
    return argc > index ? std::max(least, std::atoi(argv[index])) : fallback;
}

inline double secondsOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

inline double perSecond(double count, double seconds)
{
    return count / std::max(seconds, 1e-9);
}

// How many times as long as the reference a figure took.
inline double timesAsLong(double seconds, double reference)
{
    return seconds / std::max(reference, 1e-9);
}

// The name of the i-th file made: p<i>.jpg unless told otherwise.
using FileNamer = std::function<QString(int i)>;

// `files` empty files in `folders` folders f<N> below `root`; nothing when one
// cannot be made.
inline std::optional<QStringList> makeEmptyFiles(
    const QString& root, int files, int folders, const FileNamer& nameOf = {})
{
    QStringList paths;
    paths.reserve(files);
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/f%1").arg(i % folders);
        if (i < folders)
            QDir().mkpath(folder);
        const QString name = folder + u'/' + (nameOf ? nameOf(i) : QStringLiteral("p%1.jpg").arg(i));
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(name));
            return std::nullopt;
        }
        ::close(fd);
        paths.append(name);
    }
    return paths;
}

inline void printMade(int files, int folders, const QElapsedTimer& sinceStart)
{
    std::printf("made %d files in %d folders in %.2f s\n", files, folders, sinceStart.elapsed() / 1000.0);
}

// Every tenth file written to, and the fifth after each removed.
inline void changeAndRemoveSome(const QStringList& paths)
{
    for (qsizetype i = 0; i < paths.size(); i += 10) {
        QFile touched(paths[i]);
        if (touched.open(QIODevice::WriteOnly))
            touched.write("changed");
        if (i + 5 < paths.size())
            QFile::remove(paths[i + 5]);
    }
}

// A reference command's run: how long it took and, when kept, what it printed.
struct TimedRun {
    double seconds = 0;
    bool ok = false;
    QByteArray output;
    QByteArray errors;
};

inline TimedRun runTimed(const QString& program, const QStringList& arguments, bool keepOutput = false)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    TimedRun run;
    run.ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    run.seconds = secondsOf(timer);
    if (keepOutput)
        run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

// Seconds `find` takes over `root` with the given tests and actions.
inline double findSeconds(const QString& root, const QStringList& expression)
{
    return runTimed(QStringLiteral("find"), QStringList { root } + expression).seconds;
}

// Seconds `find -printf` takes to list each file's inode, size and time below
// `root`: the reference printed beside each file-state figure.
inline double findPrintfSeconds(const QString& root)
{
    return findSeconds(root,
        { QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
            QStringLiteral("%i %s %T@\\n") });
}

} // namespace vt::bench
