#pragma once

#include <QString>

namespace vt {

// The words of the check run's own status lines.
namespace FileCheckWords {

// Files found back where they were before a move to another drive; `name` is
// the file's name when there is one. The count is in the user's number format.
QString movedBack(qsizetype count, const QString& name);

} // namespace FileCheckWords
} // namespace vt
