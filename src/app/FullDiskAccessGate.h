#pragma once

#include <functional>

namespace vt {

// The start gate that holds opens back while the application waits for Full
// Disk Access. Open at start; launch closes it when access is missing. Linux
// has no such permission, so in a normal run it never closes. Main thread.
namespace FullDiskAccessGate {

bool isOpen();
// Launch without access: from now on opens of files and of the untitled
// catalog are held.
void close();

// Holds an action until the gate opens; actions run in the order held.
void hold(std::function<void()> action);
int heldCount();

// An untitled catalog was asked for while the gate was closed.
bool wantsUntitledCatalog();
void setWantsUntitledCatalog(bool wants);

// What opening the gate asks of the shared document controller when nothing
// was held: whether it has a document, and to make a new one.
struct DocumentSide {
    std::function<bool()> hasDocuments;
    std::function<void()> newDocument;
};

// Does nothing when open. Otherwise opens, runs the held actions in order, and
// when none were held makes the untitled catalog asked for meanwhile through
// `documents`, if no document is open.
void open(const DocumentSide& documents = {});

// Back to the state at start (tests).
void reset();

} // namespace FullDiskAccessGate
} // namespace vt
