#pragma once

// What the file-state benchmarks share: a tree of empty files spread over
// folders, and the changes made to it after the catalog saw it.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace vt::bench {

// `files` empty files named p<N>.jpg in `folders` folders f<N> below `root`;
// nothing when one cannot be made.
inline std::optional<QStringList> makeEmptyFiles(const QString& root, int files, int folders)
{
    QStringList paths;
    paths.reserve(files);
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/f%1").arg(i % folders);
        if (i < folders)
            QDir().mkpath(folder);
        const QString name = folder + QStringLiteral("/p%1.jpg").arg(i);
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

// Seconds `find -printf` takes to list each file's inode, size and time below
// `root`: the reference printed beside each file-state figure.
inline double findPrintfSeconds(const QString& root)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"),
        { root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
            QStringLiteral("%i %s %T@\\n") });
    find.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace vt::bench
