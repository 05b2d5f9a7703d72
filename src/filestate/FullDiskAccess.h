#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

// Whether the application may read and update files anywhere. Linux has no
// such permission, so the application always may: the system's own file
// permissions apply file by file, and a refused file is reported as refused.
// The probe's rule stays for a platform with a permission database to read.
namespace FullDiskAccess {

enum class ProbeResult { granted, denied, inconclusive };
// "granted", "denied", "inconclusive".
QString text(ProbeResult result);

// What a probe looks at: the permission files, in order, and how one is
// examined and how a line is logged.
struct Probe {
    QStringList paths;
    std::function<ProbeResult(const QString& path)> examine;
    std::function<void(const QString& line)> log;
};

// Opens the file read-only and reads one byte: opened and read (also zero
// bytes) is granted, EPERM at either step denied, any other failure
// inconclusive.
ProbeResult examineFile(const QString& path);

// The line logged when no file tells.
QString inconclusiveLine();

// Granted when any file says so, else denied when any says so; when none
// tells, logs once and counts as granted, so an unreadable database never
// blocks the application.
bool isGranted(const Probe& probe);
// This system's answer: granted, without touching any file.
bool isGranted();

} // namespace FullDiskAccess
} // namespace vt
