/*
 * Keeps one state for the whole process: the gate, the actions held and the wish for an untitled
 * catalog. Callers ask isOpen() and hand their action to hold() while it is closed; open() later
 * runs what was held.
 */
#include "app/FullDiskAccessGate.h"

#include <utility>
#include <vector>

namespace vt::FullDiskAccessGate {

namespace {

struct State {
    bool isOpen = true;
    std::vector<std::function<void()>> held;
    bool wantsUntitled = false;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

bool isOpen()
{
    return state().isOpen;
}

void close()
{
    state().isOpen = false;
}

// The gate is not checked here: an action held while it is open waits for a later close() and
// open().
void hold(std::function<void()> action)
{
    state().held.push_back(std::move(action));
}

int heldCount()
{
    return int(state().held.size());
}

bool wantsUntitledCatalog()
{
    return state().wantsUntitled;
}

void setWantsUntitledCatalog(bool wants)
{
    state().wantsUntitled = wants;
}

void open(const DocumentSide& documents)
{
    State& s = state();
    if (s.isOpen)
        return;
    // The gate opens and the list is emptied before the first action runs, so an action that asks
    // isOpen() gets true, and one that calls hold() does not alter the list being walked.
    s.isOpen = true;
    const std::vector<std::function<void()>> actions = std::exchange(s.held, {});
    for (const auto& action : actions)
        if (action)
            action();
    if (!actions.empty() || !s.wantsUntitled)
        return;
    if (documents.hasDocuments && documents.hasDocuments())
        return;
    s.wantsUntitled = false;
    if (documents.newDocument)
        documents.newDocument();
}

void reset()
{
    State& s = state();
    s.isOpen = true;
    s.held.clear();
    s.wantsUntitled = false;
}

} // namespace vt::FullDiskAccessGate
