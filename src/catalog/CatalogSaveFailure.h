#pragma once

#include "platform/DocumentError.h"

#include <QList>

#include <algorithm>
#include <optional>

#include <exception>

namespace vt {

// Turns what went wrong during a save into the error the user sees: what
// happened, what was left unchanged, what to do next.
namespace CatalogSaveFailure {

inline constexpr const char* saveDomain = "Vantorelle.save";
enum SaveCode { classified = 1, changedElsewhere = 2 };

// The errno values that mean the disk is not there (or stopped answering).
const QList<int>& diskNotAvailableNumbers();

// A save error of code 1 with the texts of the failure's class and the
// failure under `underlying`. Never fails.
DocumentError error(const DocumentError& failure, const QString& name);

// The POSIX number of a failure: its underlying POSIX error, else its own when
// it is a POSIX error.
std::optional<int> posixNumber(const DocumentError& failure);

} // namespace CatalogSaveFailure
} // namespace vt
