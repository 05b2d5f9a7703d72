#pragma once

#include "platform/DesktopExec.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace vt {

// Pictures of files our own decoders cannot read, made by the desktop's
// thumbnailers (the ".thumbnailer" files of the data folders). Each runs as a
// child process with an argument list (no shell of ours), a stripped
// environment, a private output folder and a memory limit, and is stopped after
// 20 s. Its Exec line is read as a desktop entry's is: each field a whole
// argument, or quoted for the shell in the script of sh -c; a line that would
// put one anywhere else is refused, and the thumbnailer with it. Any thread;
// blocks.
namespace Thumbnailers {

inline constexpr int kTimeLimitMs = 20000;
// The address space a thumbnailer may map: a file claiming a huge picture must
// not take the computer's memory with it.
inline constexpr quint64 kMemoryLimitBytes = quint64(2) << 30;

struct Thumbnailer {
    QString tryExec;
    DesktopExec::Line exec; // with the %i %u %o %s fields unreplaced
    QStringList mimeTypes;
};

// The fields of an Exec line: %i the input path, %u its URI, %o the output
// path, %s the size.
const DesktopExec::Codes& codes();

// One ".thumbnailer" file's text; none when its Exec line is missing or refused.
std::optional<Thumbnailer> parse(const QString& text);
// The program and arguments with the fields filled in.
QStringList arguments(const DesktopExec::Line& exec, const QString& input, const QString& output, int size);

// The folders searched, most important first.
QStringList folders();
// The thumbnailer for a MIME type, from the folders; none when there is none.
std::optional<Thumbnailer> forMimeType(const QString& mimeType);

// A picture of the file at most `maxPixel` on its longer side; none when no
// thumbnailer serves its type, the file is refused, the run fails, takes
// longer than the limit, or `cancelled` is set meanwhile.
std::optional<QImage> make(const QString& filePath, double maxPixel,
    const std::atomic_bool* cancelled = nullptr, int timeLimitMs = kTimeLimitMs);
// The same with a given thumbnailer.
std::optional<QImage> run(const Thumbnailer& thumbnailer, const QString& filePath, double maxPixel,
    const std::atomic_bool* cancelled, int timeLimitMs);

} // namespace Thumbnailers
} // namespace vt
