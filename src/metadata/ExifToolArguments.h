#pragma once

#include <QStringList>

namespace vt {

// Rules for the arguments of an ExifTool command: the command format has one
// argument per line, so no argument may hold a line break.
namespace ExifToolArguments {

// Throws ExifToolSessionError::lineBreakInArgument for the first argument that
// holds a line feed or carriage return; its payload is the argument's start up
// to the first "=", line feed or carriage return.
void refuseLineBreaks(const QStringList& arguments);

// The absolute, lexically clean form of a file path handed to ExifTool, so a
// path can never be read as an option.
QString filePath(const QString& path);

} // namespace ExifToolArguments
} // namespace vt
