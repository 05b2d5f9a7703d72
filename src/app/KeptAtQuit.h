#pragma once

#include <QString>

#include <functional>

namespace vt {

// Where a catalog that has no place of its own to be saved in (never saved,
// opened read-only or from the backups) is saved when a termination signal
// ends the application, as no save panel can wait for the user then: a new
// catalog in the application's data folder (one never saved is reopened there
// by the next launch, with the catalogs open at the quit). No state of its own.
namespace KeptAtQuit {

// $XDG_DATA_HOME/Vantorelle/Saved at Quit
QString folder();

// "NAME.vantorelle" in that folder, or "NAME 2.vantorelle" and on while
// `taken` says the name is taken.
QString placeFor(const QString& name, const std::function<bool(const QString& path)>& taken);

} // namespace KeptAtQuit
} // namespace vt
