#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// What a launch was asked to open. The command line carries no options: every
// argument is a file, a folder, a file URL or a "vantorelle:" URL.
namespace OpenArguments {

// Turns launch arguments (without the program name) into open items: absolute
// canonical paths, or URLs of our own scheme. Relative paths are taken from
// `workingFolder`. Empty arguments are dropped.
QStringList fromCommandLine(const QStringList& arguments, const QString& workingFolder);

// Checks items that reached us from another process. Keeps the absolute paths
// (made canonical) and "vantorelle:" URLs, in order; drops anything else.
QStringList sanitised(const QStringList& items);

// The limits of one forwarded request.
constexpr int kMaxItems = 10000;
constexpr int kMaxItemLength = 4096;

} // namespace OpenArguments
} // namespace vt
