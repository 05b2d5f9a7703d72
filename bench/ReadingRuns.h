#pragma once

// What the reading benchmarks share: running a packaged tool, a folder of
// copies of one JPEG, and reading every file once from several threads.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace vt::bench {

// Runs the program to its end; false, with its error output printed, unless it
// exited 0. Output not asked for goes to the null device, not into memory.
inline bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(
            stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// A tool of the system's own, not one earlier on PATH.
inline QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromUtf8(name), { QStringLiteral("/usr/bin") });
}

// `count` files "IMG_00000.jpg" … in `folder` holding `bytes`; empty when one could not be written.
inline std::vector<QString> copies(const QByteArray& bytes, const QString& folder, int count)
{
    std::vector<QString> files;
    for (int i = 0; i < count; ++i) {
        const QString path
            = QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        files.push_back(path);
    }
    return files;
}

// Hands each file to `read` once, from `threads` threads taking the next file
// as they finish one; the seconds it all took.
template <class Read> double readOnThreads(const std::vector<QString>& files, int threads, const Read& read)
{
    std::atomic<std::size_t> next = 0;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> readers;
    for (int t = 0; t < threads; ++t)
        readers.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++)
                read(files[i]);
        });
    for (std::thread& reader : readers)
        reader.join();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace vt::bench
