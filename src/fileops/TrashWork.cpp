#include "fileops/TrashWork.h"

namespace vt::TrashWork {

namespace {

// Atomic: a hold may end on the worker that had it last.
std::atomic<bool> g_running = false;

void setRunning(bool on)
{
    g_running = on;
}

} // namespace

bool running()
{
    return g_running;
}

Hold::Hold()
{
    setRunning(true);
}

Hold::~Hold()
{
    release();
}

void Hold::release()
{
    if (m_held.exchange(false))
        setRunning(false);
}

std::shared_ptr<Hold> hold()
{
    return std::make_shared<Hold>();
}

} // namespace vt::TrashWork
