#pragma once

#include <QString>

#include <optional>

namespace vt {

// Where scratch files go. "VT_TEMP_DIR" can point all of it at one folder
// chosen by whoever starts the program; written copies of media files are
// staged on the volume of the file they will replace.
namespace AppTemp {

// The folder named by "VT_TEMP_DIR", made with its parents (a failure is
// ignored); none when the variable is unset or empty. Worked out once per
// process, on first use, from any thread.
const std::optional<QString>& testFolder();
// The same rule for a given value of the variable.
std::optional<QString> testFolderFor(const QString& value);

// The temporary folder's path, ending in "/": the test folder when there is
// one, else the application's temporary folder.
QString path();

// A new, empty folder on the same volume as `target` (the file to be
// replaced): inside the test folder when that lies on the target's drive,
// else one the system side picks on that volume. Throws std::system_error
// when no folder can be made. The caller removes it when done.
QString stagingFolder(const QString& target);
QString stagingFolder(const QString& target, const std::optional<QString>& testFolder);

} // namespace AppTemp
} // namespace vt
