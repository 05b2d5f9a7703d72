#pragma once

#include <string>

namespace vt::test::PrivateHome {

// Points HOME, the XDG base folders, the runtime folder and TMPDIR of this
// process into a new temporary folder, so that no test or bench reads or
// writes the user's settings, data, caches, state or Trash, and no two test
// processes share a store. Called first thing in main, before any store or
// library reads where it lives. The folder goes when the process exits, after
// the objects made since, which may still write into it. A process that cannot
// make it ends at once rather than run in the user's own folders.
// Returns the folder.
std::string enter();

} // namespace vt::test::PrivateHome
