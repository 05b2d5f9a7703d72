#pragma once

#include "app/ui/AppDelegate.h"

#include <memory>

namespace vt {

class Catalog;
class DocumentWindow;

// Where the application's subsystems meet: the values the application hands
// to objects that may not know one another (the document controller's windows, the
// catalog windows' commands that reach the library's pipelines, the info
// pane's typing). It stands beside main.cpp, above every folder; the running
// application is wired through it, and tests that need the real wiring take
// it from here.
namespace AppWiring {

// What the process-wide picture making asks of the drives, wired once at
// start-up before any catalog opens.
void installServices();

// What every catalog's library is handed of the rest of the program: capture
// moments, drive roots and names, drive reachability, the open libraries.
LibraryServices libraryServices();

// The delegate's environment of this system, with what is built above the
// application's folder.
AppDelegate::Environment environment();

// A catalog's window with its content, and its controller's hooks into the
// library, as the document controller has it made.
std::unique_ptr<DocumentWindow> catalogWindow(Catalog& catalog);

} // namespace AppWiring
} // namespace vt
