#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// Folders that count as one file (a catalog, a word-processor document, a photo
// library), told by their extension as the desktop's file types tell them.
namespace FilePackage {

// Whether a folder with this name is a package; says nothing about the disk.
bool isPackageName(const QString& name);

// A folder (not a link to one) whose name is a package name.
bool isPackage(const QString& path);

// Reading what a package holds, whoever put it there: a link at the name is
// never followed, a FIFO or device is never waited on (opened without
// blocking and refused when fstat says it is no regular file), and no more
// than `limit` bytes are read. None on failure, with `error` set to the errno
// (EINVAL: not a regular file; EFBIG: larger than the limit).
std::optional<QByteArray> readFile(const QString& path, qint64 limit, int* error = nullptr);
// The same for `name` inside the folder open as `folder`.
std::optional<QByteArray> readFileAt(int folder, const QString& name, qint64 limit, int* error = nullptr);

// Opens `name` inside the folder `folder` (AT_FDCWD: a path) as a folder,
// refusing a link and anything that is not a folder; -1 with errno set on
// failure (ELOOP or ENOTDIR for a refusal). The caller closes it.
int openFolderAt(int folder, const QString& name);

} // namespace FilePackage
} // namespace vt
