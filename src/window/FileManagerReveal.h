#pragma once

#include <QStringList>

#include <functional>

namespace vt {

// Shows files in the desktop's file manager: the freedesktop FileManager1
// ShowItems call on the session bus, else the folder of the first file opened
// as a folder. Whether either worked.
namespace FileManagerReveal {

bool show(const QStringList& paths);

// What show() does; tests put their own here.
std::function<bool(const QStringList& paths)>& revealer();

} // namespace FileManagerReveal
} // namespace vt
